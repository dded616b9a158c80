#include "platform/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "util/failure.h"

namespace brennick {

StandardOutput::StandardOutput() : held_(new char[kCapacity]) {}

StandardOutput::~StandardOutput() { WriteHeld(); }

// Bytes that do not fit any more: the held ones go first, then these, a
// buffer at a time.
void StandardOutput::WriteLarge(std::string_view bytes) {
  Flush();
  while (bytes.size() > kCapacity) {
    Write(bytes.substr(0, kCapacity));
    Flush();
    bytes.remove_prefix(kCapacity);
  }
  Write(bytes);
}

void StandardOutput::Flush() {
  if (!WriteHeld()) {
    RaiseUnexpected("Output error",
                    std::string("cannot write to standard output: ") + std::strerror(errno));
  }
}

// Writes and flushes what is held, then holds nothing; false on failure.
bool StandardOutput::WriteHeld() {
  const bool written =
      std::fwrite(held_.get(), 1, size_, stdout) == size_ && std::fflush(stdout) == 0;
  size_ = 0;
  return written;
}

void WriteStandardError(const std::string& bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
  std::fflush(stderr);
}

}  // namespace brennick
