// The platform layer for Linux and other POSIX systems.
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/held_output.h"
#include "platform/platform.h"
#include "util/failure.h"

namespace brennick {

namespace {

// Where the path file lies when no drive C: exists; BRENNICK_PATH_FILE moves it.
const char kDefaultPathFile[] = "/etc/brennick/Prtg_Path.Txt";

// Larger than any document a run writes.
constexpr size_t kOutBufferBytes = 65536;
// Larger than the trace lines between two requests to the PLC.
constexpr size_t kTraceBufferBytes = 4096;

std::string ErrnoText() { return std::strerror(errno); }

[[noreturn]] void RaiseOutError() {
  RaiseUnexpected("Output error", "cannot write to standard output: " + ErrnoText());
}

class PosixTrace : public TraceSink {
 public:
  PosixTrace(std::FILE* file, std::string path)
      : file_(file), path_(std::move(path)), held_(kTraceBufferBytes) {}
  ~PosixTrace() override {
    if (file_ == nullptr) return;
    held_.WriteTo(file_);  // a run that failed keeps its lines, as far as they go
    std::fclose(file_);
  }
  PosixTrace(const PosixTrace&) = delete;
  PosixTrace& operator=(const PosixTrace&) = delete;

  void Write(std::string_view bytes) override { held_.Append(bytes); }
  void Flush() override {
    if (file_ != nullptr && !held_.WriteTo(file_)) RaiseWriteError();
  }
  void Close() override {
    std::FILE* file = file_;
    if (file == nullptr) return;
    const bool written = held_.WriteTo(file);
    file_ = nullptr;
    if (std::fclose(file) != 0) {
      RaiseUnexpected("Trace file error", "cannot close " + path_ + ": " + ErrnoText());
    }
    if (!written) RaiseWriteError();
  }

 private:
  [[noreturn]] void RaiseWriteError() {
    RaiseUnexpected("Trace file error", "cannot write " + path_ + ": " + ErrnoText());
  }

  std::FILE* file_;
  std::string path_;
  HeldOutput held_;
};

class PosixPlatform : public Platform {
 public:
  PosixPlatform() {
    // A closed stdout must fail the write, not kill the process silently.
    signal(SIGPIPE, SIG_IGN);
  }
  ~PosixPlatform() override { out_.WriteTo(stdout); }
  PosixPlatform(const PosixPlatform&) = delete;
  PosixPlatform& operator=(const PosixPlatform&) = delete;

  PathStyle Paths() const override {
    PathStyle style;
    style.separator = '/';
    style.driveLetters = false;
    return style;
  }

  std::string CurrentDirectory() override {
    std::string buffer(4096, '\0');
    while (getcwd(&buffer[0], buffer.size()) == nullptr) {
      if (errno != ERANGE) RaiseUnexpected("Directory error", "getcwd: " + ErrnoText());
      buffer.resize(buffer.size() * 2);
    }
    return buffer.c_str();
  }

  std::string PathFileLocation() override {
    const char* moved = std::getenv("BRENNICK_PATH_FILE");
    return moved != nullptr && *moved != '\0' ? moved : kDefaultPathFile;
  }

  bool FileExists(const std::string& path) override {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
  }

  bool DirectoryExists(const std::string& path) override {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  }

  bool ReadFile(const std::string& path, std::string* bytes) override {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    bytes->clear();
    char chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes->append(chunk, got);
    bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
  }

  std::unique_ptr<TraceSink> CreateTraceFile(const std::string& path) override {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return nullptr;
    return std::make_unique<PosixTrace>(file, path);
  }

  // A whole document goes out in one write, not one write per piece.
  void WriteOut(std::string_view bytes) override {
    out_.Append(bytes);
    if (out_.size() >= kOutBufferBytes) FlushOut();
  }

  void FlushOut() override {
    if (!out_.WriteTo(stdout)) RaiseOutError();
  }

  void WriteErr(const std::string& bytes) override {
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    std::fflush(stderr);
  }

  void SleepMs(int milliseconds) override {
    FlushOut();
    struct timespec wait;
    wait.tv_sec = milliseconds / 1000;
    wait.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
  }

  LocalTime Now() override {
    const time_t now = time(nullptr);
    // A run traces many lines within one second; the conversion is costly.
    if (now == lastSecond_) return lastTime_;
    struct tm parts;
    localtime_r(&now, &parts);
    lastSecond_ = now;
    lastTime_.hour = parts.tm_hour;
    lastTime_.minute = parts.tm_min;
    lastTime_.second = parts.tm_sec;
    return lastTime_;
  }

  // A console process on POSIX has no window message queue.
  void ProcessMessages() override {}

 private:
  HeldOutput out_{kOutBufferBytes};
  time_t lastSecond_ = -1;
  LocalTime lastTime_;
};

}  // namespace

std::unique_ptr<Platform> NativePlatform() { return std::make_unique<PosixPlatform>(); }

}  // namespace brennick
