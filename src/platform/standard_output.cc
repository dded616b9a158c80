#include "platform/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "util/failure.h"

namespace brennick {

namespace {

// Larger than any document a run writes.
constexpr size_t kOutBufferBytes = 65536;

}  // namespace

StandardOutput::StandardOutput() { held_.reserve(kOutBufferBytes); }

StandardOutput::~StandardOutput() { WriteHeld(); }

void StandardOutput::Write(std::string_view bytes) {
  held_.append(bytes);
  if (held_.size() >= kOutBufferBytes) Flush();
}

void StandardOutput::Flush() {
  if (!WriteHeld()) {
    RaiseUnexpected("Output error",
                    std::string("cannot write to standard output: ") + std::strerror(errno));
  }
}

// Writes and flushes what is held, then holds nothing; false on failure.
bool StandardOutput::WriteHeld() {
  const bool written = std::fwrite(held_.data(), 1, held_.size(), stdout) == held_.size() &&
                       std::fflush(stdout) == 0;
  held_.clear();
  return written;
}

void WriteStandardError(const std::string& bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
  std::fflush(stderr);
}

}  // namespace brennick
