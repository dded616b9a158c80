#ifndef BRENNICK_TESTS_LOOPBACK_H_
#define BRENNICK_TESTS_LOOPBACK_H_

#include <string>

namespace brennick {

// An owned file descriptor, closed when the object goes.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  int get() const { return fd_; }
  int Release();
  void Reset(int fd = -1);

 private:
  int fd_ = -1;
};

// A TCP socket listening on address:102 (SO_REUSEADDR); throws on failure.
UniqueFd ListenOn(const std::string& address);

// A blocking TCP connection to address:102; an invalid fd on failure.
UniqueFd ConnectTo(const std::string& address);

// Wakes a poll loop in another thread: the loop polls readFd(), the owner
// calls Wake() to ask it to stop.
class WakePipe {
 public:
  WakePipe();
  ~WakePipe() = default;
  WakePipe(const WakePipe&) = delete;
  WakePipe& operator=(const WakePipe&) = delete;
  int readFd() const { return read_.get(); }
  void Wake();

 private:
  UniqueFd read_, write_;
};

}  // namespace brennick

#endif  // BRENNICK_TESTS_LOOPBACK_H_
