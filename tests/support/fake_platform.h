#ifndef BRENNICK_TESTS_FAKE_PLATFORM_H_
#define BRENNICK_TESTS_FAKE_PLATFORM_H_

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace brennick {

// An in-memory platform: files in a map, stdout and stderr in strings, a
// fixed clock and recorded sleeps. Windows path style unless told otherwise.
class FakePlatform : public Platform {
 public:
  PathStyle style;
  std::string currentDirectory = "C:\\Sensors";
  std::string pathFile = "C:\\Prtg_Path.Txt";
  std::map<std::string, std::string> files;
  std::set<std::string> unreadable;       // exist, but cannot be read
  std::set<std::string> uncreatable;      // trace files that cannot be created
  std::set<std::string> directories;      // paths that exist as directories
  std::string out;
  std::string err;
  bool failWrites = false;                // every stdout write fails
  std::vector<int> sleeps;
  int messagePasses = 0;
  LocalTime clock{8, 47, 13};
  // Per trace file: what was written, and whether it was closed.
  std::map<std::string, std::string> traces;
  std::map<std::string, bool> traceClosed;

  PathStyle Paths() const override { return style; }
  std::string CurrentDirectory() override { return currentDirectory; }
  std::string PathFileLocation() override { return pathFile; }
  bool FileExists(const std::string& path) override;
  bool DirectoryExists(const std::string& path) override { return directories.count(path) != 0; }
  bool ReadFile(const std::string& path, std::string* bytes) override;
  std::unique_ptr<TraceSink> CreateTraceFile(const std::string& path) override;
  void WriteOut(std::string_view bytes) override;
  void FlushOut() override {}
  void WriteErr(const std::string& bytes) override { err += bytes; }
  void SleepMs(int milliseconds) override { sleeps.push_back(milliseconds); }
  LocalTime Now() override { return clock; }
  void ProcessMessages() override { ++messagePasses; }
};

}  // namespace brennick

#endif  // BRENNICK_TESTS_FAKE_PLATFORM_H_
