#ifndef BRENNICK_PLATFORM_HELD_OUTPUT_H_
#define BRENNICK_PLATFORM_HELD_OUTPUT_H_

#include <cstdio>
#include <string>
#include <string_view>

namespace brennick {

// Bytes held in memory and handed to a stream in one piece: a run writes its
// document and trace in many small pieces, and each piece through the C
// library would cost a call with its locking.
class HeldOutput {
 public:
  explicit HeldOutput(size_t capacity) { bytes_.reserve(capacity); }

  void Append(std::string_view bytes) { bytes_.append(bytes); }
  size_t size() const { return bytes_.size(); }

  // Writes and flushes what is held, then holds nothing; false on failure.
  bool WriteTo(std::FILE* stream) {
    const bool written =
        std::fwrite(bytes_.data(), 1, bytes_.size(), stream) == bytes_.size() &&
        std::fflush(stream) == 0;
    bytes_.clear();
    return written;
  }

 private:
  std::string bytes_;
};

}  // namespace brennick

#endif  // BRENNICK_PLATFORM_HELD_OUTPUT_H_
