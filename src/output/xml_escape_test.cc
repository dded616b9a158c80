#include <gtest/gtest.h>

#include <string>

#include "output/dialects.h"

namespace brennick {
namespace {

TEST(EscapeXmlText, EscapesOnlyStrayAmpersandsAndLessThans) {
  struct Case {
    std::string text;
    std::string escaped;
  };
  const Case cases[] = {
      {"Pump & Valve", "Pump &amp; Valve"},
      {"Level <50%", "Level &lt;50%"},
      {"R&D;", "R&amp;D;"},
      {"&", "&amp;"},
      {"<", "&lt;"},
      {"a&", "a&amp;"},
      {"&&amp;", "&amp;&amp;"},
      {"<<b", "&lt;<b"},
      {"< b", "&lt; b"},
      {"<1", "&lt;1"},
      {"<-", "&lt;-"},
      {"<\xe4", "&lt;\xe4"},       // only ASCII letters may open a tag
      {"&#;", "&amp;#;"},          // a reference needs a digit
      {"&#x;", "&amp;#x;"},
      {"&#12", "&amp;#12"},        // and its semicolon
      {"&#xg1;", "&amp;#xg1;"},
      {"&#X41;", "&amp;#X41;"},    // the hex marker is a small x
      {"&#a1;", "&amp;#a1;"},
      {"&am;", "&amp;am;"},
      {"&AMP;", "&amp;AMP;"},
      {"&nbsp;", "&amp;nbsp;"},
      // Left alone: references and what may open markup.
      {"Pump &amp; Valve", "Pump &amp; Valve"},
      {"&lt;&gt;&quot;&apos;", "&lt;&gt;&quot;&apos;"},
      {"&#65;&#x41;&#xaF09;", "&#65;&#x41;&#xaF09;"},
      {"<b>x</b>", "<b>x</b>"},
      {"<_a<:b<!--c--><?d?>", "<_a<:b<!--c--><?d?>"},
      {"a > b \" ' ]]>", "a > b \" ' ]]>"},
      {"", ""},
      {std::string("\0&\x1f", 3), std::string("\0&amp;\x1f", 7)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.escaped, EscapeXmlText(c.text)) << "text \"" << c.text << "\"";
  }
}

}  // namespace
}  // namespace brennick
