#ifndef BRENNICK_TESTS_SENSOR_DIR_H_
#define BRENNICK_TESTS_SENSOR_DIR_H_

#include <string>
#include <vector>

#include "process.h"

namespace brennick {

// Marker files that make a directory the sensor directory and pick the dialect.
extern const char kXmlMarker[];
extern const char kStatisticMarker[];
extern const char kContextMarker[];

// A temporary sensor directory for runs of the real sensor executable:
//   SensorDir dir(kXmlMarker);
//   dir.Write("Tank.Prf", S7Profile(address, {"* EB0: Pressure;bar"}));
//   ProcessResult run = dir.Run({"Tank.Prf", "Input,Strt=0,No=2"});
// `marker` empty: no marker file. `below` non-empty: the sensor directory is
// that path below the temporary root (e.g. "prtg/Custom Sensors/EXEXML").
class SensorDir {
 public:
  explicit SensorDir(const std::string& marker = kXmlMarker, const std::string& below = "");
  SensorDir(const SensorDir&) = delete;
  SensorDir& operator=(const SensorDir&) = delete;

  const std::string& path() const { return path_; }
  void Write(const std::string& name, const std::string& bytes) const;
  // Runs the sensor with the sensor directory as its working directory; the
  // path file points into the temporary root, where there is none.
  ProcessResult Run(const std::vector<std::string>& arguments, int timeoutSeconds = 60) const;
  bool HasTrace() const;
  std::string Trace() const;  // the bytes of Profiler.Trc

 private:
  TempDir temp_;
  std::string below_;
  std::string path_;
};

// The lines joined, each followed by CR LF.
std::string CrLfText(const std::vector<std::string>& lines);

// `text` cut at every CR LF. A rest without CR LF becomes a last line with
// " <no CR LF>" appended, so that comparisons show it.
std::vector<std::string> CrLfLines(const std::string& text);

// A profile for an S7-300 at `address`, rack 0, slot 2, with the description
// "Tank farm", then `more` lines (further keys, channel lines).
std::string S7Profile(const std::string& address, const std::vector<std::string>& more = {});

// One trace file, cut into lines; the time stamp of each line is checked.
struct TraceFile {
  std::vector<std::string> texts;      // each line without "hh:mm:ss "
  std::vector<int> seconds;            // each stamp as seconds of the day; -1 when malformed
  std::vector<std::string> malformed;  // whole lines whose stamp is not "hh:mm:ss "
};
TraceFile ReadTrace(const std::string& bytes);

// One channel record as the XML dialect shows it.
struct XmlChannel {
  std::string label, value, unit;
};
// The XML document of a successful run.
std::string XmlDocument(const std::vector<XmlChannel>& channels, const std::string& summary);
// The XML document of a run whose connection or read failed: header, one
// error record with `text`, footer.
std::string XmlErrorDocument(const std::string& text);

// The text of the one error record of an XML document that holds header,
// error record and footer and nothing else; "<not an error document>" otherwise.
std::string ErrorRecordText(const std::string& out);

// What a Snap7 client of its own gets from `address` (rack 0, slot 2):
// the failure text of a connection as the sensor reports it ("SPS " and the
// library's text, trimmed; "<connected>" when it connects) ...
std::string ConnectFailure(const std::string& address);

// `head` followed by the trace texts of a Tank.Prf run that read the input
// bytes 0C C8 after connecting: the request, the dump and the end.
std::vector<std::string> WithTankReadTrace(std::vector<std::string> head);

// The trace texts of a Tank.Prf run on the rack-and-slot road whose PLC
// could not be connected after the retry.
std::vector<std::string> ConnectionFailedTrace(const std::string& address,
                                               const std::string& failure);
// ... and the PDU lengths; false when it cannot connect.
bool PduLengths(const std::string& address, int* requested, int* negotiated);

// Printed to the test log, so that runs' durations can be looked up.
void ReportSeconds(const std::string& what, double seconds);

}  // namespace brennick

#endif  // BRENNICK_TESTS_SENSOR_DIR_H_
