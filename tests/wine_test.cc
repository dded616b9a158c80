// The Windows executable under wine: drive-letter paths, the path file on
// drive C:, CR LF output, Windows file sharing of the trace file, and the
// same documents as the Linux build against the simulator on loopback.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fault_peer.h"
#include "loopback.h"
#include "process.h"
#include "sensor_dir.h"
#include "sim.h"

namespace brennick {
namespace {

namespace fs = std::filesystem;

#ifdef BRENNICK_WIN_EXE
const char kWinExe[] = BRENNICK_WIN_EXE;
const char kWine[] = BRENNICK_WINE;
const char kWineServer[] = BRENNICK_WINESERVER;
const char kPrefix[] = BRENNICK_WINE_PREFIX;
#else
const char kWinExe[] = "";
const char kWine[] = "";
const char kWineServer[] = "";
const char kPrefix[] = "";
#endif

// Worked example: two input bytes 0C C8 of a tank farm.
const char kTankProfileTail[] =
    "SPS-Rack...: 0\r\n"
    "SPS-Slot...: 2\r\n"
    "SPS-Type...: S7-300\r\n"
    "SPS-Profile: Tank.Prf\r\n"
    "Description: Tank farm\r\n"
    "* EB0: Pressure;bar\r\n"
    "* EB1: Level\r\n";
const char kTankInputs[] = "0C C8";
const char kTankSelector[] = "Input,Strt=0,No=2";

const char kTankXml[] =
    "\r\n<Prtg>\r\n"
    "\r\n<Result><Channel>EB0: Pressure</Channel>\r\n<Unit>Custom</Unit>\r\n"
    "<CustomUnit>bar</CustomUnit>\r\n<Value>12</Value></Result>\r\n"
    "\r\n<Result><Channel>EB1: Level</Channel>\r\n<Unit>Custom</Unit>\r\n"
    "<CustomUnit>Int</CustomUnit>\r\n<Value>200</Value></Result>\r\n"
    "\r\n<Text>(SPS) Tank farm: Byte-Values for Input</Text>\r\n"
    "\r\n</Prtg>\r\n\r\n";
const char kTankStatistic[] =
    "Message.EB0: Pressure: EB0: Pressure (bar)\r\n"
    "Statistic.EB0: Pressure: 12\r\n\r\n"
    "Message.EB1: Level: EB1: Level (Int)\r\n"
    "Statistic.EB1: Level: 200\r\n\r\n"
    "# (SPS) Tank farm: Byte-Values for Input\r\n\r\n";
const char kTankContext[] =
    "ConText.EB0__Pressure 12, <EB0: Pressure (bar)>\r\n"
    "ConText.EB1__Level 200, <EB1: Level (Int)>\r\n"
    "# (SPS) Tank farm: Byte-Values for Input\r\n\r\n";

const char kTraceFailed[] = "* Trace-File failed...\r\n";

std::string TankProfile(const std::string& address) {
  return "IP-Addr....: " + address + "\r\n" + kTankProfileTail;
}

std::string StartupErrorXml(const std::string& text) {
  return "<Prtg>\r\n\r\n<Error>1</Error>\r\n<Text>" + text + "</Text>\r\n\r\n</Prtg>\r\n";
}

// An exclusive lock on a file, shared by all test processes of the suite.
class FileLock {
 public:
  explicit FileLock(const std::string& path)
      : fd_(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    if (fd_.get() < 0 || flock(fd_.get(), LOCK_EX) != 0) {
      throw std::runtime_error("cannot lock " + path);
    }
  }

 private:
  UniqueFd fd_;  // closing it releases the lock
};

std::vector<std::pair<std::string, std::string>> WineEnvironment() {
  // No debug chatter on stderr; no Mono or Gecko installer prompts. The
  // locale fixes wine's ANSI code page (1252) and its UTF-8 view of Unix
  // file names, whatever the machine's locale is.
  return {{"WINEPREFIX", kPrefix},
          {"WINEDEBUG", "-all"},
          {"WINEDLLOVERRIDES", "mscoree,mshtml="},
          {"LC_ALL", "C.UTF-8"}};
}

// Runs a wine command with no standard stream of ours and waits for it. Wine
// leaves its server and service processes behind; they must not hold a pipe
// that a test reads to its end.
int RunDetached(const std::string& program, const std::vector<std::string>& arguments) {
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    const int devNull = open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd) dup2(devNull, fd);
    for (const auto& variable : WineEnvironment()) {
      setenv(variable.first.c_str(), variable.second.c_str(), 1);
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The suite's own prefix. wineboot takes seconds, so the first test process
// initialises it and the others, run in parallel by ctest, wait on the lock.
// Each test process then makes sure that the wine server and its services
// run, detached, and stay a minute past the last run: a run that had to
// start them would wait for them to let go of its output pipes.
const std::string& Prefix() {
  static const std::string prefix = [] {
    unsetenv("DISPLAY");  // a sensor run opens no window; wine must not try either
    FileLock lock(std::string(kPrefix) + ".lock");
    const std::string ready = std::string(kPrefix) + "/brennick-ready";
    if (!fs::exists(ready)) {
      if (RunDetached(kWine, {"wineboot", "-i"}) != 0 ||
          !fs::is_directory(std::string(kPrefix) + "/drive_c")) {
        throw std::runtime_error("wineboot -i failed for " + std::string(kPrefix));
      }
      std::ofstream(ready) << "initialised\n";
    }
    RunDetached(kWineServer, {"-p60"});  // fails harmlessly when one runs already
    RunDetached(kWine, {"cmd", "/c", "exit"});
    return std::string(kPrefix);
  }();
  return prefix;
}

// A fresh directory on drive C: of the prefix, removed with its content.
// Relative names are written the Windows way, with backslashes.
class DriveCDir {
 public:
  DriveCDir() {
    const std::string base = Prefix() + "/drive_c/brennick-tests";
    fs::create_directories(base);
    std::string pattern = base + "/XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr) throw std::runtime_error("mkdtemp " + pattern);
    unix_ = pattern;
    windows_ = "C:\\brennick-tests\\" + fs::path(pattern).filename().string();
  }
  ~DriveCDir() {
    std::error_code ignored;
    fs::remove_all(unix_, ignored);
  }
  DriveCDir(const DriveCDir&) = delete;
  DriveCDir& operator=(const DriveCDir&) = delete;

  std::string Windows(const std::string& relative = "") const {
    return relative.empty() ? windows_ : windows_ + "\\" + relative;
  }
  std::string Unix(const std::string& relative = "") const {
    std::string path = relative;
    for (char& c : path) {
      if (c == '\\') c = '/';
    }
    return path.empty() ? unix_ : unix_ + "/" + path;
  }
  std::string MakeDir(const std::string& relative) const {
    fs::create_directories(Unix(relative));
    return Unix(relative);
  }
  void Write(const std::string& relative, const std::string& bytes) const {
    fs::create_directories(fs::path(Unix(relative)).parent_path());
    std::ofstream(Unix(relative), std::ios::binary) << bytes;
  }

 private:
  std::string unix_;
  std::string windows_;
};

// C:\Prtg_Path.Txt is one file for the whole prefix: the tests that depend on
// it take turns. It holds `bytes`, or is absent, until the object goes.
class PathFile {
 public:
  explicit PathFile(const std::optional<std::string>& bytes)
      : lock_(Prefix() + "/path-file.lock"), path_(Prefix() + "/drive_c/Prtg_Path.Txt") {
    std::error_code ignored;
    fs::remove(path_, ignored);
    if (bytes) std::ofstream(path_, std::ios::binary) << *bytes;
  }
  ~PathFile() {
    std::error_code ignored;
    fs::remove(path_, ignored);
  }
  PathFile(const PathFile&) = delete;
  PathFile& operator=(const PathFile&) = delete;

 private:
  FileLock lock_;
  std::string path_;
};

// Runs brennick.exe with `workingDir` (a Unix path) as its current directory.
ProcessResult RunWindows(const std::string& workingDir, const std::vector<std::string>& arguments,
                         int timeoutSeconds = 60) {
  Prefix();
  std::vector<std::string> wineArguments{kWinExe};
  wineArguments.insert(wineArguments.end(), arguments.begin(), arguments.end());
  ProcessOptions options;
  options.workingDir = workingDir;
  options.env = WineEnvironment();
  options.timeoutSeconds = timeoutSeconds;
  return RunProcess(kWine, wineArguments, options);
}

// The texts of a trace file; every line must carry an "hh:mm:ss " stamp.
std::vector<std::string> TraceTexts(const std::string& bytes) {
  TraceFile trace = ReadTrace(bytes);
  for (const std::string& line : trace.malformed) ADD_FAILURE() << "no time stamp: " << line;
  return trace.texts;
}

// Whether `text` has the form of `pattern`, in which '9' stands for any digit.
bool HasForm(const std::string& text, const std::string& pattern) {
  if (text.size() != pattern.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (pattern[i] == '9' ? !digit : text[i] != pattern[i]) return false;
  }
  return true;
}

class WineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (kWinExe[0] == '\0') {
      GTEST_SKIP() << "configure with -DBRENNICK_WIN_EXE=<brennick.exe> to run under wine";
    }
  }
};

TEST_F(WineTest, WorkedExampleInEveryDialect) {
  SimServer sim(200, {"--inputs", kTankInputs});
  struct Case {
    const char* directory;  // the working directory, recognised as sensor directory
    const char* marker;     // marker file that selects the dialect, if any
    const char* expected;
  };
  const Case cases[] = {
      {"Custom Sensors\\EXEXML", nullptr, kTankXml},
      {"PRTG\\custom sensors\\ExeXml", nullptr, kTankXml},
      {"Statistic", "Brennick-Statistic.Dir", kTankStatistic},
      {"Context", "Brennick-Context.Dir", kTankContext},
  };
  DriveCDir root;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory);
    root.Write(std::string(c.directory) + "\\Tank.Prf", TankProfile(sim.address()));
    if (c.marker != nullptr) root.Write(std::string(c.directory) + "\\" + c.marker, "");
    ProcessResult run = RunWindows(root.Unix(c.directory), {"Tank.Prf", kTankSelector});
    EXPECT_EQ(run.out, c.expected);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_GE(run.seconds, 2.0) << "the closing pause is missing";
    EXPECT_FALSE(fs::exists(root.Unix(std::string(c.directory) + "\\Profiler.Trc")));
  }
}

TEST_F(WineTest, ProfilerRunWritesTimeStampedTrace) {
  SimServer sim(201, {"--inputs", kTankInputs});
  DriveCDir root;
  const std::string dir = "Custom Sensors\\EXEXML";
  root.Write(dir + "\\Profiler.Prf", TankProfile(sim.address()));
  root.Write(dir + "\\Profiler.Trc", "left by an earlier run\r\n");

  ProcessResult run = RunWindows(root.Unix(dir), {"Profiler.Prf", kTankSelector});
  EXPECT_EQ(run.out, kTankXml);
  EXPECT_EQ(run.status, 0);

  const std::string address = sim.address();
  const std::vector<std::string> expected = WithTankReadTrace({
      "SNS Brennick Ver 3.2 / 18.01.22",
      "SNS Params: Tank.Prf Input,Strt=0,No=2",
      "SNS IP=" + address + ",SPS=S7-300",
      "SPS Starting Connection...",
      "SPS Connection-Type: PG",
      "SPS Unit Connection: OK",
      "SPS Connected: " + address + " Rack=0, Slot=2",
      "PDU Requested = 480",
      "PDU Negotiated = *",
      "PDU Date/Time: *",
  });
  std::vector<std::string> texts = TraceTexts(ReadFileBytes(root.Unix(dir + "\\Profiler.Trc")));
  ASSERT_EQ(texts.size(), expected.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    const std::string& want = expected[i];
    if (want.back() == '*') {
      EXPECT_EQ(texts[i].substr(0, want.size() - 1), want.substr(0, want.size() - 1));
    } else {
      EXPECT_EQ(texts[i], want) << "trace line " << i + 1;
    }
  }
  EXPECT_TRUE(HasForm(texts[8], "PDU Negotiated = 999")) << texts[8];
  EXPECT_TRUE(HasForm(texts[9], "PDU Date/Time: 99.99.99 99:99")) << texts[9];
}

// Both builds, one after the other in the same sensor directory, give the
// same document and the same trace texts for a PLC that cannot be reached.
TEST_F(WineTest, UnreachablePlcMatchesLinuxBuild) {
  DriveCDir root;
  const std::string dir = "Custom Sensors\\EXEXML";
  root.Write(dir + "\\Profiler.Prf", TankProfile(LoopbackAddress(202)));

  ProcessResult windows = RunWindows(root.Unix(dir), {"Profiler.Prf", kTankSelector});
  const std::string windowsTrace = ReadFileBytes(root.Unix(dir + "\\Profiler.Trc"));
  ProcessOptions linuxOptions;
  linuxOptions.workingDir = root.Unix(dir);
  ProcessResult native = RunProcess(BRENNICK_EXE, {"Profiler.Prf", kTankSelector}, linuxOptions);
  const std::string nativeTrace = ReadFileBytes(root.Unix(dir + "\\Profiler.Trc"));

  EXPECT_EQ(windows.status, 0);
  EXPECT_GE(windows.seconds, 2.0) << "no pause before the retry";
  EXPECT_EQ(ErrorRecordText(windows.out).rfind("Unit Connection: SPS ", 0), 0u) << windows.out;
  EXPECT_EQ(windows.out, native.out);

  std::vector<std::string> texts = TraceTexts(windowsTrace);
  ASSERT_EQ(texts.size(), 8u) << windowsTrace;
  EXPECT_EQ(texts[4], "SPS Connection-Type: PG");
  EXPECT_EQ(texts[5], "SPS Connection failed - Retry");
  EXPECT_EQ(texts[6].rfind("SPS Unit Connection --> SPS ", 0), 0u) << texts[6];
  EXPECT_EQ(texts[7], "SPS Ending Connection...");
  EXPECT_EQ(texts, TraceTexts(nativeTrace));
}

// Errors 1002 to 1006 on the path-file road, with the path file on drive C:.
TEST_F(WineTest, StartupErrorsThroughPathFile) {
  DriveCDir root;
  root.MakeDir("Plain");
  root.MakeDir("Install\\Elsewhere");
  root.MakeDir("Install\\Program Files (x86)\\PRTG Network Monitor\\Custom Sensors\\ExeXml");
  const std::string install = root.Windows("Install");
  const std::string found =
      install + "\\Program Files (x86)\\PRTG Network Monitor\\Custom Sensors\\ExeXml";
  struct Case {
    const char* name;
    std::optional<std::string> pathFile;
    std::string expected;
  };
  const Case cases[] = {
      {"path file absent", std::nullopt,
       StartupErrorXml("Error 1002: File \"C:\\Prtg_Path.Txt\" not found")},
      {"root without colon", std::string("Program Files\r\n"),
       StartupErrorXml("Error 1003: Invalid Path within Prtg_Path.Txt found")},
      {"last line empty", install + "\r\n\r\n",
       StartupErrorXml("Error 1003: Invalid Path within Prtg_Path.Txt found")},
      {"no candidate below the root", install + "\\Elsewhere\r\n",
       StartupErrorXml("Error 1004: Invalid Starting-Path -")},
      {"CR LF lines, last one wins", "D:\\Old\r\n" + install + "\r\n",
       StartupErrorXml("Error 1006: Profile " + found + "\\Plc1.Prf missing...")},
      {"LF line without end, backslash given", "D:\\Old\n" + install + "\\",
       StartupErrorXml("Error 1006: Profile " + found + "\\Plc1.Prf missing...")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PathFile pathFile(c.pathFile);
    ProcessResult run = RunWindows(root.Unix("Plain"), {"Plc1.Prf", "Input,No=4"});
    EXPECT_EQ(run.out, c.expected);
    EXPECT_EQ(run.status, 0);
    EXPECT_LT(run.seconds, 30.0);
  }
}

// The first of the six candidates below the root that exists wins; error 1006
// names the directory that was taken.
TEST_F(WineTest, CandidateDirectoriesInOrder) {
  const char* const candidates[] = {
      "PRTG Network Monitor\\Custom Sensors\\ExeXml",
      "Custom Sensors\\ExeXml",
      "Programme\\PRTG Network Monitor\\Custom Sensors\\ExeXml",
      "Program Files\\PRTG Network Monitor\\Custom Sensors\\ExeXml",
      "Program Files (x86)\\PRTG Network Monitor\\Custom Sensors\\ExeXml",
      "Programme (x86)\\PRTG Network Monitor\\Custom Sensors\\ExeXml",
  };
  DriveCDir root;
  root.MakeDir("Plain");
  // Created from the last to the first: each run must prefer the newest.
  for (int i = 5; i >= 0; --i) {
    SCOPED_TRACE(candidates[i]);
    root.MakeDir(std::string("Root\\") + candidates[i]);
    PathFile pathFile(root.Windows("Root") + "\r\n");
    ProcessResult run = RunWindows(root.Unix("Plain"), {"Plc1.Prf", "Input,No=4"});
    EXPECT_EQ(run.out, StartupErrorXml("Error 1006: Profile " + root.Windows("Root") + "\\" +
                                       candidates[i] + "\\Plc1.Prf missing..."));
  }
}

// A recognised working directory wins over the path file and keeps the
// dialect of its marker; the first argument comes as Windows splits it.
TEST_F(WineTest, WorkingDirectoryRoad) {
  DriveCDir root;
  root.MakeDir("Root\\Custom Sensors\\ExeXml");
  PathFile pathFile(root.Windows("Root") + "\r\n");
  struct Case {
    const char* directory;
    const char* marker;
    const char* argument;
    std::string expected;
  };
  const std::string sensors = "Program Files (x86)\\PRTG Network Monitor\\Custom Sensors\\EXEXML";
  const Case cases[] = {
      {sensors.c_str(), nullptr, "Tank Farm.Prf",
       StartupErrorXml("Error 1006: Profile " + root.Windows(sensors) + "\\Tank Farm.Prf missing...")},
      {"Own Folder", "Brennick-Xml.Dir", "Plc1.Prf",
       StartupErrorXml("Error 1006: Profile " + root.Windows("Own Folder") + "\\Plc1.Prf missing...")},
      // Outside the XML dialect the message stands alone, its blanks kept.
      {"Stat", "Brennick-Statistic.Dir", "Plc1.Prf",
       "Error 1006: Profile " + root.Windows("Stat") + "\\Plc1.Prf missing...\r\n"},
      {"Ctx", "Brennick-Context.Dir", "",
       "Error 1006: Profile " + root.Windows("Ctx") + "\\ missing...\r\n"},
      // No wildcard expansion of arguments, although a profile would match.
      {"Glob", "Brennick-Xml.Dir", "*.Prf",
       StartupErrorXml("Error 1006: Profile " + root.Windows("Glob") + "\\*.Prf missing...")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory);
    root.Write(std::string(c.directory) + "\\Other.Prf", "");
    if (c.marker != nullptr) root.Write(std::string(c.directory) + "\\" + c.marker, "");
    ProcessResult run = RunWindows(root.Unix(c.directory), {c.argument, "Input,No=4"});
    EXPECT_EQ(run.out, c.expected);
    EXPECT_EQ(run.status, 0);
  }
}

// The whole road of a real installation: path file, candidate 5 below
// "Program Files (x86)".
TEST_F(WineTest, RunThroughPathFileWithBlanks) {
  SimServer sim(204, {"--inputs", kTankInputs});
  DriveCDir root;
  root.MakeDir("Plain");
  const std::string sensors =
      "Install\\Program Files (x86)\\PRTG Network Monitor\\Custom Sensors\\ExeXml";
  root.Write(sensors + "\\Tank.Prf", TankProfile(sim.address()));
  PathFile pathFile(root.Windows("Install") + "\r\n");
  ProcessResult run = RunWindows(root.Unix("Plain"), {"Tank.Prf", kTankSelector});
  EXPECT_EQ(run.out, kTankXml);
  EXPECT_EQ(run.status, 0);
}

// Texts are ANSI bytes end to end: code page 1252 bytes of the profile reach
// standard output unchanged, and a directory name comes as its ANSI bytes.
TEST_F(WineTest, AnsiBytesPassUnchanged) {
  SimServer sim(206, {"--inputs", kTankInputs});
  DriveCDir root;
  const std::string unixDir = "Anlage S\xC3\xBC" "d\\Custom Sensors\\EXEXML";  // UTF-8 on Linux
  const std::string windowsDir = "Anlage S\xFC" "d\\Custom Sensors\\EXEXML";     // code page 1252
  root.Write(unixDir + "\\Tank.Prf",
             "IP-Addr....: " + sim.address() +
                 "\r\nSPS-Rack...: 0\r\nSPS-Slot...: 2\r\n"
                 "Description: Anlage S\xFC" "d\r\n* EB0: F\xFCllstand;m\xB3\r\n");
  ProcessResult run = RunWindows(root.Unix(unixDir), {"Tank.Prf", "Input,Strt=0,No=1"});
  EXPECT_EQ(run.out,
            "\r\n<Prtg>\r\n"
            "\r\n<Result><Channel>EB0: F\xFCllstand</Channel>\r\n<Unit>Custom</Unit>\r\n"
            "<CustomUnit>m\xB3</CustomUnit>\r\n<Value>12</Value></Result>\r\n"
            "\r\n<Text>(SPS) Anlage S\xFC" "d: Byte-Values for Input</Text>\r\n"
            "\r\n</Prtg>\r\n\r\n");
  ProcessResult missing = RunWindows(root.Unix(unixDir), {"Pumpen.Prf", "Input,No=1"});
  EXPECT_EQ(missing.out, StartupErrorXml("Error 1006: Profile " + root.Windows(windowsDir) +
                                         "\\Pumpen.Prf missing..."));
}

TEST_F(WineTest, TraceFileThatCannotBeCreated) {
  DriveCDir root;
  const std::string dir = "Custom Sensors\\EXEXML";
  root.Write(dir + "\\Profiler.Prf", TankProfile(LoopbackAddress(205)));
  root.MakeDir(dir + "\\Profiler.Trc");  // a directory of that name
  ProcessResult run = RunWindows(root.Unix(dir), {"Profiler.Prf", kTankSelector});
  EXPECT_EQ(run.out, kTraceFailed);
  EXPECT_EQ(run.status, 0);
  EXPECT_GE(run.seconds, 1.0);
}

// While one profiler run holds the trace file open for writing (its PLC does
// not answer), others may read the file, but a second run cannot write it.
TEST_F(WineTest, TraceFileHeldByAnotherRun) {
  FaultPeer silentPlc(203, FaultMode::kSilent);
  DriveCDir root;
  const std::string dir = "Custom Sensors\\EXEXML";
  root.Write(dir + "\\Profiler.Prf", TankProfile(silentPlc.address()));
  const std::string trace = root.Unix(dir + "\\Profiler.Trc");

  std::atomic<bool> firstDone{false};
  ProcessResult first;
  std::thread firstRun([&] {
    first = RunWindows(root.Unix(dir), {"Profiler.Prf", kTankSelector});
    firstDone = true;
  });
  // The first run waits at least for the library's connect time-outs once
  // it has traced the connection type.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (ReadFileBytes(trace).find("SPS Connection-Type: PG") == std::string::npos &&
         !firstDone && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }

  // cmd's copy opens its source for reading and lets others write it.
  ProcessOptions options;
  options.env = WineEnvironment();
  ProcessResult reader = RunProcess(
      kWine, {"cmd", "/c", "copy", root.Windows(dir + "\\Profiler.Trc"), root.Windows("Copy.Trc")},
      options);
  ProcessResult second = RunWindows(root.Unix(dir), {"Profiler.Prf", kTankSelector});
  const bool overlapped = !firstDone;
  firstRun.join();

  ASSERT_TRUE(overlapped) << "the first run ended before the others were done";
  EXPECT_NE(ReadFileBytes(root.Unix("Copy.Trc")).find("SPS Connection-Type: PG"), std::string::npos)
      << "reading while the run writes failed: " << reader.out << reader.err;
  EXPECT_EQ(second.out, kTraceFailed);
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(first.status, 0);
  EXPECT_NE(first.out.find("<Text>Unit Connection: SPS "), std::string::npos) << first.out;
  EXPECT_EQ(TraceTexts(ReadFileBytes(trace)).back(), "SPS Ending Connection...");
}

}  // namespace
}  // namespace brennick
