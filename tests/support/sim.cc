/*
 * Runs plcsim as a child process on a loopback address and waits until it prints its ready line.
 * SimServer owns the child's pid and the read end of a pipe that carries both its stdout and
 * stderr; the constructor throws, after stopping the child, if the ready line does not arrive in
 * time. Stop sends SIGTERM and reaps the child once, caching the decoded exit status for later
 * calls, while WaitForExit only polls for an exit that happens on its own.
 */
#include "sim.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace brennick {
namespace {

using Clock = std::chrono::steady_clock;

int MillisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  // Clamped at 0 because a negative poll timeout would wait forever.
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

pid_t Spawn(const std::vector<std::string>& argv, int outputFd) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  dup2(outputFd, 1);
  // stdout and stderr share one pipe, so the ready line is found whichever stream it is printed
  // on.
  dup2(outputFd, 2);
  const int devNull = open("/dev/null", O_RDONLY);
  if (devNull >= 0) dup2(devNull, 0);
  std::vector<char*> raw;
  for (const std::string& arg : argv) raw.push_back(const_cast<char*>(arg.c_str()));
  raw.push_back(nullptr);
  execv(raw[0], raw.data());
  _exit(127);
}

// Reads until the ready line, an end of output or the deadline; returns what came.
std::string ReadUntilReady(int fd, const std::string& readyLine, Clock::time_point deadline) {
  std::string seen;
  // The whole accumulated output is searched, so a ready line split across two reads is still
  // found.
  while (seen.find(readyLine) == std::string::npos) {
    pollfd poller{fd, POLLIN, 0};
    const int waitMs = MillisecondsUntil(deadline);
    // A zero wait ends the loop without polling; a poll timeout or error ends it too.
    if (waitMs == 0 || poll(&poller, 1, waitMs) <= 0) break;
    char chunk[512];
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got <= 0) break;
    seen.append(chunk, static_cast<std::size_t>(got));
  }
  return seen;
}

// A child ended by a signal, for example by Stop's SIGTERM when it installs no handler, yields -1.
int DecodeStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

}  // namespace

std::string LoopbackAddress(int lastOctet) { return "127.0.0." + std::to_string(lastOctet); }

SimServer::SimServer(int lastOctet, const std::vector<std::string>& arguments, int readySeconds)
    : address_(LoopbackAddress(lastOctet)) {
  int pipeFds[2];
  // O_CLOEXEC keeps these descriptors from outliving exec; the child's dup2 copies on 1 and 2 lack
  // the flag and remain.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("SimServer: pipe failed");
  std::vector<std::string> argv = {PLCSIM_EXE, "--address", address_, "--lifetime", "120"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  pid_ = Spawn(argv, pipeFds[1]);
  // With the parent's write end closed, an early exit of the child gives end of file, so the wait
  // ends at once instead of at the deadline.
  close(pipeFds[1]);
  output_ = pipeFds[0];
  if (pid_ < 0) {
    close(output_);
    throw std::runtime_error("SimServer: fork failed");
  }
  // Set before the wait so that Stop in the failure path kills and reaps the child.
  running_ = true;
  const std::string readyLine = "plcsim ready on " + address_ + ":102\n";
  const std::string seen =
      ReadUntilReady(output_, readyLine, Clock::now() + std::chrono::seconds(readySeconds));
  if (seen.find(readyLine) == std::string::npos) {
    // A throwing constructor gets no destructor call, so the cleanup is done here.
    Stop();
    close(output_);
    throw std::runtime_error("SimServer: plcsim on " + address_ + " not ready: " + seen);
  }
}

SimServer::~SimServer() {
  Stop();
  close(output_);
}

int SimServer::Stop() {
  // Only the first call signals and reaps; later calls return the cached status.
  if (running_) {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    status_ = DecodeStatus(status);
    running_ = false;
  }
  return status_;
}

bool SimServer::WaitForExit(int seconds) {
  const auto deadline = Clock::now() + std::chrono::seconds(seconds);
  while (running_) {
    int status = 0;
    // WNOHANG checks without blocking, and the loop sleeps 20 ms between checks; the result is
    // false when the deadline passes while the child still runs, and true at once if it had
    // already stopped.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      status_ = DecodeStatus(status);
      running_ = false;
    } else if (MillisecondsUntil(deadline) == 0) {
      return false;
    } else {
      usleep(20 * 1000);
    }
  }
  return true;
}

}  // namespace brennick
