#include "output/dialects.h"

#include "output/trace.h"
#include "util/text.h"

namespace brennick {

namespace {

const char kEmpty[] = "";

bool IsXml(const RunState& state) { return state.dialect == Dialect::kXml; }

// The line dialects show an empty unit as "#", so that the parenthesis is never empty.
std::string UnitOrHash(const std::string& unit) { return unit.empty() ? "#" : unit; }

void WriteXmlText(Platform& out, const std::string& text) {
  if (NeedsXmlEscape(text)) {
    out.WriteOut(EscapeXmlText(text));
  } else {
    out.WriteOut(text);
  }
}

void WriteXmlChannel(RunState& state, const std::string& label, const std::string& value,
                     const std::string& unit) {
  Platform& out = *state.platform;
  out.WriteOut("\r\n<Result><Channel>");
  WriteXmlText(out, label);
  out.WriteOut("</Channel>\r\n");
  if (!unit.empty()) {
    out.WriteOut("<Unit>Custom</Unit>\r\n<CustomUnit>");
    WriteXmlText(out, unit);
    out.WriteOut("</CustomUnit>\r\n");
  }
  out.WriteOut("<Value>");
  WriteXmlText(out, value);
  out.WriteOut("</Value></Result>\r\n");
}

// The statistic host takes ten channels at most; later ones are dropped silently.
void WriteStatisticChannel(RunState& state, const std::string& label, const std::string& value,
                           const std::string& unit) {
  if (state.channelCount > 10) return;
  WriteLine(state, "Message." + label + ": " + label + " (" + UnitOrHash(unit) + ")");
  WriteLine(state, "Statistic." + label + ": " + value);
  WriteLine(state, kEmpty);
}

void WriteContextChannel(RunState& state, const std::string& label, const std::string& value,
                         const std::string& unit) {
  WriteLine(state, "ConText." + ChannelKey(label) + " " + value + ", <" + label + " (" +
                       UnitOrHash(unit) + ")>");
}

std::string XmlText(const std::string& text) {
  return "<Text>" + EscapeXmlText(Trim(text)) + "</Text>";
}

// The error record shared by ReportError and ReportFatal.
void WriteErrorRecord(RunState& state, const std::string& message) {
  if (IsXml(state)) {
    WriteLine(state, "<Error>1</Error>");
    WriteLine(state, XmlText(message));
    WriteLine(state, kEmpty);
  } else {
    WriteLine(state, "# Error: " + Trim(message));
  }
}

}  // namespace

void WriteLine(RunState& state, const std::string& line) {
  state.platform->WriteOut(line);
  state.platform->WriteOut("\r\n");
}

void WriteHeader(RunState& state) {
  if (!IsXml(state)) return;
  WriteLine(state, kEmpty);
  WriteLine(state, "<Prtg>");
}

void WriteChannel(RunState& state, const std::string& label, const std::string& value,
                  const std::string& unit) {
  ++state.channelCount;  // counts the dropped statistic channels too
  switch (state.dialect) {
    case Dialect::kXml:
      WriteXmlChannel(state, label, value, unit);
      break;
    case Dialect::kStatistic:
      WriteStatisticChannel(state, label, value, unit);
      break;
    case Dialect::kContext:
      WriteContextChannel(state, label, value, unit);
      break;
  }
}

void WriteSummary(RunState& state, const std::string& text) {
  if (IsXml(state)) {
    WriteLine(state, kEmpty);
    WriteLine(state, XmlText(text));
  } else {
    WriteLine(state, "# " + Trim(text));
  }
}

void WriteFooter(RunState& state) {
  if (IsXml(state)) {
    WriteLine(state, kEmpty);
    WriteLine(state, "</Prtg>");
  }
  WriteLine(state, kEmpty);
}

// A document of its own: no header has been written yet.
void ReportStartupError(RunState& state, const std::string& message) {
  if (!IsXml(state)) {
    WriteLine(state, message);
    return;
  }
  WriteLine(state, "<Prtg>");
  WriteLine(state, kEmpty);
  WriteLine(state, "<Error>1</Error>");
  WriteLine(state, XmlText(message));
  WriteLine(state, kEmpty);
  WriteLine(state, "</Prtg>");
}

void ReportError(RunState& state, const std::string& message) {
  state.errorFlag = true;
  WriteErrorRecord(state, message);
}

// Ends the run on the spot: the document is closed here, without a footer.
void ReportFatal(RunState& state, const std::string& message) {
  state.errorFlag = true;
  WriteTrace(state, "SPS " + message);
  WriteErrorRecord(state, message);
  if (IsXml(state)) WriteLine(state, "</Prtg>");
  if (state.client) state.client->Disconnect();  // the result changes nothing now
  WriteTrace(state, "SPS Ending Connection...");
  state.client.reset();
  CloseTrace(state);
}

// Each replacement keeps at most 99 characters behind the replaced one, so a
// label with a 99-character channel text loses its last character.
std::string ChannelKey(const std::string& label) {
  std::string key = label;
  for (const char* c = " /\\[]*():"; *c != '\0'; ++c) {
    const std::string one(1, *c);
    while (size_t p = Pos(one, key)) {
      key = key.substr(0, p - 1) + "_" + Copy(key, static_cast<long>(p) + 1, 99);
    }
  }
  return key;
}

}  // namespace brennick
