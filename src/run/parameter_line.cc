#include "run/parameter_line.h"

#include <cstddef>

#include "util/text.h"

namespace brennick {

namespace {

// The host passes at most five arguments; later ones are ignored.
const size_t kMaxArguments = 5;
// More bytes than this never fit into one read request.
const int32_t kMaxByteCount = 32;

// Later matches win, so a profile named "Output.Prf" makes "* AB" of any line.
std::string AreaPrefix(const std::string& line) {
  std::string prefix = "* xxx";
  if (Contains(line, "Input")) prefix = "* EB";
  if (Contains(line, "Output")) prefix = "* AB";
  if (Contains(line, "Merker")) prefix = "* MB";
  if (Contains(line, "DBase=")) prefix = "* DB";
  return prefix;
}

// At most 99 characters after the first blank; the first 99 of a single word.
std::string AfterFirstBlank(const std::string& line) {
  size_t blank = Pos(" ", line);
  return blank != 0 ? Copy(line, static_cast<long>(blank) + 1, 99) : Copy(line, 1, 99);
}

// The second word of the line and one blank.
std::string Selector(const std::string& line) {
  return BeforeFirst(AfterFirstBlank(line) + " ", ' ') + " ";
}

// The value behind `token` up to the next comma, converted.
int32_t ValueToComma(const std::string& text, const std::string& token) {
  return ConvertInteger(BeforeFirst(After99(text, token) + ",", ','));
}

}  // namespace

std::string AreaWord(const std::string& parameterLine) {
  const std::string rest = AfterFirstBlank(parameterLine);
  size_t comma = Pos(",", rest);
  std::string word = comma != 0 ? rest.substr(0, comma - 1) : std::string();
  return word == "Merkers" ? "Merker" : word;
}

void BuildParameterLine(RunState& state) {
  state.parameterLine.clear();
  for (size_t i = 0; i < state.arguments.size() && i < kMaxArguments; ++i) {
    if (state.arguments[i].empty()) continue;
    state.parameterLine = Trim(state.parameterLine + " " + state.arguments[i]);
  }
}

void ParseParameterLine(RunState& state) {
  const std::string& line = state.parameterLine;
  state.areaPrefix = AreaPrefix(line);
  state.dbNumber = 0;
  if (Contains(line, "DBase=")) state.dbNumber = ValueToComma(line, "DBase=");

  state.selector = Selector(line);
  const std::string& selector = state.selector;
  // Not trimmed: ",Strt=" as the last item carries the selector's blank and fails.
  if (Contains(selector, ",Strt=")) state.startByte = ValueToComma(selector, ",Strt=");
  state.baseByte = state.startByte;
  if (Contains(selector, ",No=")) {
    state.byteCount = ConvertInteger(BeforeFirst(Trim(After99(selector, ",No=")) + ",", ','));
  }
  if (Contains(selector, ",Group=") && Contains(line, "OverView")) {
    // One byte each of inputs, outputs and flags; the value runs to the
    // selector's end, commas included.
    state.byteCount = 1;
    state.startByte = ConvertInteger(BeforeFirst(After99(selector, ",Group="), ' '));
    state.areaPrefix = "* xB";
    state.overviewMode = true;
    state.baseByte = state.startByte;
  }
  if (state.byteCount > kMaxByteCount) state.byteCount = kMaxByteCount;
}

}  // namespace brennick
