#ifndef BRENNICK_PLATFORM_PLATFORM_H_
#define BRENNICK_PLATFORM_PLATFORM_H_

#include <memory>
#include <string>
#include <string_view>

// The run's edge to the operating system. The executable uses the real one
// of its platform; tests use an in-memory fake.
namespace brennick {

struct LocalTime {
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// How directory names are joined and how an installation root is recognised.
struct PathStyle {
  // Joins directory names: '\\' on Windows, '/' elsewhere.
  char separator = '\\';
  // Windows: an installation root must hold a colon (a drive letter).
  // Elsewhere: it must be an absolute path, beginning with '/'.
  bool driveLetters = true;
};

// An open trace file. Lines are written as given (the caller adds CR LF),
// held in a buffer until Flush or Close; a sink dropped without Close still
// writes what it holds.
class TraceSink {
 public:
  virtual ~TraceSink() = default;
  // Raises an unexpected failure when the write fails.
  virtual void Write(std::string_view bytes) = 0;
  // Raises an unexpected failure when the held lines cannot be written.
  virtual void Flush() {}
  // Raises an unexpected failure when closing fails.
  virtual void Close() = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  virtual PathStyle Paths() const = 0;
  virtual std::string CurrentDirectory() = 0;
  // Where the path file lies ("C:\Prtg_Path.Txt" on Windows).
  virtual std::string PathFileLocation() = 0;

  // True only for a file, not for a directory.
  virtual bool FileExists(const std::string& path) = 0;
  virtual bool DirectoryExists(const std::string& path) = 0;
  // Reads a whole file while others may read but not write it. False when
  // it cannot be opened or read.
  virtual bool ReadFile(const std::string& path, std::string* bytes) = 0;
  // Creates a file for writing, or takes over an existing one, which holds
  // nothing but the new lines from their first write on. Others may read it
  // meanwhile. Null when it cannot be created.
  virtual std::unique_ptr<TraceSink> CreateTraceFile(const std::string& path) = 0;

  // Standard output, held in a buffer until FlushOut or a pause; raises an
  // unexpected failure when a write fails.
  virtual void WriteOut(std::string_view bytes) = 0;
  // Sends the held output; raises an unexpected failure when that fails.
  virtual void FlushOut() = 0;
  // Standard error, for the failure report; never raises.
  virtual void WriteErr(const std::string& bytes) = 0;

  // Sends the held output first, so that nothing waits with the process.
  virtual void SleepMs(int milliseconds) = 0;
  virtual LocalTime Now() = 0;
  // One pass over the process's pending window messages.
  virtual void ProcessMessages() = 0;
};

// The platform of the running executable.
std::unique_ptr<Platform> NativePlatform();

}  // namespace brennick

#endif  // BRENNICK_PLATFORM_PLATFORM_H_
