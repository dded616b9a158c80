#include "output/dialects.h"

namespace brennick {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// "&#" digits ";" or "&#x" hex digits ";", starting at `at` (the "&").
bool IsCharacterReference(const std::string& text, size_t at) {
  size_t i = at + 1;
  if (i >= text.size() || text[i] != '#') return false;
  ++i;
  bool hex = i < text.size() && text[i] == 'x';
  if (hex) ++i;
  const size_t first = i;
  while (i < text.size() && (hex ? IsHexDigit(text[i]) : IsDigit(text[i]))) ++i;
  return i > first && i < text.size() && text[i] == ';';
}

// An "&" that already begins a reference is left alone, so that texts written
// for XML on purpose keep their meaning.
bool BeginsReference(const std::string& text, size_t at) {
  static const char* const kEntities[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"};
  for (const char* entity : kEntities) {
    if (text.compare(at, std::string(entity).size(), entity) == 0) return true;
  }
  return IsCharacterReference(text, at);
}

// A "<" that may open markup (a tag, an end tag, a comment or CDATA, a
// processing instruction) is left alone; only a stray one breaks the document.
bool BeginsMarkup(const std::string& text, size_t at) {
  if (at + 1 >= text.size()) return false;
  const char next = text[at + 1];
  return IsAsciiLetter(next) || next == '_' || next == ':' || next == '/' || next == '!' ||
         next == '?';
}

}  // namespace

// Only the two bytes that make a document unreadable are escaped; every text
// that was well-formed before goes out byte for byte.
bool NeedsXmlEscape(const std::string& text) {
  for (char c : text) {
    if (c == '&' || c == '<') return true;
  }
  return false;
}

std::string EscapeXmlText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && !BeginsReference(text, i)) {
      out += "&amp;";
    } else if (text[i] == '<' && !BeginsMarkup(text, i)) {
      out += "&lt;";
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace brennick
