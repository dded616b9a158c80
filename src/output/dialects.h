#ifndef BRENNICK_OUTPUT_DIALECTS_H_
#define BRENNICK_OUTPUT_DIALECTS_H_

#include <string>

#include "run/run_state.h"

// Everything a run tells the monitoring host goes to stdout through these
// operations, in the dialect in force. Every line ends with CR LF.
namespace brennick {

// Writes `line` and CR LF to stdout.
void WriteLine(RunState& state, const std::string& line);

void WriteHeader(RunState& state);
void WriteChannel(RunState& state, const std::string& label, const std::string& value,
                  const std::string& unit);
void WriteSummary(RunState& state, const std::string& text);
void WriteFooter(RunState& state);
void ReportStartupError(RunState& state, const std::string& message);
void ReportError(RunState& state, const std::string& message);
// Error record, end of the document, disconnection, release of the client
// and closing of the trace log.
void ReportFatal(RunState& state, const std::string& message);

// The context dialect's channel key: blank / \ [ ] * ( ) : become "_".
std::string ChannelKey(const std::string& label);
// Escapes a stray "&" or "<" so that the XML document stays well-formed.
std::string EscapeXmlText(const std::string& text);
// False when EscapeXmlText would return the text unchanged at a glance: it
// holds no "&" and no "<".
bool NeedsXmlEscape(const std::string& text);

}  // namespace brennick

#endif  // BRENNICK_OUTPUT_DIALECTS_H_
