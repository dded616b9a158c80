#ifndef BRENNICK_TESTS_PROCESS_H_
#define BRENNICK_TESTS_PROCESS_H_

#include <string>
#include <utility>
#include <vector>

namespace brennick {

struct ProcessResult {
  std::string out;
  std::string err;
  int status = -1;     // exit status; -1 when killed by a signal
  double seconds = 0;  // wall time from start to exit
};

struct ProcessOptions {
  std::string workingDir;                                  // empty: the current one
  std::vector<std::pair<std::string, std::string>> env;    // added to the environment
  int timeoutSeconds = 60;                                 // killed after this
};

// Runs `program` with `arguments` (argv[1..]) and collects its output.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const ProcessOptions& options = ProcessOptions());

// A fresh, empty directory under the system's temp directory, removed with its
// content when the object goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // Writes `bytes` to path()/relative, creating directories on the way.
  std::string Write(const std::string& relative, const std::string& bytes) const;
  std::string MakeDir(const std::string& relative) const;

 private:
  std::string path_;
};

std::string ReadFileBytes(const std::string& path);

}  // namespace brennick

#endif  // BRENNICK_TESTS_PROCESS_H_
