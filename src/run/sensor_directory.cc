#include "run/sensor_directory.h"

#include <string>
#include <vector>

#include "output/dialects.h"
#include "util/failure.h"
#include "util/text.h"
#include "util/text_lines.h"

namespace brennick {

namespace {

// The host's own folder for EXE/XML sensors, below its installation root.
const char kStandardFolder[] = "Custom Sensors";
const char kStandardSubfolder[] = "EXEXML";

// Marker files by which a user's own folder selects the output dialect; the
// first one present wins.
struct Marker {
  const char* name;
  Dialect dialect;
};
const Marker kMarkers[] = {
    {"Brennick-Xml.Dir", Dialect::kXml},
    {"Brennick-Statistic.Dir", Dialect::kStatistic},
    {"Brennick-Context.Dir", Dialect::kContext},
};

// Below the installation root, in the order they are tried; "\" stands for
// the platform's separator.
const char* const kCandidates[] = {
    "PRTG Network Monitor\\Custom Sensors\\ExeXml",
    "Custom Sensors\\ExeXml",
    "Programme\\PRTG Network Monitor\\Custom Sensors\\ExeXml",
    "Program Files\\PRTG Network Monitor\\Custom Sensors\\ExeXml",
    "Program Files (x86)\\PRTG Network Monitor\\Custom Sensors\\ExeXml",
    "Programme (x86)\\PRTG Network Monitor\\Custom Sensors\\ExeXml",
};

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string WithSeparator(const std::string& text, char separator) {
  std::string result = text;
  for (char& c : result) {
    if (c == '\\') c = separator;
  }
  return result;
}

// `name` inside `directory`, without doubling a trailing separator.
std::string InDirectory(const std::string& directory, const std::string& name, char separator) {
  if (!directory.empty() && directory.back() == separator) return directory + name;
  return directory + separator + name;
}

// Whether the directory's last two names are "Custom Sensors" and "EXEXML",
// letter case ignored.
bool IsStandardFolder(const std::string& directory, char separator) {
  std::string path = UpperAscii(directory);
  if (!path.empty() && path.back() == separator) path.pop_back();
  const std::string tail = UpperAscii(kStandardFolder) + separator + kStandardSubfolder;
  if (!EndsWith(path, tail)) return false;
  return path.size() == tail.size() || path[path.size() - tail.size() - 1] == separator;
}

// The path file's last line; the working directory when the file has none.
std::string InstallationRoot(RunState& state, const std::string& pathFile) {
  std::string bytes;
  if (!state.platform->ReadFile(pathFile, &bytes)) {
    RaiseUnexpected("File error", "cannot read path file " + pathFile);
  }
  std::string root = state.workingDir;
  for (const std::string& line : SplitTextLines(bytes)) root = line;
  return root;
}

// Whether `directory` is a sensor directory; with `dialect`, also the dialect
// its marker file selects (XML without one). Each file is looked for once.
bool ProbeSensorDirectory(Platform& platform, const std::string& directory, Dialect* dialect) {
  if (dialect != nullptr) *dialect = Dialect::kXml;
  if (!platform.DirectoryExists(directory)) return false;
  const char separator = platform.Paths().separator;
  const bool standard = IsStandardFolder(directory, separator);
  if (standard && dialect == nullptr) return true;  // no marker needs looking for
  for (const Marker& marker : kMarkers) {
    if (platform.FileExists(InDirectory(directory, marker.name, separator))) {
      if (dialect != nullptr) *dialect = marker.dialect;
      return true;
    }
  }
  return standard;
}

bool IsRootText(const std::string& root, const PathStyle& style) {
  return style.driveLetters ? Contains(root, ":") : StartsWith(root, "/");
}

// The sensor directory below the installation root named by the path file;
// false after error 1002, 1003 or 1004 was reported.
bool FindByPathFile(RunState& state) {
  Platform& platform = *state.platform;
  const PathStyle style = platform.Paths();
  const std::string pathFile = platform.PathFileLocation();
  if (!platform.FileExists(pathFile)) {
    ReportStartupError(state, "Error 1002: File \"C:\\Prtg_Path.Txt\" not found");
    return false;
  }
  std::string root = InstallationRoot(state, pathFile);
  if (!IsRootText(root, style)) {
    ReportStartupError(state, "Error 1003: Invalid Path within Prtg_Path.Txt found");
    return false;
  }
  if (root.back() != style.separator) root += style.separator;
  for (const char* candidate : kCandidates) {
    std::string directory = root + WithSeparator(candidate, style.separator);
    if (IsSensorDirectory(platform, directory)) {
      state.sensorDir = directory;
      return true;
    }
  }
  ReportStartupError(state, "Error 1004: Invalid Starting-Path - ");
  return false;
}

}  // namespace

bool FindSensorDirectory(RunState& state) {
  Platform& platform = *state.platform;
  if (ProbeSensorDirectory(platform, state.workingDir, &state.dialect)) {
    state.sensorDir = state.workingDir;
  } else {
    state.sensorDir.clear();
    if (!FindByPathFile(state)) return false;
  }
  // The first argument itself, even when empty or absent: the parameter line
  // may have dropped or moved it.
  const std::string profile = state.arguments.empty() ? std::string() : state.arguments[0];
  state.profilePath = state.sensorDir + platform.Paths().separator + profile;
  if (!platform.FileExists(state.profilePath)) {
    ReportStartupError(state, "Error 1006: Profile " + state.profilePath + " missing...");
    return false;
  }
  return true;
}

bool IsSensorDirectory(Platform& platform, const std::string& directory) {
  return ProbeSensorDirectory(platform, directory, nullptr);
}

Dialect InstalledDialect(Platform& platform, const std::string& directory) {
  Dialect dialect;
  ProbeSensorDirectory(platform, directory, &dialect);
  return dialect;
}

}  // namespace brennick
