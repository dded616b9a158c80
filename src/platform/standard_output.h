#ifndef BRENNICK_PLATFORM_STANDARD_OUTPUT_H_
#define BRENNICK_PLATFORM_STANDARD_OUTPUT_H_

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace brennick {

// The process's standard output, the same on every platform: held in memory
// until Flush, a full buffer or the end of the process, and then written in
// one piece. A run writes its document in many small pieces, and each piece
// through the C library would cost a call with its locking.
class StandardOutput {
 public:
  StandardOutput();
  ~StandardOutput();
  StandardOutput(const StandardOutput&) = delete;
  StandardOutput& operator=(const StandardOutput&) = delete;

  void Write(std::string_view bytes) {
    if (bytes.empty()) return;
    if (bytes.size() > kCapacity - size_) {
      WriteLarge(bytes);
      return;
    }
    std::memcpy(held_.get() + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
  }
  // Raises an unexpected failure when the held bytes cannot be written.
  void Flush();

 private:
  // Larger than any document a run writes.
  static constexpr size_t kCapacity = 65536;

  void WriteLarge(std::string_view bytes);
  bool WriteHeld();

  std::unique_ptr<char[]> held_;
  size_t size_ = 0;
};

// Standard error, written at once; never raises.
void WriteStandardError(const std::string& bytes);

}  // namespace brennick

#endif  // BRENNICK_PLATFORM_STANDARD_OUTPUT_H_
