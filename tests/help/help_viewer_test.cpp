// The help viewer through the real main loop: F1 in the text, in a dialog and
// on a menu item, the Help menu, both views with their keys and the mouse, and
// files that are missing, damaged or too large.
#include <gtest/gtest.h>

#include <string>

#include "help/help.h"
#include "help_fixture.h"
#include "screen/screen_output.h"
#include "support/editor_harness.h"
#include "support/keys.h"

namespace tdx {
namespace {

using test::EditorHarness;
using namespace test::keys;

constexpr KeyEvent F1{0x3B, 0x00};
constexpr KeyEvent PGUP{0x49, 0xE0};
constexpr KeyEvent SHIFT_TAB{0x0F, 0x00};

struct HelpViewer : testing::Test {
    EditorHarness h;
    HeadlessPlatform& p = h.platform();

    void install(const std::string& source) { install_bytes(test::as_string(test::compile_help(source))); }
    void install_bytes(const std::string& bytes) { h.write_file(h.support_dir() + "/TANDRIX.HLP", bytes); }
    // The area's text on a row (columns 14 to 64).
    std::string area(int row) const { return h.row_text(row, 14, 64); }
    std::string trimmed(int row) const {
        std::string s = area(row);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
    bool role_at(int row, int col, ColorRole role) { return h.attr(row, col) == role_attribute(h.editor(), role); }
    void check(std::function<void()> fn) { p.check(std::move(fn)); }
    void run() { h.start_and_run(); }
};

// 30 topics "Topic 1" .. "Topic 30", topic n having n + 10 lines, with
// the Change topic after topic 14 and the Find topic last.
std::string many_topics() {
    std::string s;
    for (int i = 1; i <= 30; ++i) {
        char key[3] = {char('a' + (i - 1) / 10), char('0' + (i - 1) % 10), 0};
        std::string title = "Topic " + std::to_string(i);
        s += test::numbered_topic(key, title, i + 10);
        if (i == 14) s += test::numbered_topic("SC", "Change topic", 5);  // entry 15 of 32
    }
    s += test::numbered_topic("SF", "Find topic", 40);
    return s;
}

TEST_F(HelpViewer, F1OpensTheIndexEnterReadsPgDnPagesEscReturns) {
    install(test::numbered_topic("A1", "General", 30) + test::numbered_topic("HE", "Editing", 3));
    p.key(F1);
    check([&] {
        EXPECT_NE(h.row(3).find("╣Help Index╠"), std::string::npos) << h.screen();
        EXPECT_EQ(trimmed(4), "General");
        EXPECT_EQ(trimmed(5), "Editing");
        EXPECT_TRUE(role_at(4, 14, ColorRole::Selected));
        EXPECT_TRUE(role_at(4, 64, ColorRole::Selected));
        EXPECT_TRUE(role_at(5, 14, ColorRole::Box));
        EXPECT_EQ(h.row_text(18, 29, 50), "<<Read>>  < Esc=Done >");
    });
    p.key(ENTER);
    check([&] {
        EXPECT_NE(h.row(3).find("══════╣Help╠══════"), std::string::npos) << h.row(3);
        EXPECT_EQ(trimmed(4), "A1 line 1");
        EXPECT_EQ(trimmed(16), "A1 line 13");
        EXPECT_EQ(h.row_text(18, 28, 50), "<<Index>>  < Esc=Done >");
        // The thumb (role 7) at the top of the track, the track in role 5.
        EXPECT_TRUE(role_at(5, 65, ColorRole::HotSelected));
        EXPECT_TRUE(role_at(6, 65, ColorRole::Selected));
    });
    p.key(PGDN);
    check([&] {
        EXPECT_EQ(trimmed(4), "A1 line 14");
        EXPECT_EQ(trimmed(16), "A1 line 26");
    });
    p.key(PGDN);
    check([&] {
        EXPECT_EQ(trimmed(4), "A1 line 27");
        EXPECT_EQ(trimmed(7), "A1 line 30");
        EXPECT_EQ(trimmed(8), "");
        EXPECT_TRUE(role_at(15, 65, ColorRole::HotSelected));  // the thumb at the bottom
    });
    p.key(PGDN);  // the last page: nothing more
    check([&] { EXPECT_EQ(trimmed(4), "A1 line 27"); });
    p.key(ESC);
    check([&] { EXPECT_EQ(h.row(3).find("Help"), std::string::npos) << h.screen(); });
    run();
}

TEST_F(HelpViewer, ShortTopicsDoNotMoveAndPgUpStopsAtTheFirstLine) {
    install(test::numbered_topic("A1", "General", 13) + test::numbered_topic("A2", "About", 40));
    p.alt_key(KeyEvent{0x23, 0});  // Alt+H
    p.type("g");
    for (KeyEvent k : {DOWN, PGDN, UP, PGUP}) p.key(k);
    check([&] {
        EXPECT_EQ(trimmed(4), "A1 line 1");
        EXPECT_EQ(trimmed(16), "A1 line 13");
    });
    p.key(ESC);
    p.alt_key(KeyEvent{0x23, 0});
    p.type("a");
    for (int i = 0; i < 5; ++i) p.key(DOWN);
    check([&] { EXPECT_EQ(trimmed(4), "A2 line 6"); });
    p.key(UP);
    check([&] { EXPECT_EQ(trimmed(4), "A2 line 5"); });
    p.key(PGUP);
    check([&] {
        EXPECT_EQ(trimmed(4), "A2 line 1");
        EXPECT_TRUE(role_at(5, 65, ColorRole::HotSelected));
    });
    p.key(ESC);
    run();
}

TEST_F(HelpViewer, TheIndexCentresOnTheTopicAndTheIndexCommandStartsAtTheTop) {
    install(many_topics());
    p.key(CTRL_F);
    p.type("abc");
    p.key(F1);  // the Find topic, entry 31 of 31
    check([&] { EXPECT_EQ(trimmed(4), "SF line 1"); });
    p.type("i");
    check([&] {
        // The last entry: the window ends with it (entries 19 to 31).
        EXPECT_EQ(trimmed(4), "Topic 19");
        EXPECT_EQ(trimmed(16), "Find topic");
        EXPECT_TRUE(role_at(16, 20, ColorRole::Selected));
    });
    for (int i = 0; i < 15; ++i) p.key(UP);  // entry 16 (Topic 16), the window scrolled
    p.type("r");
    p.type("i");
    check([&] {
        // Back in the index from its topic: it was among the 13 shown, so the window stays.
        EXPECT_EQ(trimmed(4), "Topic 16");
        EXPECT_TRUE(role_at(4, 14, ColorRole::Selected));
    });
    p.key(ESC);
    // Help returns to the dialog with what was typed.
    check([&] { EXPECT_NE(h.row(3).find("abc"), std::string::npos) << h.screen(); });
    p.key(ESC);
    // The Index command: the first entry, the window at the top.
    p.key(F1);
    check([&] {
        EXPECT_EQ(trimmed(4), "Topic 1");
        EXPECT_TRUE(role_at(4, 14, ColorRole::Selected));
    });
    p.key(END);
    p.key(HOME);
    for (int i = 0; i < 10; ++i) p.key(DOWN);
    p.key(SHIFT_TAB);  // the focus to Done
    check([&] { EXPECT_EQ(h.row_text(18, 29, 50), "< Read >  <<Esc=Done>>"); });
    p.key(test::keys::TAB);
    p.key(ENTER);  // Read: topic 11 from its index entry
    p.type("i");
    // An entry in the middle of a full window that holds it: it stays.
    check([&] {
        EXPECT_EQ(trimmed(4), "Topic 1");
        EXPECT_TRUE(role_at(14, 14, ColorRole::Selected));
    });
    p.key(ESC);
    run();
}

TEST_F(HelpViewer, TheIndexFromATopicInTheMiddleIsCentredOnIt) {
    install(many_topics());
    p.key(CTRL_C);
    p.key(F1);
    check([&] { EXPECT_EQ(trimmed(4), "SC line 1"); });
    p.type("I");
    check([&] {
        // Entry 15 (index 14): the window starts six entries above it.
        EXPECT_EQ(trimmed(4), "Topic 9");
        EXPECT_EQ(trimmed(10), "Change topic");
        EXPECT_TRUE(role_at(10, 14, ColorRole::Selected));
        EXPECT_TRUE(role_at(9, 14, ColorRole::Box));
        EXPECT_EQ(trimmed(16), "Topic 20");
    });
    p.key(ESC);
    p.key(ESC);
    run();
}

TEST_F(HelpViewer, FiveEntriesLeaveTheRestOfTheListBlank) {
    std::string s;
    for (const char* k : {"A1", "A2", "HE", "SF", "SC"}) s += test::numbered_topic(k, std::string("Title ") + k, 2);
    install(s);
    p.key(F1);
    check([&] {
        EXPECT_EQ(trimmed(8), "Title SC");
        for (int row = 9; row <= 16; ++row) EXPECT_EQ(trimmed(row), "") << row;
    });
    // A long topic line, then the shorter index: nothing of the topic stays.
    p.key(ESC);
    run();
}

TEST_F(HelpViewer, LinesAreClippedAndTheIndexClearsWholeRows) {
    // The compiler refuses long lines; a file made by hand may have them.
    std::vector<std::uint8_t> b = test::compile_help(test::numbered_topic("A1", "General", 1) +
                                                     "@topic A2 " + std::string(50, 'T') + "\nshort\n");
    std::string bytes = test::as_string(b);
    const std::string line = "A1 line 1";
    const std::size_t at = bytes.find(line);
    bytes.replace(at, line.size(), std::string(line.size(), 'x'));  // same length, so positions stay
    install_bytes(bytes);
    p.key(F1);
    check([&] {
        EXPECT_EQ(area(5), std::string(50, 'T') + " ");
        EXPECT_TRUE(role_at(5, 64, ColorRole::Box));
    });
    p.key(ESC);
    run();
}

TEST_F(HelpViewer, MenuF1AndTheHelpMenuUseTheGeneralAndAboutTopics) {
    install(test::numbered_topic("A1", "General", 2) + test::numbered_topic("A2", "About", 2) +
            test::numbered_topic("HE", "Editing", 2) + test::numbered_topic("FO", "Open", 2));
    p.alt_key(KeyEvent{0x23, 0});  // the Help menu, "General" highlighted
    p.key(F1);
    check([&] { EXPECT_EQ(trimmed(4), "A1 line 1"); });
    p.key(ESC);
    p.key(DOWN);
    p.key(DOWN);  // About Help
    p.key(F1);
    check([&] { EXPECT_EQ(trimmed(4), "A2 line 1"); });
    p.key(ESC);
    p.key(DOWN);  // Index
    p.key(F1);
    check([&] { EXPECT_NE(h.row(3).find("Help Index"), std::string::npos); });
    p.key(ESC);
    // Back in the menu with the same item highlighted.
    check([&] { EXPECT_NE(h.row(5).find("Index"), std::string::npos) << h.screen(); });
    p.key(UP);
    p.key(UP);  // Editing
    p.key(ENTER);
    check([&] { EXPECT_EQ(trimmed(4), "HE line 1"); });
    p.key(ESC);
    p.alt_key(KeyEvent{0x21, 0});  // the File menu
    p.key(DOWN);                   // Open
    p.key(F1);
    check([&] { EXPECT_EQ(trimmed(4), "FO line 1"); });
    p.key(ESC);
    p.key(ESC);
    run();
}

TEST_F(HelpViewer, TheMouseReadsScrollsWithRepeatAndPressesButtons) {
    install(test::numbered_topic("A1", "General", 60) + test::numbered_topic("A2", "About", 2));
    auto click = [&](int row, int col) {
        p.mouse_at(col * 8, row * 8, true);
        p.mouse_at(col * 8, row * 8, false);
    };
    p.key(F1);
    click(5, 20);  // the second entry: read at once
    check([&] { EXPECT_EQ(trimmed(4), "A2 line 1"); });
    click(18, 30);  // Index
    check([&] { EXPECT_NE(h.row(3).find("Help Index"), std::string::npos); });
    click(4, 20);
    // Held on the down arrow: one line, nothing for 9 ticks, then one a tick.
    p.mouse_at(65 * 8, 16 * 8, true);
    check([&] { EXPECT_EQ(trimmed(4), "A1 line 2"); });
    p.advance(8);
    check([&] { EXPECT_EQ(trimmed(4), "A1 line 2"); });
    p.advance(4);
    p.mouse_at(65 * 8, 16 * 8, false);
    check([&] {
        const std::string top = trimmed(4);
        EXPECT_TRUE(top == "A1 line 4" || top == "A1 line 5" || top == "A1 line 6") << top;
    });
    click(14, 65);  // the track below the thumb: a page
    check([&] { EXPECT_EQ(trimmed(4).rfind("A1 line 1", 0), 0u) << trimmed(4); });
    const int beeps = p.beeps();
    click(1, 1);  // outside the box
    check([&] { EXPECT_EQ(p.beeps(), beeps + 1); });
    click(18, 45);  // Done
    check([&] { EXPECT_EQ(h.row(3).find("Help"), std::string::npos); });
    run();
}

TEST_F(HelpViewer, MissingOrDamagedFilesGiveTheirMessages) {
    struct Case {
        const char* name;
        std::string bytes;  // empty: no file
        KeyEvent key;
        const char* message;
    };
    const std::string good = test::as_string(test::compile_help(test::numbered_topic("A1", "General", 2) +
                                                                test::numbered_topic("SF", "Find", 2)));
    std::string no_mark = good;
    no_mark[0x68] = 'X';
    const std::string truncated = good.substr(0, good.size() - 3);
    const Case cases[] = {
        {"no file", "", F1, "TANDRIX.HLP not available."},
        {"no mark", no_mark, F1, "TANDRIX.HLP not available."},
        {"a header cut short", good.substr(0, 0x70), F1, "TANDRIX.HLP not available."},
        {"no topic for Find", test::as_string(test::compile_help(test::numbered_topic("A1", "General", 2))),
         CTRL_F, "Sorry, help not available."},
        {"a text cut off", truncated, CTRL_F, "Sorry, help not available."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorHarness hh;
        HeadlessPlatform& pp = hh.platform();
        if (!c.bytes.empty()) hh.write_file(hh.support_dir() + "/TANDRIX.HLP", c.bytes);
        pp.key(c.key);
        if (c.key == CTRL_F) pp.key(F1);
        pp.check([&] { EXPECT_NE(hh.screen().find(c.message), std::string::npos) << hh.screen(); });
        pp.key(ESC);
        if (c.key == CTRL_F) {
            pp.check([&] { EXPECT_NE(hh.row(2).find("Find"), std::string::npos) << hh.screen(); });
            pp.key(ESC);
        }
        pp.key(CTRL_X);
        EXPECT_TRUE(hh.start_and_run());
    }
}

TEST_F(HelpViewer, AHelpFileThatWouldCrowdOutTheTextIsSkippedWithOneMessage) {
    // 150 KB of help in a 192 KB arena would leave less than 80 KB for the texts.
    std::string big;
    for (int i = 0; i < 60; ++i) big += test::numbered_topic(std::string(1, char('a' + i / 26)) + char('a' + i % 26),
                                                             "T", 200);
    install(big);
    check([&] { EXPECT_NE(h.screen().find("Out of memory. Can't load Help file."), std::string::npos); });
    p.key(ESC);
    p.key(F1);
    check([&] { EXPECT_NE(h.screen().find("TANDRIX.HLP not available."), std::string::npos); });
    p.key(ESC);
    p.key(CTRL_X);
    EXPECT_TRUE(h.start_and_run({"-m", "192K"}));
    EXPECT_EQ(h.editor().help.image_pos, NULL_POS);
    EXPECT_GT(h.editor().text.free_bytes(), 150000u);
}

}  // namespace
}  // namespace tdx
