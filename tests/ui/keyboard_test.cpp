// The key readers: classification, Alt letters, the repeat filter and the
// three-digit number field, over the headless platform's scripted input.
#include <gtest/gtest.h>

#include "platform/headless_platform.h"
#include "editor/editor.h"
#include "ui/keyboard.h"

namespace tdx {
namespace {

TEST(ClassifyKey, ExtendedByCharacterZeroOrE0WithScanCode) {
    struct Case {
        KeyEvent in;
        Key out;
    } cases[] = {
        {{0x1E, 'a'}, {'a', false, 0x1E, false}},
        {{0x4D, 0x00}, {0x4D, true, 0x4D, false}},   // numeric-pad Right
        {{0x4D, 0xE0}, {0x4D, true, 0x4D, false}},   // grey Right of an enhanced keyboard
        {{0x53, 0xE0}, {0x53, true, 0x53, false}},   // grey Del reads as the pad's Del
        {{0x00, 0xE0}, {0xE0, false, 0x00, false}},  // Alt+224 on the pad: the character
        {{0x32, 0x0D}, {0x0D, false, 0x32, false}},  // Ctrl+M keeps its scan code
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.in.scan) << "/" << int(c.in.ch));
        EXPECT_EQ(classify_key(c.in), c.out);
    }
}

TEST(AltLetter, LetterRowsDigitsAndNone) {
    EXPECT_EQ(alt_letter(0x10), 'Q');
    EXPECT_EQ(alt_letter(0x19), 'P');
    EXPECT_EQ(alt_letter(0x1A), '@');  // Alt+[
    EXPECT_EQ(alt_letter(0x1E), 'A');
    EXPECT_EQ(alt_letter(0x26), 'L');
    EXPECT_EQ(alt_letter(0x2C), 'Z');
    EXPECT_EQ(alt_letter(0x32), 'M');
    EXPECT_EQ(alt_letter(0x78), '1');
    EXPECT_EQ(alt_letter(0x7F), '8');
    EXPECT_EQ(alt_letter(0x80), '@');  // Alt+9 has no letter
    EXPECT_EQ(alt_letter(0x3B), '@');
}

struct KeyboardFixture : testing::Test {
    HeadlessPlatform p;
    Editor ed{p};
};

using keys::DOWN;
using keys::UP;

TEST_F(KeyboardFixture, RepeatFilterCollapsesQueuedRepeats) {
    p.keys_together({DOWN, DOWN, DOWN, DOWN});
    p.key(UP);
    // The first Down passes; the repeats that wait behind it collapse into the last.
    Key k = repeat_filter(ed, read_key(ed));
    EXPECT_EQ(k.code, 0x50);
    k = repeat_filter(ed, read_key(ed));
    EXPECT_EQ(k.code, 0x50);
    EXPECT_FALSE(p.key_waiting());  // the three queued repeats were used up by one
    k = repeat_filter(ed, read_key(ed));
    EXPECT_EQ(k.code, 0x48);
}

TEST_F(KeyboardFixture, RepeatFilterLetsACharacterThrough) {
    p.keys_together({DOWN, DOWN, KeyEvent{0x1E, 'a'}});
    EXPECT_EQ(repeat_filter(ed, read_key(ed)).code, 0x50);
    const Key k = repeat_filter(ed, read_key(ed));
    EXPECT_EQ(k.code, 'a');
    EXPECT_FALSE(k.extended);
    EXPECT_NE(ed.loop.last_repeat_key, 0x50);
}

TEST_F(KeyboardFixture, ReadDialogKeyTurnsArrowsIntoTabs) {
    p.key({0x4D, 0xE0});
    p.key({0x4B, 0xE0});
    const Key right = read_dialog_key(ed);
    EXPECT_EQ(right.code, 0x09);
    EXPECT_FALSE(right.extended);
    const Key left = read_dialog_key(ed);
    EXPECT_EQ(left.code, 0x0F);
    EXPECT_TRUE(left.extended);
}

TEST_F(KeyboardFixture, MouseButtonChangeIsReported) {
    p.mouse_at(80, 40, true);
    const Key k = read_key_or_mouse(ed);
    EXPECT_TRUE(k.mouse);
    EXPECT_TRUE(k.extended);
    EXPECT_EQ(k.code, 0);
}

std::string type_number(HeadlessPlatform& p, Editor& ed, const std::string& keys) {
    for (char c : keys) {
        if (c == '<')
            p.key({0x0E, 0x08});
        else if (c == '!')
            p.key({0x01, 0x1B});
        else if (c == '\n')
            p.key({0x1C, 0x0D});
        else if (c == '>')
            p.key({0x4D, 0xE0});  // an extended key: ignored
        else
            p.key({0, static_cast<std::uint8_t>(c)});
    }
    ed.screen.output_pos = ScreenPos{5, 10};
    return read_number_field(ed);
}

TEST_F(KeyboardFixture, NumberFieldRules) {
    struct Case {
        const char* keys;
        const char* result;
    } cases[] = {
        {"123", "123"},    // the third digit ends the field
        {"12\n", "12"},
        {"1x>2\n", "12"},  // other characters and extended keys are ignored
        {"12!", ""},       // Esc after digits: empty
        {"1<<5\n", "5"},   // Backspace with no digits is ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        HeadlessPlatform fresh;
        Editor e(fresh);
        EXPECT_EQ(type_number(fresh, e, c.keys), c.result);
    }
}

}  // namespace
}  // namespace tdx
