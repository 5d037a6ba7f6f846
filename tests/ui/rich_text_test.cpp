#include "platform/ui/rich_text.h"

#include <gtest/gtest.h>

namespace kora {
namespace {

TextRun R(std::string text, bool bold = false, int size = 0, std::string color = {}) {
    TextRun r;
    r.text = std::move(text);
    r.bold = bold;
    r.size = size;
    r.colorName = std::move(color);
    if (!r.colorName.empty()) Color::TryParseHtml(r.colorName, r.color);
    return r;
}

TEST(RichTextTest, ParsesTagsIntoRuns) {
    struct Case {
        const char* text;
        std::vector<TextRun> runs;
    };
    const Case cases[] = {
        {"plain", {R("plain")}},
        {"", {}},
        {"<b>bold</b> tail", {R("bold", true), R(" tail")}},
        {"PLAYER STAR:\n<size=14><color=black>Ann</color></size>",
         {R("PLAYER STAR:\n"), R("Ann", false, 14, "black")}},
        {"<size=25><b>OPPS!</b></size>\nCAUSE", {R("OPPS!", true, 25), R("\nCAUSE")}},
        {"<color=#70ABFF>AK</color> is", {R("AK", false, 0, "#70ABFF"), R(" is")}},
        {" <color=#FF000080>[ADMIN]</color>", {R(" "), R("[ADMIN]", false, 0, "#FF000080")}},
        {"<b>a<color=red>b<size=9>c</size>d</color>e</b>",
         {R("a", true), R("b", true, 0, "red"), R("c", true, 9, "red"), R("d", true, 0, "red"),
          R("e", true)}},
        // A tag left open runs to the end.
        {"<b>open", {R("open", true)}},
        // Empty tag pairs leave no empty run, and same-style neighbours merge.
        {"a<b></b>b", {R("ab")}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RichText::Parse(c.text), c.runs) << c.text;
    }
}

TEST(RichTextTest, MalformedOrUnknownTagsStayText) {
    const char* literal[] = {
        "<i>x</i>",
        "<color=nocolour>x</color>",
        "<size=abc>x",
        "<size=-3>x",
        "<size=>x",
        "<color=#12345>x",
        "a < b > c",
        "</b>x",
        "<b",
        "<b=1>x",
        "<color=#GG0000>x",
    };
    for (const char* text : literal) {
        EXPECT_EQ(RichText::PlainText(text), text) << text;
    }
    // A closing tag that is not the innermost open one stays text; the open tags still apply.
    EXPECT_EQ(RichText::Parse("<b><size=9>x</b>y"), (std::vector<TextRun>{R("x</b>y", true, 9)}));
    // A stray '<' before a real tag does not swallow it.
    EXPECT_EQ(RichText::Parse("1<2 <b>x</b>"), (std::vector<TextRun>{R("1<2 "), R("x", true)}));
    // Quoted values are accepted and stored without the quotes.
    EXPECT_EQ(RichText::Parse("<color=\"red\">x</color>"), (std::vector<TextRun>{R("x", false, 0, "red")}));
}

TEST(RichTextTest, EscapedPlayerTextRendersLiterally) {
    const std::string nick = "<color=red>Evil</color>&lt;<b>";
    const std::string line = "<b>" + RichText::Escape(nick) + "</b> killed you";
    const auto runs = RichText::Parse(line);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0], R(nick, true));
    EXPECT_EQ(runs[1], R(" killed you"));
    EXPECT_EQ(RichText::PlainText(RichText::Escape("a&b")), "a&b");
    EXPECT_EQ(RichText::Escape("Ann"), "Ann");
}

}  // namespace
}  // namespace kora
