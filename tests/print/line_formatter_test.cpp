// The formatter and the page loop on small texts, against the exact bytes a
// file destination receives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "print/line_formatter.h"
#include "print/output_bytes.h"
#include "print/page_loop.h"

namespace tdx {
namespace {

// The span only points into the string's own storage, so the string must outlive the formatter
// that reads it. The callers therefore pass a named string or a reference that lasts for the whole
// run, not a temporary made in the call.
std::span<const std::uint8_t> bytes_of(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// One set of inputs for format_file. A default Layout gives 65 columns, tab stops every 8 and 60
// lines a page with no top lines or left margin, so a case sets only what it is about.
// lines_per_page counts the top lines too: 4 with 2 top lines leaves room for 2 lines of text.
struct Layout {
    int width = 65;
    int tab = 8;
    int lines_per_page = 60;
    int top_lines = 0;
    int left_margin = 0;
    OutputKind kind = OutputKind::LineBreakFile;
};

// Runs the formatter through the page loop into an in-memory sink and returns the bytes collected.
// The width goes both to the formatter and to the run, and the two must agree. The end of the run
// is checked with EXPECT, so a run that ends otherwise still returns its bytes for the caller to
// compare.
std::string format_file(const std::string& text, const Layout& l) {
    LineFormatter f(bytes_of(text), l.width, l.tab);
    FileImageSink sink(l.kind, l.left_margin);
    PrintRun run;
    run.net_width = l.width;
    run.lines_per_page = l.lines_per_page;
    run.top_lines = l.top_lines;
    EXPECT_EQ(run_page_loop(run, f, sink), RunEnd::Done);
    return sink.buffer().to_string();
}

// Each entry gets a CR LF, so an empty string stands for a blank line. The 0x1A end byte is not
// added here; the cases append it themselves, which lets the empty text expect that byte alone.
std::string lines(std::initializer_list<std::string> ls) {
    std::string out;
    for (const std::string& l : ls) out += l + "\r\n";
    return out;
}

struct Case {
    const char* name;
    std::string text;
    Layout layout;
    std::string expected;
};

TEST(LineFormatter, ProducesTheExactBytesOfAFile) {
    Layout w6;
    w6.width = 6;
    Layout w10;
    w10.width = 10;
    Layout w4_tab4;
    w4_tab4.width = 4;
    w4_tab4.tab = 4;
    Layout page4;
    page4.width = 10;
    page4.lines_per_page = 4;
    Layout printed;  // Print To a file: margins and top lines
    printed.width = 10;
    printed.lines_per_page = 4;
    printed.top_lines = 2;
    printed.left_margin = 3;
    printed.kind = OutputKind::NamedFile;
    // 14 words of 4 letters and 13 blanks make 69 characters. The first 13 words with their 12
    // blanks take 64 columns and the next blank is the 65th, so the cut falls there and only
    // "nnnn" moves down.
    const std::string seventy_words =
        "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll mmmm nnnn";  // 69
    const std::string word70(70, 'w');
    // Literals such as "\x01" "b" are split because a hex escape takes in every hex digit that
    // follows it; joined, the b would become part of the escape. In the last case the fourth line
    // is the text's own empty line, which gets no margin, and the second page opens with two top
    // lines again.
    const std::vector<Case> cases = {
        {"short lines keep their line breaks", "ab\r\ncd", w10, lines({"ab", "cd"}) + "\x1A"},
        {"the text's last line break adds no empty line", "ab\r\ncd\r\n", w10, lines({"ab", "cd"}) + "\x1A"},
        {"LF CR is a line break too", "ab\n\rcd", w10, lines({"ab", "cd"}) + "\x1A"},
        {"an empty text is only the end byte", "", w10, "\x1A"},
        {"a line is cut at its last blank", "one two three", w10, lines({"one two", "three"}) + "\x1A"},
        {"a blank that does not fit breaks there", "abcdef ghi", w6, lines({"abcdef", "ghi"}) + "\x1A"},
        {"blanks at the cut are skipped", "ab    cdefgh", w6, lines({"ab", "cdefgh"}) + "\x1A"},
        {"a word longer than the line is cut hard", "abcdefghij", w6, lines({"abcdef", "ghij"}) + "\x1A"},
        {"a leading blank is no break point", " abcdefgh", w6, lines({" abcde", "fgh"}) + "\x1A"},
        {"indentation after a line break stays", "a\r\n  b", w6, lines({"a", "  b"}) + "\x1A"},
        {"trailing blanks of a line that ends at a break stay", "ab  \r\nc", w6, lines({"ab  ", "c"}) + "\x1A"},
        {"65 columns: a 69-character line breaks at its last fitting blank", seventy_words, Layout{},
         lines({seventy_words.substr(0, 64), "nnnn"}) + "\x1A"},
        {"65 columns: a 70-character word is cut after 65", word70, Layout{},
         lines({word70.substr(0, 65), word70.substr(65)}) + "\x1A"},
        {"a tab expands to the next stop", "a\tb", w10, lines({"a       b"}) + "\x1A"},
        {"a tab that does not fit starts the next line, or is dropped on an empty one", "ab cd\tx", w6,
         lines({"ab cd", "", "x"}) + "\x1A"},
        {"a tab at the margin of a narrow line", "ab\tcd\te", w4_tab4, lines({"ab", "    ", "cd", "    ", "e"}) + "\x1A"},
        {"a lone LF in a CR LF text is a control character, as on the screen", "ab\ncd\r\nef", w10,
         lines({"ab^Jcd", "ef"}) + "\x1A"},
        {"control characters in caret form", std::string("a\x01" "b\rc", 5), w10, lines({"a^Ab^Mc"}) + "\x1A"},
        {"a caret pair that would pass the width moves to the next line", std::string("abcde\x01", 6), w6,
         lines({"abcde", "^A"}) + "\x1A"},
        {"0x1A inside the text is shown, not an end", std::string("a\x1A" "b", 3), w10, lines({"a^Zb"}) + "\x1A"},
        {"a form feed mid-page blanks the rest of the page", "a\fb", page4, lines({"a", "", "", "", "b"}) + "\x1A"},
        {"a form feed on the page's last line starts the next page at once", "1\r\n2\r\n3\r\n4\f5", page4,
         lines({"1", "2", "3", "4", "5"}) + "\x1A"},
        {"a format line first is not printed", "\x10" "format\r\nbody", w10, lines({"body"}) + "\x1A"},
        {"a format line without LF leaves nothing", "\x10" "format", w10, "\x1A"},
        {"Print To a file: top lines, left margin, none for empty lines", "ab\r\n\r\ncd\r\nef", printed,
         lines({"", "", "   ab", "", "", "", "   cd", "   ef"}) + "\x1A"},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message, since all cases share the one EXPECT below.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(format_file(c.text, c.layout), c.expected);
    }
}

TEST(LineFormatter, AnLfDocumentEndsLinesAtEachLfOnly) {
    const std::string text = "one\ntwo\r\nthree\n\rfour";
    LineFormatter f(bytes_of(text), 65, 8);
    // Both halves need the setting: the formatter decides what ends a line of text, the sink what
    // ends a line of output. In "three\n\rfour" the LF CR pair is then no longer one break, so the
    // CR opens the next line as ^M.
    f.set_lf_breaks(true);
    FileImageSink sink(OutputKind::LineBreakFile, 0);
    sink.use_lf_lines();
    PrintRun run;
    run.net_width = 65;
    run.lines_per_page = 60;
    EXPECT_EQ(run_page_loop(run, f, sink), RunEnd::Done);
    // A CR is a control character there, in caret form; the lines end in LF and no 0x1A follows.
    EXPECT_EQ(sink.buffer().to_string(), "one\ntwo^M\nthree\n^Mfour\n");
}

TEST(LineFormatter, EveryLineConsumesTextEvenOnTheNarrowestLine) {
    // One column: a caret pair is cut to its caret rather than never fitting.
    Layout w1;
    w1.width = 1;
    // The A of ^A is dropped, not carried over, so b comes straight after the caret line.
    EXPECT_EQ(format_file(std::string("a\x01" "b", 3), w1), lines({"a", "^", "b"}) + "\x1A");
}

// Records page starts and lines, for the page structure of a printer run.
class RecordingSink : public PageSink {
public:
    bool start_page(PrintRun& run) override {
        events.push_back("page " + std::to_string(run.page_number));
        return true;
    }
    bool put_line(PrintRun&, std::string& line) override {
        events.push_back(line);
        return true;
    }
    // Tells the two page ends apart: "end" when the text is used up, "ff" when another page
    // follows.
    bool end_page(PrintRun& run) override {
        events.push_back(run.at_end ? "end" : "ff");
        return true;
    }
    // Returning false stops the run. With stop_after at 2, the first line gives 1 < 2 and goes on,
    // the second gives 2 < 2 and ends it.
    bool after_line(PrintRun&) override { return ++lines_seen < stop_after; }
    std::vector<std::string> events;
    int lines_seen = 0;
    // Far above the line count of these texts, so a run goes to its end unless a test lowers it.
    int stop_after = 1 << 30;
};

TEST(PageLoop, HundredLinesPrintAsTwoPagesOfTopMarginAndText) {
    std::string text;
    for (int i = 1; i <= 100; ++i) text += "line " + std::to_string(i) + "\r\n";
    LineFormatter f(bytes_of(text), 65, 8);
    RecordingSink sink;
    PrintRun run;
    run.lines_per_page = 60;
    run.top_lines = 6;
    ASSERT_EQ(run_page_loop(run, f, sink), RunEnd::Done);
    std::vector<std::string> want = {"page 1"};
    // Top lines reach the sink through put_line as empty strings. They use 6 of the 60 lines,
    // leaving 54 for text on page 1 and the other 46 on page 2.
    for (int i = 0; i < 6; ++i) want.push_back("");
    for (int i = 1; i <= 54; ++i) want.push_back("line " + std::to_string(i));
    want.push_back("ff");
    want.push_back("page 2");
    for (int i = 0; i < 6; ++i) want.push_back("");
    for (int i = 55; i <= 100; ++i) want.push_back("line " + std::to_string(i));
    want.push_back("end");
    EXPECT_EQ(sink.events, want);
}

TEST(PageLoop, ATextThatFillsItsLastPageBeginsNoEmptyPage) {
    const std::string text = "a\r\nb\r\n";
    LineFormatter f(bytes_of(text), 65, 8);
    RecordingSink sink;
    PrintRun run;
    // One top line and two text lines fill the page exactly. The loop has to see that the text is
    // over before it begins another page, or "ff" and "page 2" would appear here.
    run.lines_per_page = 3;
    run.top_lines = 1;
    ASSERT_EQ(run_page_loop(run, f, sink), RunEnd::Done);
    EXPECT_EQ(sink.events, (std::vector<std::string>{"page 1", "", "a", "b", "end"}));
}

TEST(PageLoop, TheSinkEndsTheRunWithNoPageEnd) {
    const std::string text = "a\r\nb\r\nc\r\nd";
    LineFormatter f(bytes_of(text), 65, 8);
    RecordingSink sink;
    sink.stop_after = 2;
    PrintRun run;
    run.lines_per_page = 60;
    EXPECT_EQ(run_page_loop(run, f, sink), RunEnd::Stopped);
    EXPECT_EQ(sink.events, (std::vector<std::string>{"page 1", "a", "b"}));  // no page end
}

TEST(PageGeometry, IllegalLayoutsInSignedArithmetic) {
    Settings s;
    EXPECT_TRUE(page_geometry(s).legal());
    // 85 columns less margins of 10 and 10 leave 65; 66 lines less 6 and 6 leave 54.
    EXPECT_EQ(page_geometry(s).net_width, 65);
    EXPECT_EQ(page_geometry(s).net_lines, 54);
    s.left_margin = 90;  // 85 - 90 - 10 would wrap to a large width in 8 bits
    EXPECT_FALSE(page_geometry(s).legal());
    // Back to the defaults, so that the next refusal comes from the line count alone and not from
    // the left margin of 90.
    s = Settings{};
    s.top_margin = 30;
    // 66 - 30 - 36 is exactly 0: a page with no line left for text is refused, not just a negative
    // count.
    s.bottom_margin = 36;
    EXPECT_FALSE(page_geometry(s).legal());
}

}  // namespace
}  // namespace tdx
