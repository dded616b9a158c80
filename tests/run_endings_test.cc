// The endings of a run that need no PLC, through the real executable.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "process.h"

namespace brennick {
namespace {

// A valid profile; no run below gets as far as connecting.
const char kProfile[] = "IP-Addr....: 127.0.0.1\r\nSPS-Rack...: 0\r\nSPS-Slot...: 2\r\n";
const char kNoAddress[] = "SPS-Rack...: 0\r\nSPS-Slot...: 2\r\n";

// Error documents end at once; the closing pause alone would take 2 s.
const double kNoPause = 1.8;

std::string XmlError(const std::string& message) {
  return "<Prtg>\r\n\r\n<Error>1</Error>\r\n<Text>" + message + "</Text>\r\n\r\n</Prtg>\r\n";
}

std::string Replaced(std::string text, const std::string& root) {
  const std::string mark = "{root}";
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
    text.replace(at, mark.size(), root);
    at += root.size();
  }
  return text;
}

struct EndingCase {
  const char* title;
  // Files below the temporary root; "{root}" in a content stands for the root.
  std::vector<std::pair<std::string, std::string>> files;
  const char* pathFile;  // content of the path file; null: there is none
  std::vector<std::string> arguments;
  std::string out;  // "{root}" stands for the root
  int status;
  std::string err;  // part of stderr; empty: stderr stays empty
};

// Every run starts in {root}/work; a marker there makes it the sensor directory.
const EndingCase kCases[] = {
    {"1002 path file absent", {}, nullptr, {"Plc1.Prf", "Input,No=1"},
     XmlError("Error 1002: File \"C:\\Prtg_Path.Txt\" not found"), 0, ""},
    {"1003 relative root", {}, "D:\\Old\r\nopt/prtg\r\n", {"Plc1.Prf", "Input,No=1"},
     XmlError("Error 1003: Invalid Path within Prtg_Path.Txt found"), 0, ""},
    {"1003 empty last line", {}, "{root}\r\n\r\n", {"Plc1.Prf", "Input,No=1"},
     XmlError("Error 1003: Invalid Path within Prtg_Path.Txt found"), 0, ""},
    {"1004 no candidate", {{"Custom Sensors/Plc1.Prf", kProfile}}, "{root}",
     {"Plc1.Prf", "Input,No=1"}, XmlError("Error 1004: Invalid Starting-Path -"), 0, ""},
    {"1006 below the root, XML", {{"Custom Sensors/ExeXml/Brennick-Statistic.Dir", ""}}, "{root}/",
     {"Plc1.Prf", "Input,No=1"},
     XmlError("Error 1006: Profile {root}/Custom Sensors/ExeXml/Plc1.Prf missing..."), 0, ""},
    {"1006 working directory, statistic", {{"work/Brennick-Statistic.Dir", ""}}, nullptr,
     {"Plc1.Prf", "Input,No=1"}, "Error 1006: Profile {root}/work/Plc1.Prf missing...\r\n", 0, ""},
    {"1006 without arguments, context", {{"work/Brennick-Context.Dir", ""}}, nullptr, {},
     "Error 1006: Profile {root}/work/ missing...\r\n", 0, ""},
    {"1007 XML", {{"work/Brennick-Xml.Dir", ""}, {"work/Plc1.Prf", kNoAddress}}, nullptr,
     {"Plc1.Prf", "Input,No=1"}, XmlError("Error 1007: Profile Parameters invalid..."), 0, ""},
    {"1007 context", {{"work/Brennick-Context.Dir", ""}, {"work/Plc1.Prf", ""}}, nullptr,
     {"Plc1.Prf", "Input,No=1"}, "Error 1007: Profile Parameters invalid...\r\n", 0, ""},
    {"empty start value", {{"work/Brennick-Xml.Dir", ""}, {"work/Plc1.Prf", kProfile}}, nullptr,
     {"Plc1.Prf", ",Strt=,No=4"}, "", 1, "\"\""},
    {"start value last", {{"work/Brennick-Xml.Dir", ""}, {"work/Plc1.Prf", kProfile}}, nullptr,
     {"Plc1.Prf", "Input,No=8,Strt=0"}, "", 1, "\"0 \""},
    {"group value to the end", {{"work/Brennick-Xml.Dir", ""}, {"work/Plc1.Prf", kProfile}}, nullptr,
     {"Plc1.Prf", "OverView,Group=3,No=2"}, "", 1, "\"3,No=2\""},
    {"block number to the end of the line",
     {{"work/Brennick-Xml.Dir", ""}, {"work/Plc1.Prf", kProfile}}, nullptr,
     {"Plc1.Prf", "DBase=5", "Profiler.Prf"}, "", 1, "\"5 Profiler.Prf\""},
    {"malformed admitted channel line",
     {{"work/Brennick-Statistic.Dir", ""}, {"work/Plc1.Prf", std::string(kProfile) + "* EBx: y\r\n"}},
     nullptr, {"Plc1.Prf", "Input,Strt=0,No=1"}, "", 1, "\"x\""},
    {"malformed rack", {{"work/Brennick-Xml.Dir", ""}, {"work/Plc1.Prf", "IP-Addr....: 1\r\n"
                                                                         "SPS-Rack...: 0 \r\n"
                                                                         "SPS-Slot...: 2\r\n"}},
     nullptr, {"Plc1.Prf", "Input,Strt=0,No=1"}, "", 1, "\"0 \""},
};

TEST(RunEndings, EndingsWithoutPlc) {
  for (const EndingCase& c : kCases) {
    TempDir temp;
    const std::string root = temp.path();
    temp.MakeDir("work");
    for (const auto& file : c.files) temp.Write(file.first, Replaced(file.second, root));
    const std::string pathFile = root + "/Prtg_Path.Txt";
    if (c.pathFile != nullptr) temp.Write("Prtg_Path.Txt", Replaced(c.pathFile, root));
    ProcessOptions options;
    options.workingDir = root + "/work";
    options.env = {{"BRENNICK_PATH_FILE", pathFile}};
    ProcessResult result = RunProcess(BRENNICK_EXE, c.arguments, options);

    EXPECT_EQ(Replaced(c.out, root), result.out) << c.title;
    EXPECT_EQ(c.status, result.status) << c.title;
    if (c.err.empty()) {
      EXPECT_EQ("", result.err) << c.title;
    } else {
      EXPECT_NE(std::string::npos, result.err.find(c.err)) << c.title << ": " << result.err;
    }
    EXPECT_LT(result.seconds, kNoPause) << c.title;
    EXPECT_FALSE(std::filesystem::exists(root + "/work/Profiler.Trc")) << c.title;
  }
}

// Runs in {root}/work, which holds `profile` as Profiler.Prf, in profiler mode.
ProcessResult RunProfiler(const TempDir& temp, const std::string& profile) {
  temp.Write("work/Brennick-Xml.Dir", "");
  temp.Write("work/Profiler.Prf", profile);
  ProcessOptions options;
  options.workingDir = temp.path() + "/work";
  options.env = {{"BRENNICK_PATH_FILE", temp.path() + "/Prtg_Path.Txt"}};
  return RunProcess(BRENNICK_EXE, {"Profiler.Prf", "Input,Strt=0,No=1"}, options);
}

TEST(RunEndings, TraceFileThatCannotBeCreated) {
  TempDir temp;
  // Root may write anywhere; a directory in the way stops the file all the same.
  temp.MakeDir("work/Profiler.Trc");
  ProcessResult result = RunProfiler(temp, kProfile);
  EXPECT_EQ("* Trace-File failed...\r\n", result.out);
  EXPECT_EQ(0, result.status);
  EXPECT_EQ("", result.err);
  EXPECT_GE(result.seconds, 0.95);
  EXPECT_LT(result.seconds, 1.0 + kNoPause);
}

TEST(RunEndings, Error1007InProfilerModeLeavesEmptyTrace) {
  TempDir temp;
  ProcessResult result = RunProfiler(temp, kNoAddress);
  EXPECT_EQ(XmlError("Error 1007: Profile Parameters invalid..."), result.out);
  EXPECT_EQ(0, result.status);
  EXPECT_EQ("", result.err);
  EXPECT_LT(result.seconds, kNoPause);
  const std::string trace = temp.path() + "/work/Profiler.Trc";
  ASSERT_TRUE(std::filesystem::is_regular_file(trace));
  EXPECT_EQ("", ReadFileBytes(trace));
}


// A document that cannot be written is never a silent loss: the run fails
// with status 1 and says so on stderr.
TEST(RunEndings, FailedWriteToStandardOutput) {
  TempDir temp;
  temp.Write("work/Brennick-Xml.Dir", "");
  ProcessOptions options;
  options.workingDir = temp.path() + "/work";
  options.env = {{"BRENNICK_PATH_FILE", temp.path() + "/Prtg_Path.Txt"}};
  // Error 1006 is the first thing the run writes.
  ProcessResult result = RunProcess(
      "/bin/sh", {"-c", "exec \"$0\" \"$@\" >/dev/full", BRENNICK_EXE, "Plc1.Prf", "Input,No=1"},
      options);
  EXPECT_EQ(1, result.status);
  EXPECT_NE(std::string::npos, result.err.find("standard output")) << result.err;
  EXPECT_LT(result.seconds, kNoPause);
}

}  // namespace
}  // namespace brennick
