/*
 * Tests the connection procedure and HexWordToInt, using real Snap7 clients on loopback addresses.
 * CheckResult and HexWordToInt get table cases. ConnectPlc runs against a simulator for success,
 * against an address with no listener for refusal, and against TsapRecorder, which captures the
 * TSAPs each connection request carries and then makes the client fail. PlcTestRun supplies the
 * run state, the in-memory trace and the fake platform, whose recorded sleeps and message passes
 * show whether the single retry happened. PlcStartsDuringPause starts the simulator inside that
 * sleep so the retry can succeed.
 */
#include "plc/connection.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "loopback.h"
#include "plc/plc_test_run.h"
#include "sim.h"

namespace brennick {
namespace {

using Lines = std::vector<std::string>;

// Only the length decides whether text is accepted: a non-hex character counts as 0, so "12G4"
// gives 0x1204 and "10.0" gives 0x1000. After "$" exactly four characters are read, so "$12345"
// reads "1234".
TEST(HexWordToInt, ReadsFourHexDigitsAndGivesZeroForAnythingElse) {
  const std::pair<const char*, int> cases[] = {
      {"1000", 4096}, {"$10ff", 4351}, {"0000", 0},      {"FFFF", 65535}, {"ffff", 65535},
      {"123", 0},     {"", 0},         {"$", 0},         {"$123", 0},     {"12345", 0},
      {"$12345", 4660}, {"12G4", 4612}, {" 123", 291},   {"10.0", 4096},  {"0x12", 18},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HexWordToInt(c.first), c.second) << '"' << c.first << '"';
  }
}

// Every negative code maps to the same "(-1)" text, while positive codes go through ErrorText and
// Trim. The step name is trimmed in the failure lines but not in the OK line.
TEST(CheckResult, TracesOkOrReportsTheFailureOnce) {
  struct Case {
    int code;
    const char* what;
    bool ok;
    const char* trace;
    const char* error;  // empty: no error record
  } cases[] = {
      {0, "Multiread Vars", true, "SPS Multiread Vars: OK", ""},
      {0, " Unit Connection ", true, "SPS  Unit Connection : OK", ""},
      {-5, "Unit Connection", false, "SPS Unit Connection --> SPS Library Error (-1)",
       "Unit Connection: SPS Library Error (-1)"},
      {-1, "Multiread Vars", false, "SPS Multiread Vars --> SPS Library Error (-1)",
       "Multiread Vars: SPS Library Error (-1)"},
      // Snap7's texts of TCP errors begin with a blank; it goes with the trim.
      {0x0C00000 | 111, " Multiread Vars ", false,
       "SPS Multiread Vars --> SPS CPU : Item not available TCP : Connection refused",
       "Multiread Vars: SPS CPU : Item not available TCP : Connection refused"},
      {111, "Unit Connection", false, "SPS Unit Connection --> SPS TCP : Connection refused",
       "Unit Connection: SPS TCP : Connection refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " what '" << c.what << "'");
    // A fresh run per case keeps trace lines and error records from piling up across cases.
    PlcTestRun run;
    EXPECT_EQ(CheckResult(run.state, c.code, c.what), c.ok);
    EXPECT_EQ(run.Trace(), Lines{c.trace});
    EXPECT_EQ(run.Errors(), c.ok ? Lines{} : Lines{c.error});
    EXPECT_EQ(run.state.errorFlag, !c.ok);
  }
}

// PDU lines as the client reports them for its connection.
Lines PduLines(PlcTestRun& run) {
  // Built from the client's own answers, so the tests do not depend on the PDU size the simulator
  // negotiates.
  return {"PDU Requested = " + std::to_string(run.state.client->PduRequested()),
          "PDU Negotiated = " + std::to_string(run.state.client->PduNegotiated())};
}

// Type 0 has no name, so its trace line ends after the colon. Every case must connect at the first
// attempt.
TEST(ConnectPlc, ConnectsByRackAndSlotWithEachConnectionType) {
  SimServer sim(32);
  struct Case {
    uint16_t type;
    int32_t rack, slot;
    const char* typeLine;
  } cases[] = {
      {1, 0, 2, "SPS Connection-Type: PG"},
      {2, 0, 1, "SPS Connection-Type: OP"},
      {3, 1, 3, "SPS Connection-Type: S7 Basic"},
      {0, 0, 2, "SPS Connection-Type: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typeLine);
    PlcTestRun run;
    // AimAt sets an S7-300 type, which sends ConnectPlc down the rack-and-slot road.
    run.AimAt(sim.address());
    run.state.connectionType = c.type;
    run.state.rack = c.rack;
    run.state.slot = c.slot;
    ASSERT_TRUE(ConnectPlc(run.state));
    EXPECT_TRUE(run.state.client->Connected());
    Lines expected = {c.typeLine, "SPS Unit Connection: OK",
                      "SPS Connected: " + sim.address() + " Rack=" + std::to_string(c.rack) +
                          ", Slot=" + std::to_string(c.slot)};
    for (const std::string& line : PduLines(run)) expected.push_back(line);
    EXPECT_EQ(run.Trace(), expected);
    EXPECT_EQ(run.state.client->PduRequested(), 480);
    // No sleep and no message pass prove that the retry branch never ran.
    EXPECT_TRUE(run.platform.sleeps.empty());
    EXPECT_EQ(run.platform.messagePasses, 0);
    // Nothing on stdout means no error record was written.
    EXPECT_EQ(run.platform.out, "");
    EXPECT_FALSE(run.state.errorFlag);
  }
}

// Only the exact string "LOGO!" picks the TSAP road. Anything else, the empty string included,
// takes the rack-and-slot road, whose trace has the extra connection-type line: 5 lines instead of
// 4.
TEST(ConnectPlc, OnlyTheExactTypeLogoTakesTheTsapRoad) {
  SimServer sim(33);
  const std::pair<const char*, bool> cases[] = {
      {"LOGO!", true}, {"logo!", false}, {"LOGO! 8", false}, {"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    PlcTestRun run;
    run.AimAt(sim.address());
    run.state.plcType = c.first;
    run.state.localTsapText = "02.00";
    run.state.remoteTsapText = "20.01";
    ASSERT_TRUE(ConnectPlc(run.state));
    const Lines trace = run.Trace();
    ASSERT_EQ(trace.size(), c.second ? 4u : 5u);
    if (c.second) {
      EXPECT_EQ(trace[0], "SPS Unit Connection: OK");
      EXPECT_EQ(trace[1], "SPS Connected: " + sim.address() + ", LTsap=02.00, RTsap=20.01");
      EXPECT_EQ(Lines(trace.begin() + 2, trace.end()), PduLines(run));
    } else {
      EXPECT_EQ(trace[0], "SPS Connection-Type: PG");
    }
  }
}

// A listener that records the TSAPs of every ISO connection request it gets
// and answers with an empty packet, which the client rejects at once: a device
// that refuses whatever it is offered.
class TsapRecorder {
 public:
  // Members are built in declaration order and thread_ is last, so the listener and the stop pipe
  // exist before Serve starts.
  explicit TsapRecorder(int lastOctet)
      : listener_(ListenOn(LoopbackAddress(lastOctet))), thread_([this] { Serve(); }) {}
  // Wakes the serving thread through the pipe and joins it, so Serve never runs after the other
  // members are destroyed.
  ~TsapRecorder() {
    stop_.Wake();
    thread_.join();
  }
  // (local, remote) per connection request, in arrival order.
  std::vector<std::pair<int, int>> requests() const {
    // Returns a copy under the lock, because Serve appends from its own thread.
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

 private:
  void Serve() {
    for (;;) {
      pollfd fds[2] = {{listener_.get(), POLLIN, 0}, {stop_.readFd(), POLLIN, 0}};
      // Blocks until a connection arrives or the stop pipe is readable; a poll error or any event
      // on the pipe ends the thread.
      if (poll(fds, 2, -1) < 0 || fds[1].revents != 0) return;
      UniqueFd peer(accept(listener_.get(), nullptr, nullptr));
      // A failed accept is skipped and the loop waits again.
      if (peer.get() < 0) continue;
      // An empty frame is recorded too, and its lookups give -1 for both TSAPs.
      Record(ReadFrame(peer.get()));
      // A TPKT header alone: version 3, a reserved byte, then a total length of 4, so there is no
      // payload.
      const char emptyPacket[4] = {3, 0, 0, 4};
      // MSG_NOSIGNAL stops a peer that has already closed from raising SIGPIPE in the test
      // process.
      send(peer.get(), emptyPacket, sizeof emptyPacket, MSG_NOSIGNAL);
    }
  }

  static std::string ReadFrame(int fd) {
    // The two-second receive timeout keeps a silent client from blocking the serving thread
    // indefinitely.
    timeval timeout{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    unsigned char head[4];
    // Bytes 2 and 3 of the TPKT header hold the big-endian length of the whole packet, header
    // included.
    if (recv(fd, head, 4, MSG_WAITALL) != 4) return std::string();
    // The rest is that length minus the 4 header bytes; a length of 22 leaves 18.
    std::string frame((head[2] << 8 | head[3]) - 4, '\0');
    // A short read, a timeout included, yields an empty frame.
    if (recv(fd, &frame[0], frame.size(), MSG_WAITALL) != static_cast<ssize_t>(frame.size())) {
      return std::string();
    }
    return frame;
  }

  // COTP parameters C1 (calling TSAP) and C2 (called TSAP), two bytes each.
  void Record(const std::string& frame) {
    // Looks for the parameter code followed by length byte 2 and reads the next two bytes as a
    // big-endian value; a missing or truncated parameter gives -1.
    auto tsap = [&frame](char code) {
      const size_t at = frame.find(std::string{code, '\x02'});
      if (at == std::string::npos || at + 4 > frame.size()) return -1;
      return static_cast<unsigned char>(frame[at + 2]) << 8 | static_cast<unsigned char>(frame[at + 3]);
    };
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.emplace_back(tsap('\xC1'), tsap('\xC2'));
  }

  UniqueFd listener_;
  WakePipe stop_;
  mutable std::mutex mutex_;
  std::vector<std::pair<int, int>> requests_;
  std::thread thread_;
};

TEST(ConnectPlc, LogoTsapsReachTheWireOnceAndWithoutRetry) {
  TsapRecorder peer(35);
  // TsapOf joins characters 1-2 and 4-5, so "20.0" gives "200", only three digits, and
  // HexWordToInt returns 0; an empty text gives 0 the same way.
  struct Case {
    const char* local;
    const char* remote;
    int expectedLocal, expectedRemote;
  } cases[] = {
      {"02.00", "20.01", 0x0200, 0x2001},
      {"10x00", "20-00", 0x1000, 0x2000},  // the third character is skipped
      {"1.000", "zz.zz", 0x1000, 0},       // "1." + "00" gives 1.00: the dot counts 0
      {"", "20.0", 0, 0},
  };
  // One recorder serves all cases, so seen counts the requests left by earlier cases.
  size_t seen = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.local << " / " << c.remote);
    PlcTestRun run;
    run.AimAt(LoopbackAddress(35));
    run.state.plcType = "LOGO!";
    run.state.localTsapText = c.local;
    run.state.remoteTsapText = c.remote;
    // The recorder makes every connect fail, so CheckResult writes exactly one error record per
    // case.
    EXPECT_FALSE(ConnectPlc(run.state));
    const auto requests = peer.requests();
    // Exactly one new request per case shows the TSAP road never retries.
    ASSERT_EQ(requests.size(), seen + 1);
    EXPECT_EQ(requests[seen], std::make_pair(c.expectedLocal, c.expectedRemote));
    seen = requests.size();
    EXPECT_TRUE(run.platform.sleeps.empty());
    EXPECT_EQ(run.Errors().size(), 1u);
  }
}

// With type 2, rack 1 and slot 3, the remote TSAP is 0x0200 | 1 * 0x20 | 3 = 0x0223. Two identical
// requests show that the retry resends it unchanged.
TEST(ConnectPlc, RackRoadRetriesOnceWithTheTypeRackAndSlotInTheRemoteTsap) {
  TsapRecorder peer(38);
  PlcTestRun run;
  run.AimAt(LoopbackAddress(38));
  run.state.connectionType = 2;
  run.state.rack = 1;
  run.state.slot = 3;
  EXPECT_FALSE(ConnectPlc(run.state));
  const auto requests = peer.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].second, 0x0223);  // type << 8 | rack * 0x20 | slot
  EXPECT_EQ(requests[1], requests[0]);
  EXPECT_EQ(run.platform.sleeps, std::vector<int>{2000});
}

TEST(ConnectPlc, AnUnreachablePlcIsReportedOnceAfterOneRetry) {
  PlcTestRun run;  // nothing listens on 127.0.0.36
  run.AimAt(LoopbackAddress(36));
  // Both the first connect and the retry are refused; only the final code reaches CheckResult, so
  // one error is reported.
  EXPECT_FALSE(ConnectPlc(run.state));
  EXPECT_EQ(run.Trace(), (Lines{"SPS Connection-Type: PG", "SPS Connection failed - Retry",
                                "SPS Unit Connection --> SPS TCP : Connection refused"}));
  EXPECT_EQ(run.platform.sleeps, std::vector<int>{2000});
  // The one message pass belongs to the pause before the retry.
  EXPECT_EQ(run.platform.messagePasses, 1);
  EXPECT_EQ(run.Errors(), Lines{"Unit Connection: SPS TCP : Connection refused"});
  EXPECT_TRUE(run.state.errorFlag);
  EXPECT_FALSE(run.state.client->Connected());
}

TEST(ConnectPlc, AnUnreachableLogoIsReportedWithoutRetry) {
  PlcTestRun run;  // nothing listens on 127.0.0.36
  run.AimAt(LoopbackAddress(36));
  run.state.plcType = "LOGO!";
  run.state.localTsapText = "10.00";
  run.state.remoteTsapText = "20.00";
  EXPECT_FALSE(ConnectPlc(run.state));
  // The TSAP road has no type line and no retry, so the refusal is the only trace line.
  EXPECT_EQ(run.Trace(), Lines{"SPS Unit Connection --> SPS TCP : Connection refused"});
  EXPECT_TRUE(run.platform.sleeps.empty());
  EXPECT_EQ(run.platform.messagePasses, 0);
  EXPECT_EQ(run.Errors(), Lines{"Unit Connection: SPS TCP : Connection refused"});
}

// Starts the PLC during the retry pause, as a PLC that was just rebooting.
class PlcStartsDuringPause : public FakePlatform {
 public:
  explicit PlcStartsDuringPause(int lastOctet) : lastOctet_(lastOctet) {}
  // The base class still records the sleep. The simulator is created only here, so the first
  // attempt finds nothing listening and the retry finds the simulator.
  void SleepMs(int milliseconds) override {
    FakePlatform::SleepMs(milliseconds);
    sim = std::make_unique<SimServer>(lastOctet_);
  }
  // Held by the fake, which the run owns, so the simulator lives until the run ends.
  std::unique_ptr<SimServer> sim;

 private:
  int lastOctet_;
};

TEST(ConnectPlc, TheRetryCanSucceed) {
  PlcTestRun run(std::make_unique<PlcStartsDuringPause>(37));
  run.AimAt(LoopbackAddress(37));
  EXPECT_TRUE(ConnectPlc(run.state));
  const Lines trace = run.Trace();
  // Six lines: type, retry, OK, connected and the two PDU lines. No failure line appears for the
  // first attempt, because CheckResult sees only the retry's code.
  ASSERT_EQ(trace.size(), 6u);
  EXPECT_EQ(Lines(trace.begin(), trace.begin() + 4),
            (Lines{"SPS Connection-Type: PG", "SPS Connection failed - Retry",
                   "SPS Unit Connection: OK",
                   "SPS Connected: " + LoopbackAddress(37) + " Rack=0, Slot=2"}));
  // The failed first attempt leaves no error record, because it never reaches CheckResult.
  EXPECT_TRUE(run.Errors().empty());
  EXPECT_FALSE(run.state.errorFlag);
  EXPECT_TRUE(run.state.client->Connected());
}

}  // namespace
}  // namespace brennick
