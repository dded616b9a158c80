/*
 * Checks sensor-directory recognition and lookup against a FakePlatform whose directories, files
 * and unreadable paths each case fills in afresh. The first two tests call IsSensorDirectory and
 * InstalledDialect on a single directory, under both path styles. The rest run FindSensorDirectory
 * over a RunState holding only platform, workingDir and arguments, and compare the result,
 * sensorDir, profilePath and everything written to stdout. Stdout holds either nothing or one
 * complete error document, whose form follows the dialect taken from the working directory.
 */
#include "run/sensor_directory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_platform.h"
#include "util/failure.h"

namespace brennick {
namespace {

// Where the fake keeps its path file once UseLinuxPaths has switched it to slash paths.
const char kLinuxPathFile[] = "/etc/brennick/Prtg_Path.Txt";

// The error document as the XML dialect writes it: CR LF lines, error code 1 and the message as
// text; the Statistic and Context dialects write only the message and CR LF instead.
std::string XmlError(const std::string& message) {
  return "<Prtg>\r\n\r\n<Error>1</Error>\r\n<Text>" + message + "</Text>\r\n\r\n</Prtg>\r\n";
}

// The message names the Windows path on every platform, so the Linux case without a path file
// expects this same text.
const std::string kError1002 = XmlError("Error 1002: File \"C:\\Prtg_Path.Txt\" not found");
const std::string kError1003 = XmlError("Error 1003: Invalid Path within Prtg_Path.Txt found");
// The message ends with the blank after the dash; the XML text is trimmed.
const std::string kError1004 = XmlError("Error 1004: Invalid Starting-Path -");

// Without drive letters a path-file root counts only when it starts with "/", so "opt/prtg" and
// "C:\PRTG" both give error 1003 here.
void UseLinuxPaths(FakePlatform& fake) {
  fake.style.separator = '/';
  fake.style.driveLetters = false;
  fake.pathFile = kLinuxPathFile;
  fake.currentDirectory = "/srv/sensor";
}

// The marker files created in the directory, and whether it should then be recognised and with
// which dialect.
struct MarkerCase {
  std::vector<std::string> markers;
  bool recognised;
  Dialect dialect;
};

// Markers are tried in the fixed order Xml, Statistic, Context, not the order they were created;
// so Context plus Statistic gives Statistic, and Context plus Xml gives Xml. The lower-case marker
// is expected to be missed, so the fake's file lookup matches case exactly.
TEST(SensorDirectory, MarkerFilesSelectTheDialect) {
  const MarkerCase cases[] = {
      {{}, false, Dialect::kXml},
      {{"Brennick-Xml.Dir"}, true, Dialect::kXml},
      {{"Brennick-Statistic.Dir"}, true, Dialect::kStatistic},
      {{"Brennick-Context.Dir"}, true, Dialect::kContext},
      {{"Brennick-Context.Dir", "Brennick-Statistic.Dir"}, true, Dialect::kStatistic},
      {{"Brennick-Context.Dir", "Brennick-Xml.Dir"}, true, Dialect::kXml},
      {{"brennick-xml.dir"}, false, Dialect::kXml},
  };
  // Each case runs under both path styles, each with its own current directory and separator.
  for (bool linux : {false, true}) {
    for (const MarkerCase& c : cases) {
      FakePlatform fake;
      if (linux) UseLinuxPaths(fake);
      const std::string dir = fake.currentDirectory;
      fake.directories.insert(dir);
      for (const std::string& m : c.markers) fake.files[dir + fake.style.separator + m] = "";
      std::string where = dir + " with " + std::to_string(c.markers.size()) + " marker(s)";
      // With no marker and no standard folder, the directory is not recognised and
      // InstalledDialect falls back to XML.
      EXPECT_EQ(c.recognised, IsSensorDirectory(fake, dir)) << where;
      EXPECT_EQ(c.dialect, InstalledDialect(fake, dir)) << where;
    }
  }
}

// A directory that may or may not exist, plus at most one extra file, and whether the directory
// should count.
struct RecognitionCase {
  bool linux;
  std::string directory;
  bool exists;
  std::string file;  // a file that exists besides, or empty
  bool recognised;
};

// The standard folder counts with any letter case and a trailing separator, but only as the last
// two names and only with the platform's separator: "MyCustom Sensors" fails because the byte
// before the tail must be a separator. "C:\" finds "C:\Brennick-Xml.Dir" because InDirectory adds
// no second backslash.
TEST(SensorDirectory, RecognisesTheStandardFolderOrAMarker) {
  const RecognitionCase cases[] = {
      {false, "C:\\PRTG\\Custom Sensors\\EXEXML", true, "", true},
      {false, "C:\\PRTG\\custom sensors\\ExeXml\\", true, "", true},
      {false, "C:\\PRTG\\Custom Sensors\\EXEXML", false, "", false},
      {false, "C:\\PRTG\\MyCustom Sensors\\EXEXML", true, "", false},
      {false, "C:\\PRTG\\Custom Sensors\\EXEXML\\Sub", true, "", false},
      {false, "C:\\PRTG\\Custom Sensors/EXEXML", true, "", false},
      {false, "C:\\", true, "C:\\Brennick-Xml.Dir", true},
      {false, "C:\\Sensors", true, "C:\\Sensors\\Other.Dir", false},
      // A marker that is a directory, or a marker in a folder that is gone, counts not.
      {false, "C:\\Sensors", true, "", false},
      {false, "C:\\Gone", false, "C:\\Gone\\Brennick-Xml.Dir", false},
      {true, "/opt/prtg/Custom Sensors/ExeXml", true, "", true},
      {true, "/opt/prtg/Custom Sensors/exexml/", true, "", true},
      {true, "/opt/prtg/Custom Sensors\\ExeXml", true, "", false},
      {true, "/", true, "/Brennick-Context.Dir", true},
      {true, "/srv/sensor", true, "/srv/sensor/Brennick-Statistic.Dir", true},
  };
  for (const RecognitionCase& c : cases) {
    FakePlatform fake;
    if (c.linux) UseLinuxPaths(fake);
    if (c.exists) fake.directories.insert(c.directory);
    if (!c.file.empty()) fake.files[c.file] = "";
    // A directory named like a marker, present in every case; "C:\Sensors" with no extra file must
    // still not count, so only files satisfy the marker check.
    fake.directories.insert("C:\\Sensors\\Brennick-Xml.Dir");
    EXPECT_EQ(c.recognised, IsSensorDirectory(fake, c.directory)) << c.directory;
  }
}

// One end-to-end case of FindSensorDirectory, from the path file's content to the expected stdout.
struct FindCase {
  const char* title;
  bool linux;
  const char* pathFile;                  // its content; null: there is none
  std::vector<std::string> directories;  // existing directories
  std::vector<std::string> files;        // existing files besides the path file
  std::vector<std::string> arguments;
  std::string sensorDir;                 // empty: not found
  std::string out;                       // what stdout holds afterwards
};

// The candidates below the root "C:\".
const char kCandidate1[] = "C:\\PRTG Network Monitor\\Custom Sensors\\ExeXml";
const char kCandidate2[] = "C:\\Custom Sensors\\ExeXml";
const char kCandidate3[] = "C:\\Programme\\PRTG Network Monitor\\Custom Sensors\\ExeXml";
const char kCandidate4[] = "C:\\Program Files\\PRTG Network Monitor\\Custom Sensors\\ExeXml";
const char kCandidate5[] = "C:\\Program Files (x86)\\PRTG Network Monitor\\Custom Sensors\\ExeXml";
const char kCandidate6[] = "C:\\Programme (x86)\\PRTG Network Monitor\\Custom Sensors\\ExeXml";

// Joins with a backslash, so only the Windows cases use it.
std::string Profile(const std::string& dir) { return dir + "\\Plc1.Prf"; }

// Traces: the last line of the path file is the root, so "D:\Old" followed by an empty line gives
// an empty root, and that fails the colon check with 1003. An empty file has no lines, so the root
// stays the working directory "C:\Sensors" and candidate 1 is found below it. "C:\Program Files"
// and "x:" get a separator appended before the candidates. A marker inside a candidate does not
// change the dialect, so a missing profile there is still reported as an XML document.
const FindCase kFindCases[] = {
    {"working directory wins over the path file", false, "C:\\",
     {"C:\\Sensors", kCandidate1}, {"C:\\Sensors\\Brennick-Xml.Dir", "C:\\Sensors\\Plc1.Prf",
     Profile(kCandidate1)}, {"Plc1.Prf"}, "C:\\Sensors", ""},
    {"no path file", false, nullptr, {kCandidate1}, {}, {"Plc1.Prf"}, "", kError1002},
    {"candidate 1", false, "C:\\", {kCandidate1}, {Profile(kCandidate1)}, {"Plc1.Prf"}, kCandidate1, ""},
    {"candidate 3", false, "C:\\", {kCandidate3}, {Profile(kCandidate3)}, {"Plc1.Prf"}, kCandidate3, ""},
    {"candidate 5", false, "C:\\", {kCandidate5}, {Profile(kCandidate5)}, {"Plc1.Prf"}, kCandidate5, ""},
    {"candidate 6", false, "C:\\", {kCandidate6}, {Profile(kCandidate6)}, {"Plc1.Prf"}, kCandidate6, ""},
    {"candidate 2 before 4", false, "C:\\", {kCandidate4, kCandidate2},
     {Profile(kCandidate2), Profile(kCandidate4)}, {"Plc1.Prf"}, kCandidate2, ""},
    {"no candidate", false, "C:\\", {"C:\\Custom Sensors"}, {}, {"Plc1.Prf"}, "", kError1004},
    {"last line wins", false, "D:\\Old\r\nE:\\\r\n",
     {"D:\\Old\\Custom Sensors\\ExeXml", "E:\\Custom Sensors\\ExeXml"},
     {"E:\\Custom Sensors\\ExeXml\\Plc1.Prf"}, {"Plc1.Prf"}, "E:\\Custom Sensors\\ExeXml", ""},
    {"last line empty", false, "D:\\Old\r\n\r\n", {"D:\\Old\\Custom Sensors\\ExeXml"}, {},
     {"Plc1.Prf"}, "", kError1003},
    {"empty path file keeps the working directory", false, "",
     {"C:\\Sensors", "C:\\Sensors\\PRTG Network Monitor\\Custom Sensors\\ExeXml"},
     {"C:\\Sensors\\PRTG Network Monitor\\Custom Sensors\\ExeXml\\Plc1.Prf"}, {"Plc1.Prf"},
     "C:\\Sensors\\PRTG Network Monitor\\Custom Sensors\\ExeXml", ""},
    {"root gets its backslash", false, "C:\\Program Files",
     {"C:\\Program Files\\Custom Sensors\\ExeXml"},
     {"C:\\Program Files\\Custom Sensors\\ExeXml\\Plc1.Prf"}, {"Plc1.Prf"},
     "C:\\Program Files\\Custom Sensors\\ExeXml", ""},
    {"root without colon", false, "Program Files\r\n", {"Program Files\\Custom Sensors\\ExeXml"}, {},
     {"Plc1.Prf"}, "", kError1003},
    {"bare drive", false, "x:", {"x:\\Custom Sensors\\ExeXml"}, {"x:\\Custom Sensors\\ExeXml\\Plc1.Prf"},
     {"Plc1.Prf"}, "x:\\Custom Sensors\\ExeXml", ""},
    {"marker below the root does not choose the dialect", false, "C:\\", {kCandidate2},
     {std::string(kCandidate2) + "\\Brennick-Context.Dir"}, {"Plc1.Prf"}, "",
     XmlError("Error 1006: Profile C:\\Custom Sensors\\ExeXml\\Plc1.Prf missing...")},
    {"profile missing, installed dialect", false, nullptr, {"C:\\Sensors"},
     {"C:\\Sensors\\Brennick-Statistic.Dir"}, {"Plc1.Prf"}, "",
     "Error 1006: Profile C:\\Sensors\\Plc1.Prf missing...\r\n"},
    {"no argument", false, nullptr, {"C:\\Sensors"}, {"C:\\Sensors\\Brennick-Xml.Dir"}, {}, "",
     XmlError("Error 1006: Profile C:\\Sensors\\ missing...")},
    {"empty first argument is not skipped", false, nullptr, {"C:\\Sensors"},
     {"C:\\Sensors\\Brennick-Xml.Dir", "C:\\Sensors\\Plc1.Prf"}, {"", "Plc1.Prf"}, "",
     XmlError("Error 1006: Profile C:\\Sensors\\ missing...")},
    {"Linux candidates", true, "/opt/prtg\n", {"/opt/prtg/Custom Sensors/ExeXml"},
     {"/opt/prtg/Custom Sensors/ExeXml/Plc1.Prf"}, {"Plc1.Prf", "Input,No=4"},
     "/opt/prtg/Custom Sensors/ExeXml", ""},
    {"Linux root /", true, "/", {"/PRTG Network Monitor/Custom Sensors/ExeXml"},
     {"/PRTG Network Monitor/Custom Sensors/ExeXml/Plc1.Prf"}, {"Plc1.Prf"},
     "/PRTG Network Monitor/Custom Sensors/ExeXml", ""},
    {"Linux relative root", true, "opt/prtg", {}, {}, {"Plc1.Prf"}, "", kError1003},
    {"Linux drive root", true, "C:\\PRTG", {}, {}, {"Plc1.Prf"}, "", kError1003},
    {"Linux no path file", true, nullptr, {}, {}, {"Plc1.Prf"}, "", kError1002},
    {"Linux no candidate", true, "/opt/prtg", {"/opt/prtg"}, {}, {"Plc1.Prf"}, "", kError1004},
    {"Linux working directory, context dialect", true, nullptr, {"/srv/sensor"},
     {"/srv/sensor/Brennick-Context.Dir"}, {"Nix.Prf"}, "",
     "Error 1006: Profile /srv/sensor/Nix.Prf missing...\r\n"},
};

// Every case starts from a fresh fake and RunState, so no dialect or sensorDir carries over
// between cases.
TEST(FindSensorDirectory, WorkingDirectoryOrPathFileCandidates) {
  for (const FindCase& c : kFindCases) {
    FakePlatform fake;
    if (c.linux) UseLinuxPaths(fake);
    // A null content leaves the path file out entirely, which leads to error 1002 unless the
    // working directory is recognised first.
    if (c.pathFile != nullptr) fake.files[fake.pathFile] = c.pathFile;
    // Read only on the path-file road: a read there would fail the run.
    if (!c.sensorDir.empty() && c.sensorDir == fake.currentDirectory) fake.unreadable.insert(fake.pathFile);
    for (const std::string& d : c.directories) fake.directories.insert(d);
    for (const std::string& f : c.files) fake.files[f] = "";
    RunState state;
    state.platform = &fake;
    state.workingDir = fake.currentDirectory;
    state.arguments = c.arguments;
    bool found = FindSensorDirectory(state);
    // A non-empty expected sensorDir means success; every failure must leave exactly the expected
    // error text on stdout.
    EXPECT_EQ(!c.sensorDir.empty(), found) << c.title;
    EXPECT_EQ(c.out, fake.out) << c.title;
    if (found) {
      EXPECT_EQ(c.sensorDir, state.sensorDir) << c.title;
      // The profile path is the sensor directory, the separator and the first argument; each
      // successful case has at least one argument.
      EXPECT_EQ(c.sensorDir + fake.style.separator + c.arguments[0], state.profilePath) << c.title;
    }
  }
}

// One RunState is used for two calls. The first finds the Context marker in the working directory.
// The second, with the marker gone, must take the path-file road and reset the dialect to XML.
TEST(FindSensorDirectory, WorkingDirectoryKeepsItsDialectPathFileRoadGivesXml) {
  FakePlatform fake;
  fake.directories = {"C:\\Sensors", kCandidate2};
  fake.files = {{"C:\\Sensors\\Brennick-Context.Dir", ""}, {"C:\\Sensors\\Plc1.Prf", ""},
                {fake.pathFile, "C:\\"}, {Profile(kCandidate2), ""}};
  RunState state;
  state.platform = &fake;
  state.workingDir = fake.currentDirectory;
  state.arguments = {"Plc1.Prf"};
  ASSERT_TRUE(FindSensorDirectory(state));
  EXPECT_EQ(Dialect::kContext, state.dialect);

  fake.files.erase("C:\\Sensors\\Brennick-Context.Dir");
  // Set to a third value so the test shows that the probe overwrites the dialect rather than
  // leaving it as it was.
  state.dialect = Dialect::kStatistic;
  ASSERT_TRUE(FindSensorDirectory(state));
  EXPECT_EQ(kCandidate2, state.sensorDir);
  EXPECT_EQ(Dialect::kXml, state.dialect);
}

// The working directory is not a known directory in the fake, so the path file is read; the failed
// read throws before anything reaches stdout.
TEST(FindSensorDirectory, UnreadablePathFileIsUnexpectedFailure) {
  FakePlatform fake;
  fake.files[fake.pathFile] = "C:\\";
  fake.unreadable.insert(fake.pathFile);
  RunState state;
  state.platform = &fake;
  state.workingDir = fake.currentDirectory;
  EXPECT_THROW(FindSensorDirectory(state), UnexpectedFailure);
  EXPECT_EQ("", fake.out);
}

}  // namespace
}  // namespace brennick
