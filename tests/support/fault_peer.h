#ifndef BRENNICK_TESTS_FAULT_PEER_H_
#define BRENNICK_TESTS_FAULT_PEER_H_

#include <atomic>
#include <string>
#include <thread>

#include "loopback.h"

namespace brennick {

// How a FaultPeer treats each connection it accepts.
enum class FaultMode {
  kSilent,       // keeps it open and never answers: the client's time-outs run out
  kCloseAtOnce,  // closes it straight away: the handshake fails
};

// A loopback TCP listener on 127.0.0.<lastOctet>:102 that plays a broken PLC,
// in a thread of its own, until the object goes. A peer that answers the
// handshake and breaks off in the middle of the read is S7Proxy with
// S7Proxy::Mode::kCloseOnRead.
class FaultPeer {
 public:
  FaultPeer(int lastOctet, FaultMode mode);
  ~FaultPeer();
  FaultPeer(const FaultPeer&) = delete;
  FaultPeer& operator=(const FaultPeer&) = delete;

  const std::string& address() const { return address_; }
  int accepted() const { return accepted_; }  // connections accepted so far

 private:
  void Serve(FaultMode mode);

  std::string address_;
  UniqueFd listener_;
  WakePipe stop_;
  std::atomic<int> accepted_{0};
  std::thread thread_;
};

}  // namespace brennick

#endif  // BRENNICK_TESTS_FAULT_PEER_H_
