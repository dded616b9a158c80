#ifndef BRENNICK_TESTS_S7_PROXY_H_
#define BRENNICK_TESTS_S7_PROXY_H_

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "loopback.h"

namespace brennick {

// How kStretchFirstItem rewrites the first item of a read answer: it then
// claims and carries `bytes` bytes, its own bytes first, the rest filler.
// `octets` false keeps the byte transport size, whose length field counts
// bits (so at most 8191 bytes); true switches the item to the octet
// transport size, whose length field counts bytes. The client refuses a
// frame beyond its 4096-byte buffer, so a few thousand bytes is the most.
struct S7Stretch {
  int bytes = 200;
  bool octets = false;
};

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
// In kStretchFirstItem mode it rewrites each answer to a read job so that its
// first item (the inputs of the sensor's request), when it carries data,
// carries more than was asked, as `stretch` says; TPKT length, S7 data length
// and the item's length field are fixed up, so the client takes the frame:
// a PLC, or something posing as one, that answers beyond the request.
class S7Proxy {
 public:
  enum class Mode { kForward, kCloseOnRead, kStretchFirstItem };

  S7Proxy(int listenOctet, int upstreamOctet, Mode mode = Mode::kForward,
          S7Stretch stretch = S7Stretch());
  ~S7Proxy();
  S7Proxy(const S7Proxy&) = delete;
  S7Proxy& operator=(const S7Proxy&) = delete;

  const std::string& address() const { return address_; }
  std::vector<S7Job> jobs() const;
  int userDataRequests() const { return userData_; }
  int connections() const { return connections_; }
  // Read jobs (function 0x04) recorded so far.
  int readJobs() const;
  // Read answers rewritten in kStretchFirstItem mode so far.
  int stretchedAnswers() const { return stretched_; }

 private:
  struct Link;
  void Serve();
  bool Relay(Link& link, bool fromClient);
  void Record(const std::string& frame);

  std::string address_, upstream_;
  Mode mode_;
  S7Stretch stretch_;
  UniqueFd listener_;
  WakePipe stop_;
  mutable std::mutex mutex_;
  std::vector<S7Job> jobs_;
  std::atomic<int> userData_{0};
  std::atomic<int> connections_{0};
  std::atomic<int> stretched_{0};
  std::thread thread_;
};

}  // namespace brennick

#endif  // BRENNICK_TESTS_S7_PROXY_H_
