// The simulator and the test peers, checked with Snap7's own client.
#include <gtest/gtest.h>
#include <snap7.h>

#include <array>
#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "fault_peer.h"
#include "process.h"
#include "s7_proxy.h"
#include "sim.h"

namespace brennick {
namespace {

// Octets 10-29 belong to these tests; each test uses its own.

class Client {
 public:
  // Owns one Snap7 client handle. Copying is deleted because the destructor destroys the handle.
  Client() : handle_(Cli_Create()) {}
  ~Client() {
    Cli_Disconnect(handle_);
    Cli_Destroy(&handle_);
  }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;
  S7Object handle() const { return handle_; }
  // Rack 0, slot 2. Returns 0 on success.
  int Connect(const std::string& address) { return Cli_ConnectTo(handle_, address.c_str(), 0, 2); }

 private:
  S7Object handle_;
};

// The sensor's request: bytes `start`.. of inputs, outputs, flags and one
// data block, and timer 0 and counter 0.
struct SixItemRead {
  // One 32-byte buffer per item, zero-filled so that bytes the server does not fill compare as
  // 0x00. amount must not exceed 32.
  std::array<std::array<unsigned char, 32>, 6> buffers{};
  std::array<TS7DataItem, 6> items{};

  // For example, (0, 3, 5) reads bytes 0 to 2 of inputs, outputs, flags and block 5, plus timer 0
  // and counter 0.
  SixItemRead(int start, int amount, int dbNumber) {
    const int areas[6] = {S7AreaPE, S7AreaPA, S7AreaMK, S7AreaTM, S7AreaCT, S7AreaDB};
    const int lengths[6] = {S7WLByte, S7WLByte, S7WLByte, S7WLTimer, S7WLCounter, S7WLByte};
    for (int i = 0; i < 6; ++i) {
      // Items 3 and 4 always ask for one timer or counter at start 0, whatever start and amount
      // say.
      const bool single = i == 3 || i == 4;
      items[i] = TS7DataItem{areas[i], lengths[i], 0, i == 5 ? dbNumber : 0, single ? 0 : start,
                             single ? 1 : amount, buffers[i].data()};
    }
  }
  // Returns the code for the request as a whole. Each item's own outcome lands in items[i].Result.
  int Send(const Client& client) { return Cli_ReadMultiVars(client.handle(), items.data(), 6); }
  std::vector<unsigned char> Bytes(int item, int count) const {
    return std::vector<unsigned char>(buffers[item].begin(), buffers[item].begin() + count);
  }
};

using ByteList = std::vector<unsigned char>;

// Uses the steady clock, so changes to the wall clock do not distort the measured time.
double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(PlcSim, ServesTheSixItemReadWithClockAndPdu) {
  SimServer sim(10, {"--inputs", "0C C8 7F", "--outputs", "11,22", "--flags", "AA",
                     "--timers", "12 34", "--counters", "0005", "--db", "5=01 02 03"});
  Client client;
  ASSERT_EQ(client.Connect(sim.address()), 0);
  int requested = 0, negotiated = 0;
  EXPECT_EQ(Cli_GetPduLength(client.handle(), &requested, &negotiated), 0);
  // Requires a negotiated PDU length of at least 240.
  EXPECT_GE(negotiated, 240);
  tm clock{};
  EXPECT_EQ(Cli_GetPlcDateTime(client.handle(), &clock), 0);
  // tm_year counts from 1900, so a value of 120 or more rules out an all-zero clock.
  EXPECT_GE(clock.tm_year, 120);  // the server's own clock, not zeros

  SixItemRead read(0, 3, 5);
  ASSERT_EQ(read.Send(client), 0);
  for (const TS7DataItem& item : read.items) EXPECT_EQ(item.Result, 0);
  EXPECT_EQ(read.Bytes(0, 3), (ByteList{0x0C, 0xC8, 0x7F}));
  // An area given fewer bytes than the read asks for is padded with zeros. "11,22" read for three
  // bytes ends in 0x00.
  EXPECT_EQ(read.Bytes(1, 3), (ByteList{0x11, 0x22, 0x00}));
  EXPECT_EQ(read.Bytes(2, 3), (ByteList{0xAA, 0x00, 0x00}));
  // Timer and counter items are single elements of two bytes each.
  EXPECT_EQ(read.Bytes(3, 2), (ByteList{0x12, 0x34}));
  EXPECT_EQ(read.Bytes(4, 2), (ByteList{0x00, 0x05}));
  EXPECT_EQ(read.Bytes(5, 3), (ByteList{0x01, 0x02, 0x03}));
}

TEST(PlcSim, AreasReachByte255AndLongDataBlocksFurther) {
  // 600 hex digits make a 300-byte block. Digit 580 starts byte 580 / 2 = 290.
  std::string longBlock(600, '0');
  longBlock.replace(580, 4, "BEEF");  // bytes 290 and 291
  SimServer sim(11, {"--db", "9=" + longBlock});
  Client client;
  ASSERT_EQ(client.Connect(sim.address()), 0);
  // 224 + 32 = 256, so the read ends exactly at byte 255 of each area.
  SixItemRead tail(224, 32, 9);
  ASSERT_EQ(tail.Send(client), 0);
  for (const TS7DataItem& item : tail.items) EXPECT_EQ(item.Result, 0);
  SixItemRead beyond(290, 2, 9);
  ASSERT_EQ(beyond.Send(client), 0);
  // Start 290 lies past byte 255. Only the data block item can succeed, since timers and counters
  // always start at 0.
  EXPECT_EQ(beyond.items[0].Result, errCliAddressOutOfRange);  // inputs end at 255
  EXPECT_EQ(beyond.items[5].Result, 0);
  EXPECT_EQ(beyond.Bytes(5, 2), (ByteList{0xBE, 0xEF}));
}

TEST(PlcSim, OmittedAreaOrUnservedBlockFailsOnlyItsItem) {
  const struct {
    const char* omit;  // nullptr: nothing omitted, the data block is the one missing
    int item;
  } cases[] = {{"inputs", 0}, {"outputs", 1}, {"flags", 2},
               {"timers", 3}, {"counters", 4}, {nullptr, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.omit ? c.omit : "db 7 not served");
    std::vector<std::string> args = {"--db", "5=01"};
    if (c.omit) args.insert(args.end(), {"--omit", c.omit});
    // Every case reuses octet 12. The previous SimServer goes out of scope at the end of each
    // iteration, before the next one binds the address.
    SimServer sim(12, args);
    Client client;
    ASSERT_EQ(client.Connect(sim.address()), 0);
    // With nothing omitted, the read asks for block 7 while only block 5 is served.
    SixItemRead read(0, 4, c.omit ? 5 : 7);
    ASSERT_EQ(read.Send(client), 0);  // the request as a whole succeeds
    for (int i = 0; i < 6; ++i) {
      // Exactly one item fails, and the others still return 0.
      EXPECT_EQ(read.items[i].Result, i == c.item ? errCliItemNotAvailable : 0) << "item " << i;
    }
  }
}

TEST(PlcSim, DataFileSetsAreasBlocksAndOmissions) {
  TempDir dir;
  // The file mixes CRLF and LF, a comment, a blank line, and spaces around "db 5 :".
  const std::string file = dir.Write("plc.txt",
                                     "# sample data\r\n"
                                     "inputs: 0C C8\r\n"
                                     "\n"
                                     "  db 5 : 01,02\n"
                                     "omit: flags\n"
                                     "outputs: FF\n");
  // Options after --file win over the file.
  SimServer sim(13, {"--file", file, "--outputs", "42"});
  Client client;
  ASSERT_EQ(client.Connect(sim.address()), 0);
  SixItemRead read(0, 2, 5);
  ASSERT_EQ(read.Send(client), 0);
  EXPECT_EQ(read.Bytes(0, 2), (ByteList{0x0C, 0xC8}));
  // Only one output byte is given, so the second reads as zero.
  EXPECT_EQ(read.Bytes(1, 2), (ByteList{0x42, 0x00}));
  // The file's omit line removes the flags area.
  EXPECT_EQ(read.items[2].Result, errCliItemNotAvailable);
  EXPECT_EQ(read.Bytes(5, 2), (ByteList{0x01, 0x02}));
}

TEST(PlcSim, BadArgumentsExitWithStatus2) {
  TempDir dir;
  const std::string badFile = dir.Write("bad.txt", "inputs: 0C\nnonsense line\n");
  // Every case must be rejected before the simulator serves anything.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--inputs", "01"},                            // no address
      {"--address", "192.168.0.10"},                 // not loopback
      {"--address", "127.0.0.300"},
      {"--address"},                                 // value missing
      {"--address", "127.0.0.14", "--port", "103"},  // unknown option
      {"--address", "127.0.0.14", "--inputs", "0C8"},
      {"--address", "127.0.0.14", "--flags", "0G"},
      {"--address", "127.0.0.14", "--omit", "db"},
      {"--address", "127.0.0.14", "--db", "5"},
      {"--address", "127.0.0.14", "--db", "0=01"},
      {"--address", "127.0.0.14", "--db", "x=01"},
      {"--address", "127.0.0.14", "--lifetime", "0"},
      {"--address", "127.0.0.14", "--lifetime", "5s"},
      {"--address", "127.0.0.14", "--file", dir.path() + "/missing.txt"},
      {"--address", "127.0.0.14", "--file", badFile},
  };
  for (const auto& args : cases) {
    std::string shown;
    for (const auto& a : args) shown += a + " ";
    SCOPED_TRACE(shown);
    ProcessOptions options;
    // Bounds each run, so a case that is wrongly accepted cannot hang the test.
    options.timeoutSeconds = 10;
    const ProcessResult result = RunProcess(PLCSIM_EXE, args, options);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("plcsim: "), std::string::npos) << result.err;
  }
}

TEST(PlcSim, EndsAfterItsLifetimeAndOnSigterm) {
  const auto start = std::chrono::steady_clock::now();
  // The lifetime is one second. The checks below allow up to 5 seconds in all.
  SimServer shortLived(15, {"--lifetime", "1"});
  EXPECT_TRUE(shortLived.WaitForExit(10));
  EXPECT_EQ(shortLived.exitStatus(), 0);
  EXPECT_LT(SecondsSince(start), 5);

  // Reuses octet 15 after the first server has exited.
  SimServer stopped(15);
  // Stop ends the server and reports its exit status, which must be 0.
  EXPECT_EQ(stopped.Stop(), 0);
  Client client;
  EXPECT_NE(client.Connect(stopped.address()), 0);  // nothing listens any more
}

TEST(PlcSim, BusyAddressIsReportedNotReady) {
  SimServer first(16);
  // A second server on an address already in use must throw rather than come up.
  EXPECT_THROW(SimServer second(16, {}, 5), std::runtime_error);
}

TEST(S7ProxyTest, CountsOneReadRequestOfSixItems) {
  SimServer sim(17, {"--inputs", "0C C8", "--db", "5=01"});
  // The proxy listens on octet 18 and forwards to the simulator on octet 17.
  S7Proxy proxy(18, 17);
  Client client;
  ASSERT_EQ(client.Connect(proxy.address()), 0);
  tm clock{};
  EXPECT_EQ(Cli_GetPlcDateTime(client.handle(), &clock), 0);
  SixItemRead read(0, 2, 5);
  ASSERT_EQ(read.Send(client), 0);
  EXPECT_EQ(read.Bytes(0, 2), (ByteList{0x0C, 0xC8}));  // data passes unchanged
  const std::vector<S7Job> jobs = proxy.jobs();
  // Two jobs: the negotiation and the single read. The clock request is user data and is counted
  // separately, not as a job.
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].function, 0xF0);  // PDU negotiation
  EXPECT_EQ(jobs[1].function, 0x04);
  EXPECT_EQ(jobs[1].itemCount, 6);
  EXPECT_EQ(proxy.readJobs(), 1);
  EXPECT_EQ(proxy.userDataRequests(), 1);  // the clock
  EXPECT_EQ(proxy.connections(), 1);
}

TEST(S7ProxyTest, SeesEachItemCountOfSeparateReads) {
  SimServer sim(19);
  S7Proxy proxy(20, 19);
  Client client;
  ASSERT_EQ(client.Connect(proxy.address()), 0);
  // Block 1 is not served, but only the whole-request code is checked here.
  SixItemRead six(0, 1, 1);
  ASSERT_EQ(six.Send(client), 0);
  // Sends the first two items again as a read of its own.
  ASSERT_EQ(Cli_ReadMultiVars(client.handle(), six.items.data(), 2), 0);
  unsigned char byte0 = 0;
  // A single-area read, which arrives as one item.
  ASSERT_EQ(Cli_EBRead(client.handle(), 0, 1, &byte0), 0);
  std::vector<int> counts;
  for (const S7Job& job : proxy.jobs()) {
    if (job.function == 0x04) counts.push_back(job.itemCount);
  }
  // The counts appear in the order the reads were sent.
  EXPECT_EQ(counts, (std::vector<int>{6, 2, 1}));
}

TEST(FaultPeerTest, SilentPeerRunsOutTheClientsTimeout) {
  FaultPeer peer(21, FaultMode::kSilent);
  Client client;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_NE(client.Connect(peer.address()), 0);
  const double seconds = SecondsSince(start);
  EXPECT_GE(seconds, 2.5);  // Snap7 waits 3 s for the ISO connection confirm
  EXPECT_LT(seconds, 10);
  // The TCP connect itself succeeded, and the failure comes later in the handshake.
  EXPECT_EQ(peer.accepted(), 1);
}

TEST(FaultPeerTest, ClosingPeerFailsTheConnect) {
  FaultPeer peer(22, FaultMode::kCloseAtOnce);
  Client client;
  const auto start = std::chrono::steady_clock::now();
  const int code = client.Connect(peer.address());
  EXPECT_NE(code, 0);
  // Snap7 looks for a closed socket only before it starts waiting, so a close
  // that comes after the request was sent still costs its 3 s receive time-out.
  EXPECT_LT(SecondsSince(start), 10);
  EXPECT_EQ(peer.accepted(), 1);
  // Starts at 1, so a 0 here shows that Cli_GetConnected really wrote it.
  int connected = 1;
  Cli_GetConnected(client.handle(), &connected);
  EXPECT_EQ(connected, 0);
}

TEST(FaultPeerTest, ProxyThatCutsTheReadFailsTheRequest) {
  SimServer sim(23, {"--inputs", "01"});
  S7Proxy proxy(24, 23, S7Proxy::Mode::kCloseOnRead);
  Client client;
  // Only the read is cut off, so connecting through this proxy still works.
  ASSERT_EQ(client.Connect(proxy.address()), 0);  // the handshake goes through
  SixItemRead read(0, 1, 1);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_NE(read.Send(client), 0);
  EXPECT_LT(SecondsSince(start), 10);
  // The read job reached the proxy before the connection was cut.
  EXPECT_EQ(proxy.readJobs(), 1);
}

}  // namespace
}  // namespace brennick
