// The platform layer for Linux and other POSIX systems.
#include <fcntl.h>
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

#include "platform/standard_output.h"
#include "platform/platform.h"
#include "util/failure.h"

namespace brennick {

namespace {

// Where the path file lies when no drive C: exists; BRENNICK_PATH_FILE moves it.
const char kDefaultPathFile[] = "/etc/brennick/Prtg_Path.Txt";

// Larger than the trace lines between two requests to the PLC.
constexpr size_t kTraceBufferBytes = 4096;

std::string ErrnoText() { return std::strerror(errno); }


// The trace file, rewritten in place: an existing file is not emptied when
// it is opened but cut to this run's length each time its lines are written.
// Emptying a file frees its blocks, which costs some file systems more than
// the rest of the run; rewriting the same block costs next to nothing.
class PosixTrace : public TraceSink {
 public:
  PosixTrace(int fd, std::string path) : fd_(fd), path_(std::move(path)) {
    held_.reserve(kTraceBufferBytes);
    struct stat info;
    if (fstat(fd_, &info) == 0) stale_ = info.st_size;
  }
  ~PosixTrace() override {
    if (fd_ < 0) return;
    WriteHeld();  // a run that failed keeps its lines, as far as they go
    ::close(fd_);
  }
  PosixTrace(const PosixTrace&) = delete;
  PosixTrace& operator=(const PosixTrace&) = delete;

  void Write(std::string_view bytes) override { held_.append(bytes); }
  void Flush() override {
    if (fd_ >= 0 && !WriteHeld()) RaiseWriteError();
  }
  void Close() override {
    if (fd_ < 0) return;
    const bool written = WriteHeld();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
      RaiseUnexpected("Trace file error", "cannot close " + path_ + ": " + ErrnoText());
    }
    if (!written) RaiseWriteError();
  }

 private:
  // Writes the held lines and cuts off whatever an earlier run left behind
  // them; false on failure.
  bool WriteHeld() {
    size_t done = 0;
    while (done < held_.size()) {
      const ssize_t count = ::write(fd_, held_.data() + done, held_.size() - done);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) break;
      done += static_cast<size_t>(count);
    }
    length_ += static_cast<off_t>(done);
    const bool written = done == held_.size();
    held_.clear();
    if (length_ < stale_) {
      if (::ftruncate(fd_, length_) != 0) return false;
      stale_ = length_;
    }
    return written;
  }

  [[noreturn]] void RaiseWriteError() {
    RaiseUnexpected("Trace file error", "cannot write " + path_ + ": " + ErrnoText());
  }

  int fd_;
  std::string path_;
  std::string held_;
  off_t length_ = 0;  // this run's bytes in the file
  off_t stale_ = 0;   // where an earlier run's bytes end
};

class PosixPlatform : public Platform {
 public:
  PosixPlatform() {
    // A closed stdout must fail the write, not kill the process silently.
    signal(SIGPIPE, SIG_IGN);
  }

  PathStyle Paths() const override {
    PathStyle style;
    style.separator = '/';
    style.driveLetters = false;
    return style;
  }

  std::string CurrentDirectory() override {
    char path[4096];
    if (getcwd(path, sizeof path) != nullptr) return path;
    std::string buffer(2 * sizeof path, '\0');  // a deeper directory than most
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
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bytes->clear();
    char chunk[65536];
    ssize_t got;
    while ((got = ::read(fd, chunk, sizeof chunk)) != 0) {
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) break;
      bytes->append(chunk, static_cast<size_t>(got));
    }
    ::close(fd);
    return got == 0;
  }

  std::unique_ptr<TraceSink> CreateTraceFile(const std::string& path) override {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    return std::make_unique<PosixTrace>(fd, path);
  }

  void WriteOut(std::string_view bytes) override { out_.Write(bytes); }
  void FlushOut() override { out_.Flush(); }
  void WriteErr(const std::string& bytes) override { WriteStandardError(bytes); }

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
  StandardOutput out_;
  time_t lastSecond_ = -1;
  LocalTime lastTime_;
};

}  // namespace

std::unique_ptr<Platform> NativePlatform() { return std::make_unique<PosixPlatform>(); }

}  // namespace brennick
