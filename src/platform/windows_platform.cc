// The platform layer for Windows. Texts are ANSI bytes: only the A functions
// are used, and nothing is converted between code pages.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/standard_output.h"
#include "platform/platform.h"
#include "util/failure.h"

namespace brennick {

namespace {

const char kPathFile[] = "C:\\Prtg_Path.Txt";

// "<code>: <system message>" for the calling thread's last error.
std::string LastErrorText() {
  DWORD code = GetLastError();
  char* message = nullptr;
  DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&message), 0, nullptr);
  std::string text = "error " + std::to_string(code);
  if (length > 0 && message != nullptr) {
    std::string words(message, length);
    while (!words.empty() && static_cast<unsigned char>(words.back()) <= ' ') words.pop_back();
    text += ": " + words;
  }
  if (message != nullptr) LocalFree(message);
  return text;
}

// One open file handle; closed when the object goes away unless Close() ran.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() {
    if (valid()) CloseHandle(handle_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  // False when closing fails; the handle is given up either way.
  bool Close() {
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return handle == INVALID_HANDLE_VALUE || CloseHandle(handle) != 0;
  }

 private:
  HANDLE handle_;
};

class WindowsTrace : public TraceSink {
 public:
  WindowsTrace(HANDLE handle, std::string path) : file_(handle), path_(std::move(path)) {}
  ~WindowsTrace() override {
    if (file_.valid()) WriteHeld(false);
  }
  WindowsTrace(const WindowsTrace&) = delete;
  WindowsTrace& operator=(const WindowsTrace&) = delete;

  void Write(std::string_view bytes) override { held_.append(bytes); }
  void Flush() override { WriteHeld(true); }

  void Close() override {
    WriteHeld(true);
    if (!file_.Close()) {
      RaiseUnexpected("Trace file error", "cannot close " + path_ + ": " + LastErrorText());
    }
  }

 private:
  // Writes the held lines; raises on failure when `raise` is set.
  void WriteHeld(bool raise) {
    const char* data = held_.data();
    size_t left = held_.size();
    while (left > 0) {
      DWORD chunk = left > 0x10000000 ? 0x10000000 : static_cast<DWORD>(left);
      DWORD written = 0;
      if (!file_.valid() || !::WriteFile(file_.get(), data, chunk, &written, nullptr) ||
          written == 0) {
        held_.clear();
        if (!raise) return;
        RaiseUnexpected("Trace file error", "cannot write " + path_ + ": " + LastErrorText());
      }
      data += written;
      left -= written;
    }
    held_.clear();
  }

  FileHandle file_;
  std::string path_;
  std::string held_;
};


class WindowsPlatform : public Platform {
 public:
  WindowsPlatform() {
    // A sensor run has no one to answer a dialog box: no "insert a disk"
    // prompt while probing drive letters, no crash dialog that keeps the
    // process alive.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    // Lines end in CR LF written by the program itself; text mode would make
    // that CR CR LF.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
  }

  PathStyle Paths() const override {
    PathStyle style;
    style.separator = '\\';
    style.driveLetters = true;
    return style;
  }

  std::string CurrentDirectory() override {
    DWORD needed = GetCurrentDirectoryA(0, nullptr);
    for (;;) {
      if (needed == 0) RaiseUnexpected("Directory error", "GetCurrentDirectory: " + LastErrorText());
      std::string buffer(needed, '\0');
      DWORD length = GetCurrentDirectoryA(needed, &buffer[0]);
      if (length == 0) RaiseUnexpected("Directory error", "GetCurrentDirectory: " + LastErrorText());
      if (length < needed) return buffer.substr(0, length);
      needed = length + 1;  // the directory changed between the two calls
    }
  }

  std::string PathFileLocation() override { return kPathFile; }

  bool FileExists(const std::string& path) override {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }

  bool DirectoryExists(const std::string& path) override {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }

  bool ReadFile(const std::string& path, std::string* bytes) override {
    // Others may go on reading the file, but not change it meanwhile.
    FileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return false;
    bytes->clear();
    char chunk[65536];
    for (;;) {
      DWORD got = 0;
      if (!::ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr)) return false;
      if (got == 0) return true;
      bytes->append(chunk, got);
    }
  }

  std::unique_ptr<TraceSink> CreateTraceFile(const std::string& path) override {
    // Created anew or emptied; others may read it while the run writes.
    HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<WindowsTrace>(handle, path);
  }

  void WriteOut(std::string_view bytes) override { out_.Write(bytes); }
  void FlushOut() override { out_.Flush(); }
  void WriteErr(const std::string& bytes) override { WriteStandardError(bytes); }

  void SleepMs(int milliseconds) override {
    FlushOut();
    if (milliseconds > 0) Sleep(static_cast<DWORD>(milliseconds));
  }

  LocalTime Now() override {
    SYSTEMTIME now;
    GetLocalTime(&now);
    LocalTime result;
    result.hour = now.wHour;
    result.minute = now.wMinute;
    result.second = now.wSecond;
    return result;
  }

  // The process shows no window; the pass only empties the thread's queue.
  void ProcessMessages() override {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }

 private:
  StandardOutput out_;
};

}  // namespace

std::unique_ptr<Platform> NativePlatform() { return std::make_unique<WindowsPlatform>(); }

}  // namespace brennick
