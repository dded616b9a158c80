// The connection roads of the real executable: a PLC that cannot be reached,
// a LOGO! addressed by TSAPs, the TSAPs on the wire, and the single read
// request of a run.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "loopback.h"
#include "process.h"
#include "s7_proxy.h"
#include "sensor_dir.h"
#include "sim.h"

namespace brennick {
namespace {

// Octets 90-99 belong to this file.

const std::vector<std::string> kTankChannels = {"SPS-Profile: Tank.Prf", "* EB0: Pressure;bar",
                                                "* EB1: Level"};

TEST(E2eConnection, UnreachablePlcGivesOneErrorRecordAfterOneRetry) {
  const std::string address = LoopbackAddress(90);  // nothing listens there
  const std::string failure = ConnectFailure(address);
  ASSERT_NE(failure, "<connected>");

  SensorDir xml(kXmlMarker);
  xml.Write("Tank.Prf", S7Profile(address, kTankChannels));
  const ProcessResult plain = xml.Run({"Tank.Prf", "Input,Strt=0,No=2"});
  ReportSeconds("unreachable PLC, XML", plain.seconds);
  EXPECT_EQ(plain.out, XmlErrorDocument("Unit Connection: " + failure));
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.err, "");
  EXPECT_GE(plain.seconds, 4.0);  // the retry's wait and the closing pause
  EXPECT_LT(plain.seconds, 4.0 + 3.0);
  EXPECT_FALSE(xml.HasTrace());

  SensorDir context(kContextMarker);
  context.Write("Profiler.Prf", S7Profile(address, kTankChannels));
  const ProcessResult traced = context.Run({"Profiler.Prf", "Input,Strt=0,No=2"});
  ReportSeconds("unreachable PLC, context, profiler mode", traced.seconds);
  EXPECT_EQ(traced.out, "# Error: Unit Connection: " + failure + "\r\n\r\n");
  EXPECT_EQ(traced.status, 0);
  EXPECT_EQ(traced.err, "");
  EXPECT_GE(traced.seconds, 2.0);
  EXPECT_LT(traced.seconds, 2.0 + 1.8);  // no closing pause
  const TraceFile trace = ReadTrace(context.Trace());
  EXPECT_TRUE(trace.malformed.empty()) << "first: " << trace.malformed.front();
  ASSERT_EQ(trace.texts, ConnectionFailedTrace(address, failure));
  // Stamps are truncated seconds, so 2 s between the lines show as >= 2.
  const int waited = (trace.seconds[5] - trace.seconds[4] + 86400) % 86400;
  EXPECT_GE(waited, 2);
}

TEST(E2eConnection, LogoConnectsByTsapsAndReadsNoClock) {
  SimServer sim(91, {"--inputs", "0C C8"});
  int requested = 0, negotiated = 0;
  ASSERT_TRUE(PduLengths(sim.address(), &requested, &negotiated));
  S7Proxy proxy(92, 91);

  SensorDir dir(kXmlMarker);
  // The later "SPS-Type" line replaces the S7-300 of the base profile.
  dir.Write(
      "Profiler.Prf",
      S7Profile(proxy.address(), {"SPS-Type...: LOGO!", "SPS-Local..: 10.00", "SPS-Remote.: 20.00",
                                  "SPS-Profile: Tank.Prf", "* EB0: Pressure;bar", "* EB1: Level"}));
  const ProcessResult run = dir.Run({"Profiler.Prf", "Input,Strt=0,No=2"});
  ReportSeconds("LOGO!, profiler mode", run.seconds);
  EXPECT_EQ(run.out, XmlDocument({{"EB0: Pressure", "12", "bar"}, {"EB1: Level", "200", "Int"}},
                                 "(SPS) Tank farm: Byte-Values for Input"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  const TraceFile trace = ReadTrace(dir.Trace());
  EXPECT_TRUE(trace.malformed.empty()) << "first: " << trace.malformed.front();
  const std::vector<std::string> expected = WithTankReadTrace({
      "SNS Brennick Ver 3.2 / 18.01.22",
      "SNS Params: Tank.Prf Input,Strt=0,No=2",
      "SNS IP=" + proxy.address() + ",SPS=LOGO!",
      "SPS Starting Connection...",
      "SPS Unit Connection: OK",
      "SPS Connected: " + proxy.address() + ", LTsap=10.00, RTsap=20.00",
      "PDU Requested = " + std::to_string(requested),
      "PDU Negotiated = " + std::to_string(negotiated),
  });
  EXPECT_EQ(trace.texts, expected);
  EXPECT_EQ(proxy.userDataRequests(), 0);  // no clock request on this road
  EXPECT_EQ(proxy.readJobs(), 1);
  EXPECT_EQ(proxy.connections(), 1);
}

// A listener on 127.0.0.<octet>:102 that takes every connection, records the
// TSAPs of its connection request (COTP parameters C1 and C2, as "local/remote"
// in hex) and closes it at once.
class TsapCatcher {
 public:
  explicit TsapCatcher(int octet) : listener_(ListenOn(LoopbackAddress(octet))) {
    thread_ = std::thread([this] { Serve(); });
  }
  ~TsapCatcher() { Stop(); }
  TsapCatcher(const TsapCatcher&) = delete;
  TsapCatcher& operator=(const TsapCatcher&) = delete;

  // Stops taking connections; returns what each connection request carried.
  std::vector<std::string> Stop() {
    if (thread_.joinable()) {
      stop_.Wake();
      thread_.join();
    }
    return requests_;
  }

 private:
  void Serve() {
    pollfd fds[2] = {{listener_.get(), POLLIN, 0}, {stop_.readFd(), POLLIN, 0}};
    while (poll(fds, 2, -1) > 0 && !(fds[1].revents & POLLIN)) {
      if (!(fds[0].revents & POLLIN)) continue;
      UniqueFd connection(accept(listener_.get(), nullptr, nullptr));
      if (connection.get() >= 0) requests_.push_back(Tsaps(ReadFrame(connection.get())));
    }
  }

  // One TPKT frame, or what came of it within 10 s.
  static std::string ReadFrame(int fd) {
    std::string frame;
    char chunk[512];
    pollfd in = {fd, POLLIN, 0};
    while (poll(&in, 1, 10000) > 0) {
      const ssize_t got = read(fd, chunk, sizeof chunk);
      if (got <= 0) break;
      frame.append(chunk, static_cast<size_t>(got));
      if (frame.size() >= 4 && frame.size() >= Byte(frame, 2) * 256u + Byte(frame, 3)) break;
    }
    return frame;
  }

  // TPKT (4 bytes), then COTP: length, type 0xE0, dst ref, src ref, class, parameters.
  static std::string Tsaps(const std::string& frame) {
    if (frame.size() < 11 || Byte(frame, 5) != 0xE0) return "no connection request";
    std::string local = "-", remote = "-";
    for (size_t at = 11; at + 1 < frame.size();) {
      const unsigned code = Byte(frame, at), length = Byte(frame, at + 1);
      if (at + 2 + length > frame.size()) break;
      char hex[8] = "?";
      if (length == 2)
        std::snprintf(hex, sizeof hex, "%02X%02X", Byte(frame, at + 2), Byte(frame, at + 3));
      if (code == 0xC1) local = hex;
      if (code == 0xC2) remote = hex;
      at += 2 + length;
    }
    return local + "/" + remote;
  }

  static unsigned Byte(const std::string& frame, size_t at) {
    return static_cast<unsigned char>(frame[at]);
  }

  UniqueFd listener_;
  WakePipe stop_;
  std::vector<std::string> requests_;  // written by the thread until Stop()
  std::thread thread_;
};

// The simulator accepts any TSAPs, so they are caught on the wire instead.
// A peer that closes at once fails the connection: the rack-and-slot road
// tries twice with the same TSAPs, the LOGO! road once.
TEST(E2eConnection, TsapsOnTheWire) {
  const struct {
    const char* title;
    std::vector<std::string> keys;  // profile lines after the S7-300 base
    std::string typeLine;           // the trace's connection-type line; empty: none
    std::vector<std::string> requests;
  } cases[] = {
      {"S7, no connection type: PG", {}, "SPS Connection-Type: PG", {"0100/0102", "0100/0102"}},
      {"S7, OP, rack 1, slot 3",
       {"SPS-ConTyp.: OP", "SPS-Rack...: 1", "SPS-Slot...: 3"},
       "SPS Connection-Type: OP",
       {"0100/0223", "0100/0223"}},
      {"S7, S7 Basic",
       {"SPS-ConTyp.: S7 Basic"},
       "SPS Connection-Type: S7 Basic",
       {"0100/0302", "0100/0302"}},
      {"LOGO! 10.00 / 20.00",
       {"SPS-Type...: LOGO!", "SPS-Local..: 10.00", "SPS-Remote.: 20.00"},
       "",
       {"1000/2000"}},
      {"LOGO! 02.00 / 20.01",
       {"SPS-Type...: LOGO!", "SPS-Local..: 02.00", "SPS-Remote.: 20.01"},
       "",
       {"0200/2001"}},
      // Any separator; "2000" reads "20" + "0", no hex word, so TSAP 0.
      {"LOGO! 0a-ff / 2000",
       {"SPS-Type...: LOGO!", "SPS-Local..: 0a-ff", "SPS-Remote.: 2000"},
       "",
       {"0AFF/0000"}},
  };
  const std::string address = LoopbackAddress(93);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    TsapCatcher catcher(93);
    SensorDir dir(kXmlMarker);
    std::vector<std::string> keys = c.keys;  // later lines replace the base profile's
    keys.push_back("SPS-Profile: Tank.Prf");
    dir.Write("Profiler.Prf", S7Profile(address, keys));
    const ProcessResult run = dir.Run({"Profiler.Prf", "Input,Strt=0,No=2"}, 40);
    ReportSeconds(std::string("peer closing at once, ") + c.title, run.seconds);
    EXPECT_EQ(catcher.Stop(), c.requests);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");

    const std::string record = ErrorRecordText(run.out);
    const std::string step = "Unit Connection: ";
    ASSERT_EQ(record.rfind(step + "SPS ", 0), 0u) << run.out;
    std::vector<std::string> expected = {
        "SNS Brennick Ver 3.2 / 18.01.22", "SNS Params: Tank.Prf Input,Strt=0,No=2",
        "SNS IP=" + address + (c.typeLine.empty() ? ",SPS=LOGO!" : ",SPS=S7-300"),
        "SPS Starting Connection..."};
    if (!c.typeLine.empty())
      expected.insert(expected.end(), {c.typeLine, "SPS Connection failed - Retry"});
    expected.insert(expected.end(), {"SPS Unit Connection --> " + record.substr(step.size()),
                                     "SPS Ending Connection..."});
    EXPECT_EQ(ReadTrace(dir.Trace()).texts, expected);
  }
}

TEST(E2eConnection, EachRunSendsOneReadRequestOfSixItems) {
  SimServer sim(94, {"--inputs", "0C C8", "--db", "5=01 02 03 04 05 06"});
  S7Proxy proxy(95, 94);
  const char* const selectors[] = {"Input,Strt=0,No=2",   "Output,Strt=0,No=32",
                                   "Merker,Strt=0,No=12", "DBase=5,Strt=2,No=4",
                                   "OverView,Group=3",    "Inputs,Strt=0,No=2"};
  size_t seen = 0;
  int userData = 0, connections = 0;
  for (const char* selector : selectors) {
    SCOPED_TRACE(selector);
    SensorDir dir(kXmlMarker);
    dir.Write("Profiler.Prf", S7Profile(proxy.address(), kTankChannels));
    const ProcessResult run = dir.Run({"Profiler.Prf", selector});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.find("<Error>"), std::string::npos) << run.out;

    const std::vector<S7Job> all = proxy.jobs();
    ASSERT_GE(all.size(), seen);
    std::vector<std::string> jobs;
    for (size_t i = seen; i < all.size(); ++i) {
      jobs.push_back(std::to_string(all[i].function) + "/" + std::to_string(all[i].itemCount));
    }
    seen = all.size();
    // PDU negotiation (0xF0), then one read (0x04) of six items.
    EXPECT_EQ(jobs, (std::vector<std::string>{"240/0", "4/6"}));
    EXPECT_EQ(proxy.userDataRequests() - userData, 1);  // the clock
    EXPECT_EQ(proxy.connections() - connections, 1);
    userData = proxy.userDataRequests();
    connections = proxy.connections();
  }
}

}  // namespace
}  // namespace brennick
