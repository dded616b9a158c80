#include "output/dialects.h"
// placeholder: to be written
namespace brennick {
void WriteLine(RunState& s, const std::string& line) { s.platform->WriteOut(line + "\r\n"); }
void WriteHeader(RunState&) {}
void WriteChannel(RunState&, const std::string&, const std::string&, const std::string&) {}
void WriteSummary(RunState&, const std::string&) {}
void WriteFooter(RunState&) {}
void ReportStartupError(RunState&, const std::string&) {}
void ReportError(RunState&, const std::string&) {}
void ReportFatal(RunState&, const std::string&) {}
std::string ChannelKey(const std::string& label) { return label; }
std::string EscapeXmlText(const std::string& text) { return text; }
}  // namespace brennick
