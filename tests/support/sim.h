#ifndef BRENNICK_TESTS_SIM_H_
#define BRENNICK_TESTS_SIM_H_

#include <sys/types.h>

#include <string>
#include <vector>

namespace brennick {

// Loopback addresses for tests: each test passes its own last octet of
// 127.0.0.x, so that tests can run in parallel, all on port 102.
//   10-29   the simulator's own tests (tests/plcsim_test.cc)
//   30-59   PLC unit tests (src/plc)
//   60-199  end-to-end tests of the sensor
//   200-250 Windows tests
std::string LoopbackAddress(int lastOctet);

// A running plcsim on 127.0.0.<lastOctet>:102, stopped when the object goes.
// The arguments are plcsim's own, without --address, e.g.
//   SimServer sim(31, {"--inputs", "0C C8", "--db", "5=01 02"});
// Throws std::runtime_error when plcsim is not ready within `readySeconds`,
// with what plcsim printed. plcsim ends by itself after 120 s unless the
// arguments give another --lifetime, so a crashed test leaves nothing behind.
class SimServer {
 public:
  explicit SimServer(int lastOctet, const std::vector<std::string>& arguments = {},
                     int readySeconds = 10);
  ~SimServer();
  SimServer(const SimServer&) = delete;
  SimServer& operator=(const SimServer&) = delete;

  const std::string& address() const { return address_; }
  pid_t pid() const { return pid_; }
  // SIGTERM, then waits; returns the exit status (-1 for a signal death).
  // Later calls return the same status.
  int Stop();
  // Waits up to `seconds` for plcsim to end by itself; true when it has.
  bool WaitForExit(int seconds);
  int exitStatus() const { return status_; }

 private:
  std::string address_;
  pid_t pid_ = -1;
  int output_ = -1;  // read end of plcsim's stdout and stderr
  int status_ = -1;
  bool running_ = false;
};

}  // namespace brennick

#endif  // BRENNICK_TESTS_SIM_H_
