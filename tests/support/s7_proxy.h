#ifndef BRENNICK_TESTS_S7_PROXY_H_
#define BRENNICK_TESTS_S7_PROXY_H_

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "loopback.h"

namespace brennick {

// One S7 job request as the client sent it.
struct S7Job {
  int function = 0;   // 0xF0 setup communication, 0x04 read, 0x05 write, ...
  int itemCount = 0;  // items of a read or write; 0 for other functions
};

// A loopback TCP proxy between a client and a plcsim: listens on
// 127.0.0.<listenOctet>:102, forwards each connection to
// 127.0.0.<upstreamOctet>:102 frame by frame (TPKT/COTP), and records every
// S7 job request and user-data request (clock, SZL) that the client sends.
//   SimServer sim(12, {"--inputs", "01"});
//   S7Proxy proxy(13, 12);
//   ... connect a client to proxy.address() ...
//   proxy.jobs()  // e.g. {{0xF0, 0}, {0x04, 6}}
// In kCloseOnRead mode it forwards the handshake and closes both sides
// instead of forwarding the first read job: a PLC lost in the middle of a read.
class S7Proxy {
 public:
  enum class Mode { kForward, kCloseOnRead };

  S7Proxy(int listenOctet, int upstreamOctet, Mode mode = Mode::kForward);
  ~S7Proxy();
  S7Proxy(const S7Proxy&) = delete;
  S7Proxy& operator=(const S7Proxy&) = delete;

  const std::string& address() const { return address_; }
  std::vector<S7Job> jobs() const;
  int userDataRequests() const { return userData_; }
  int connections() const { return connections_; }
  // Read jobs (function 0x04) recorded so far.
  int readJobs() const;

 private:
  struct Link;
  void Serve();
  bool Relay(Link& link, bool fromClient);
  void Record(const std::string& frame);

  std::string address_, upstream_;
  Mode mode_;
  UniqueFd listener_;
  WakePipe stop_;
  mutable std::mutex mutex_;
  std::vector<S7Job> jobs_;
  std::atomic<int> userData_{0};
  std::atomic<int> connections_{0};
  std::thread thread_;
};

}  // namespace brennick

#endif  // BRENNICK_TESTS_S7_PROXY_H_
