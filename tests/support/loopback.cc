/*
 * Socket helpers shared by the test peers: a move-only descriptor owner, a listener and a client
 * connect on port 102 of a given IPv4 address, and a pipe that wakes a polling thread. A bad
 * address and a failed listen throw std::runtime_error, while a failed connect returns an empty
 * UniqueFd.
 */
#include "loopback.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace brennick {
namespace {

sockaddr_in S7Address(const std::string& address) {
  sockaddr_in socketAddress{};
  socketAddress.sin_family = AF_INET;
  socketAddress.sin_port = htons(102);  // ISO-on-TCP, the only port S7 uses
  if (inet_pton(AF_INET, address.c_str(), &socketAddress.sin_addr) != 1) {
    throw std::runtime_error("not an IPv4 address: " + address);
  }
  return socketAddress;
}

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) Reset(other.Release());
  return *this;
}

// Hands the descriptor over without closing it and leaves this object empty.
int UniqueFd::Release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void UniqueFd::Reset(int fd) {
  // Closes the old descriptor only if it is valid, so an empty UniqueFd can be reset freely.
  if (fd_ >= 0) close(fd_);
  fd_ = fd;
}

UniqueFd ListenOn(const std::string& address) {
  const sockaddr_in socketAddress = S7Address(address);
  UniqueFd fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const int on = 1;
  // SO_REUSEADDR lets a new listener bind an address that a stopped one just used, as tests do
  // when they reuse an octet.
  setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  const auto* raw = reinterpret_cast<const sockaddr*>(&socketAddress);
  if (fd.get() < 0 || bind(fd.get(), raw, sizeof socketAddress) != 0 || listen(fd.get(), 16) != 0) {
    throw std::runtime_error("cannot listen on " + address + ":102");
  }
  return fd;
}

UniqueFd ConnectTo(const std::string& address) {
  const sockaddr_in socketAddress = S7Address(address);
  UniqueFd fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.get() >= 0 &&
      connect(fd.get(), reinterpret_cast<const sockaddr*>(&socketAddress), sizeof socketAddress) ==
          0) {
    return fd;
  }
  return UniqueFd();
}

WakePipe::WakePipe() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  read_.Reset(fds[0]);
  write_.Reset(fds[1]);
}

void WakePipe::Wake() {
  // One byte is enough to make the read end readable for poll. The write result is discarded.
  const char token = 1;
  (void)!write(write_.get(), &token, 1);
}

}  // namespace brennick
