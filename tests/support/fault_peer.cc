/*
 * Runs a FaultPeer's accept loop on a thread of its own. The constructor binds the listener and
 * starts Serve, and the destructor wakes the stop pipe and joins. Serve counts each connection it
 * accepts and then either holds it open or drops it at once.
 */
#include "fault_peer.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>

#include <vector>

#include "sim.h"

namespace brennick {

FaultPeer::FaultPeer(int lastOctet, FaultMode mode)
    : address_(LoopbackAddress(lastOctet)), listener_(ListenOn(address_)) {
  // Serve reads listener_ and stop_, and both are built before the constructor body starts the
  // thread.
  thread_ = std::thread([this, mode] { Serve(mode); });
}

FaultPeer::~FaultPeer() {
  stop_.Wake();
  thread_.join();
}

void FaultPeer::Serve(FaultMode mode) {
  // For kSilent, connections stay in this vector until Serve returns, so the client never sees a
  // close.
  std::vector<UniqueFd> silent;  // held open until the peer stops
  pollfd fds[2] = {{listener_.get(), POLLIN, 0}, {stop_.readFd(), POLLIN, 0}};
  for (;;) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Stop is checked before accept, so a pending connection cannot delay shutdown.
    if (fds[1].revents & POLLIN) return;
    if (!(fds[0].revents & POLLIN)) continue;
    UniqueFd connection(accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (connection.get() < 0) continue;
    ++accepted_;
    // In kCloseAtOnce, connection goes out of scope at the end of the iteration, which closes the
    // socket straight away.
    if (mode == FaultMode::kSilent) silent.push_back(std::move(connection));
  }
}

}  // namespace brennick
