/*
 * Builds temporary sensor directories, runs the sensor executable in them, and produces or parses
 * the CR LF texts its tests compare. SensorDir owns a TempDir and may place the sensor directory
 * below its root; marker files and other inputs are written into that directory, and Run starts
 * the executable there. The text helpers build expected profiles, XML documents and trace line
 * lists, split trace files into time stamps and texts, and extract the single error record of an
 * XML error document. ConnectFailure and PduLengths talk to a PLC address through a separate Snap7
 * client to get the texts and values the sensor should report.
 */
#include "sensor_dir.h"

#include <snap7.h>

#include <cstdio>
#include <filesystem>

namespace brennick {

const char kXmlMarker[] = "Brennick-Xml.Dir";
const char kStatisticMarker[] = "Brennick-Statistic.Dir";
const char kContextMarker[] = "Brennick-Context.Dir";

SensorDir::SensorDir(const std::string& marker, const std::string& below) : below_(below) {
  // path_ must be set before the marker is written, since Write resolves names against below_; an
  // empty marker writes nothing.
  path_ = below.empty() ? temp_.path() : temp_.MakeDir(below);
  if (!marker.empty()) Write(marker, "");
}

void SensorDir::Write(const std::string& name, const std::string& bytes) const {
  // Names are joined to below_ relative to the temporary root, so with below "a/b" the name "x"
  // lands at path()/x.
  temp_.Write(below_.empty() ? name : below_ + "/" + name, bytes);
}

ProcessResult SensorDir::Run(const std::vector<std::string>& arguments, int timeoutSeconds) const {
  ProcessOptions options;
  options.workingDir = path_;
  // The path file lies in the temporary root, not in the sensor directory; the two coincide only
  // when below_ is empty.
  options.env = {{"BRENNICK_PATH_FILE", temp_.path() + "/Prtg_Path.Txt"}};
  options.timeoutSeconds = timeoutSeconds;
  return RunProcess(BRENNICK_EXE, arguments, options);
}

bool SensorDir::HasTrace() const { return std::filesystem::exists(path_ + "/Profiler.Trc"); }

std::string SensorDir::Trace() const { return ReadFileBytes(path_ + "/Profiler.Trc"); }

std::string CrLfText(const std::vector<std::string>& lines) {
  std::string text;
  // Every line, the last included, gets its CR LF, and an empty list gives an empty string.
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  // For "a\r\nb" this yields "a" and then, from the rest, "b <no CR LF>"; "a\r\n" yields only "a",
  // and an empty text yields no lines.
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", from)) {
    lines.push_back(text.substr(from, at - from));
    from = at + 2;
  }
  if (from < text.size()) lines.push_back(text.substr(from) + " <no CR LF>");
  return lines;
}

std::string S7Profile(const std::string& address, const std::vector<std::string>& more) {
  std::vector<std::string> lines = {"IP-Addr....: " + address, "SPS-Rack...: 0", "SPS-Slot...: 2",
                                    "SPS-Type...: S7-300", "Description: Tank farm"};
  lines.insert(lines.end(), more.begin(), more.end());
  return CrLfText(lines);
}

namespace {

// The caller must ensure two characters exist at `at`; *value is written even when it is out of
// range, so "24" with below 24 returns false.
bool TwoDigits(const std::string& line, size_t at, int below, int* value) {
  const char high = line[at], low = line[at + 1];
  if (high < '0' || high > '9' || low < '0' || low > '9') return false;
  *value = (high - '0') * 10 + (low - '0');
  return *value < below;
}

// Seconds of the day of a line that begins with "hh:mm:ss "; -1 otherwise.
int StampSeconds(const std::string& line) {
  int hour = 0, minute = 0, second = 0;
  // The length test comes first so the separator indexes stay inside the line; "23:59:59 x" gives
  // 86399.
  if (line.size() < 9 || line[2] != ':' || line[5] != ':' || line[8] != ' ') return -1;
  if (!TwoDigits(line, 0, 24, &hour) || !TwoDigits(line, 3, 60, &minute) ||
      !TwoDigits(line, 6, 60, &second)) {
    return -1;
  }
  return hour * 3600 + minute * 60 + second;
}

}  // namespace

TraceFile ReadTrace(const std::string& bytes) {
  TraceFile trace;
  for (const std::string& line : CrLfLines(bytes)) {
    const int seconds = StampSeconds(line);
    // texts and seconds receive one entry per line so they stay parallel; only malformed lines
    // also go to `malformed`, with their text kept whole.
    trace.seconds.push_back(seconds);
    if (seconds < 0) {
      trace.malformed.push_back(line);
      trace.texts.push_back(line);
    } else {
      // Drops the nine characters "hh:mm:ss " of a valid stamp.
      trace.texts.push_back(line.substr(9));
    }
  }
  return trace;
}

std::string XmlDocument(const std::vector<XmlChannel>& channels, const std::string& summary) {
  // The leading empty line makes the document begin with CR LF, and each channel record is
  // preceded by a blank line.
  std::vector<std::string> lines = {"", "<Prtg>"};
  for (const XmlChannel& channel : channels) {
    lines.push_back("");
    lines.push_back("<Result><Channel>" + channel.label + "</Channel>");
    if (!channel.unit.empty()) {
      lines.push_back("<Unit>Custom</Unit>");
      lines.push_back("<CustomUnit>" + channel.unit + "</CustomUnit>");
    }
    lines.push_back("<Value>" + channel.value + "</Value></Result>");
  }
  lines.insert(lines.end(), {"", "<Text>" + summary + "</Text>", "", "</Prtg>", ""});
  return CrLfText(lines);
}

std::string XmlErrorDocument(const std::string& text) {
  // Two blank lines precede the footer, which ErrorRecordText expects exactly.
  return CrLfText(
      {"", "<Prtg>", "<Error>1</Error>", "<Text>" + text + "</Text>", "", "", "</Prtg>", ""});
}

std::string ErrorRecordText(const std::string& out) {
  // head and tail match XmlErrorDocument's output, so XmlErrorDocument("x") yields "x" again.
  const std::string head = "\r\n<Prtg>\r\n<Error>1</Error>\r\n<Text>";
  const std::string tail = "</Text>\r\n\r\n\r\n</Prtg>\r\n\r\n";
  // The size test guards both compares from reaching outside `out`.
  if (out.size() < head.size() + tail.size() || out.compare(0, head.size(), head) != 0 ||
      out.compare(out.size() - tail.size(), tail.size(), tail) != 0) {
    return "<not an error document>";
  }
  const std::string text = out.substr(head.size(), out.size() - head.size() - tail.size());
  // A text containing a line break would mean more than one record, so it is rejected.
  return text.find('\n') == std::string::npos ? text : "<not an error document>";
}

namespace {

std::string Trimmed(const std::string& text) {
  size_t first = 0, last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= 32) ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= 32) --last;
  return text.substr(first, last - first);
}

}  // namespace

std::string ConnectFailure(const std::string& address) {
  S7Object client = Cli_Create();
  // Rack 0, slot 2; only the returned code is used after the client is destroyed.
  const int code = Cli_ConnectTo(client, address.c_str(), 0, 2);
  Cli_Destroy(&client);
  if (code == 0) return "<connected>";
  if (code < 0) return "SPS Library Error (-1)";
  // Positive codes are turned into the library's text, trimmed and prefixed like the sensor's
  // message.
  char text[1024] = {};
  Cli_ErrorText(code, text, sizeof text);
  return "SPS " + Trimmed(text);
}

bool PduLengths(const std::string& address, int* requested, int* negotiated) {
  S7Object client = Cli_Create();
  bool ok = Cli_ConnectTo(client, address.c_str(), 0, 2) == 0 &&
            Cli_GetPduLength(client, requested, negotiated) == 0;
  // Disconnect runs whether or not the connection succeeded.
  Cli_Disconnect(client);
  Cli_Destroy(&client);
  return ok;
}

void ReportSeconds(const std::string& what, double seconds) {
  std::printf("[ measured ] %s: %.2f s\n", what.c_str(), seconds);
  // Flushed at once so the line is not held back in stdout's buffer.
  std::fflush(stdout);
}

std::vector<std::string> WithTankReadTrace(std::vector<std::string> head) {
  // `head` is taken by value, extended and returned, so the caller's list is unchanged.
  head.insert(head.end(), {"VAR xPrx=Input,Strt=0,No=2 ", "VAR xFrm=0,xCnt=2,xTyp=Input",
                           "SPS Multiread Vars: OK", "DMP Input-Bytes...",
                           "DMP 0C C8  .. .. .. .. .. .. .. .. .. .. .. ..",
                           "SPS Ending Connection..."});
  return head;
}

std::vector<std::string> ConnectionFailedTrace(const std::string& address,
                                               const std::string& failure) {
  // A fixed sequence ending with the retry failure and the closing line.
  return {"SNS Brennick Ver 3.2 / 18.01.22",
          "SNS Params: Tank.Prf Input,Strt=0,No=2",
          "SNS IP=" + address + ",SPS=S7-300",
          "SPS Starting Connection...",
          "SPS Connection-Type: PG",
          "SPS Connection failed - Retry",
          "SPS Unit Connection --> " + failure,
          "SPS Ending Connection..."};
}

}  // namespace brennick
