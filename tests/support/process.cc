/*
 * Runs a program as a child process and collects what it prints, and provides a scratch directory
 * and a whole-file reader for tests. RunProcess forks, points the child's stdout and stderr at two
 * pipes and its stdin at /dev/null, then polls both pipes until each reaches end of file, killing
 * the child once the timeout passes. TempDir creates a unique directory at construction and
 * removes it with its content at destruction; Write and MakeDir place files and directories
 * relative to it.
 */
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace brennick {

namespace fs = std::filesystem;

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const ProcessOptions& options) {
  // Index 0 of each pipe is the read end, kept by the parent; index 1 is the write end, taken over
  // by the child.
  int outPipe[2], errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) throw std::runtime_error("pipe");
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    close(outPipe[0]);
    close(errPipe[0]);
    int devNull = open("/dev/null", O_RDONLY);
    if (devNull >= 0) dup2(devNull, 0);
    // Exit code 126 marks a failed chdir and 127 a failed execv, so either shows up in
    // result.status.
    if (!options.workingDir.empty() && chdir(options.workingDir.c_str()) != 0) _exit(126);
    for (const auto& var : options.env) setenv(var.first.c_str(), var.second.c_str(), 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // execv does no PATH search, so `program` must be a path to the executable.
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // The parent drops its copies of the write ends; otherwise the pipes would never report end of
  // file and the loop would not end.
  close(outPipe[1]);
  close(errPipe[1]);
  ProcessResult result;
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = 2;
  // With the default 60 seconds, the deadline is start plus 60 s; past it the child gets SIGKILL
  // once, and polling continues every 100 ms to drain what is left until both pipes close.
  auto deadline = start + std::chrono::seconds(options.timeoutSeconds);
  bool killed = false;
  while (open > 0) {
    int waitMs = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      deadline - std::chrono::steady_clock::now())
                                      .count());
    if (waitMs <= 0 && !killed) {
      kill(pid, SIGKILL);
      killed = true;
    }
    // A failed poll, such as one interrupted by a signal, simply retries.
    if (poll(fds, 2, waitMs > 0 ? waitMs : 100) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char chunk[4096];
      ssize_t got = read(fds[i].fd, chunk, sizeof chunk);
      if (got > 0) {
        sinks[i]->append(chunk, static_cast<size_t>(got));
      } else {
        // A read of 0 (end of file) or an error retires that pipe; the loop ends when both are
        // retired.
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // Measured from before the fork, so it includes start-up and the wait for exit.
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "brennick-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in the buffer in place, which is why the result is read back from
  // `pattern`.
  if (mkdtemp(&pattern[0]) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Errors go into `ignored` so the destructor never throws; owner permissions are added back on
  // the root first so it can be removed even if a test restricted them.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

std::string TempDir::Write(const std::string& relative, const std::string& bytes) const {
  fs::path full = fs::path(path_) / relative;
  fs::create_directories(full.parent_path());
  // The file is truncated if it exists; the returned path is absolute under path().
  std::ofstream(full, std::ios::binary) << bytes;
  return full.string();
}

std::string TempDir::MakeDir(const std::string& relative) const {
  fs::path full = fs::path(path_) / relative;
  fs::create_directories(full);
  return full.string();
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace brennick
