// The terminal input decoder against byte sequences measured in real terminals:
// each key must come out as the BIOS pair of an enhanced keyboard with the
// right modifier flags, and nothing else may ever come out of a sequence.
#include "platform/vt_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace tdx {
namespace {

// Events in a compact form: "4D/E0+04" a key with flags, "S08" a shift change,
// "M76,36d" a mouse event (d down, u up), "W-" / "W+" a wheel notch up or
// down, "P'...'" a paste.
std::string show(const std::vector<InputEvent>& events) {
    // The text form lets one string comparison check a whole event list, its order and its length.
    // No events give an empty string, which is how the tables state that a sequence yields
    // nothing.
    std::string s;
    char buf[64];
    for (const InputEvent& e : events) {
        if (!s.empty()) s += ' ';
        switch (e.kind) {
        case InputEvent::Kind::Key:
            std::snprintf(buf, sizeof buf, "%02X/%02X", e.key.scan, e.key.ch);
            s += buf;
            // The suffix needs both a zero character byte and a code point. F1 has neither and
            // prints 3B/00, é prints 00/82 although it carries U+00E9, and the euro sign, which
            // code page 437 lacks, prints 00/00U+20AC.
            if (e.key.ch == 0 && e.key.cp) {  // a character the code page lacks: its code point alone
                std::snprintf(buf, sizeof buf, "U+%04X", unsigned(e.key.cp));
                s += buf;
            }
            // Flags of zero are left out, so an expectation without a plus sign also states that
            // no modifier was reported. The bits used in the expectations are 01 right Shift, 02
            // left Shift, 04 Ctrl, 08 Alt, 20 Num Lock and 40 Caps Lock.
            if (e.flags) {
                std::snprintf(buf, sizeof buf, "+%02X", e.flags);
                s += buf;
            }
            break;
        case InputEvent::Kind::ShiftChange:
            // A shift change prints its flags even when they are zero, since S00 is the moment the
            // last modifier was let go.
            std::snprintf(buf, sizeof buf, "S%02X", e.flags);
            s += buf;
            break;
        case InputEvent::Kind::Mouse:
            std::snprintf(buf, sizeof buf, "M%d,%d%c", e.mouse.x, e.mouse.y, e.mouse.left_down ? 'd' : 'u');
            s += buf;
            break;
        case InputEvent::Kind::Wheel:
            s += e.wheel < 0 ? "W-" : "W+";
            break;
        case InputEvent::Kind::Paste:
            s += "P'";
            for (char c : e.text) {
                // Where char is signed, a byte such as 0x82 would be negative and %02X would print
                // it as FFFFFF82. The cast keeps it at two digits.
                const auto b = static_cast<std::uint8_t>(c);
                if (b >= 0x20 && b < 0x7F) {
                    s += c;
                } else {
                    std::snprintf(buf, sizeof buf, "\\x%02X", b);
                    s += buf;
                }
            }
            s += "'";
            break;
        }
    }
    return s;
}

// Feeds the bytes at once and lets the timeouts pass.
std::string decode(const std::string& bytes, DecoderConfig config = {}) {
    // A new decoder for each call keeps held keys, half-read sequences and replies of one case out
    // of the next. The clock then jumps from 1000 to 100000, far beyond the longest wait tested
    // below (3000 ms for an open paste), so that whatever was held back comes out or is dropped
    // before the events are shown.
    VtDecoder d(config);
    std::vector<InputEvent> out;
    d.feed(bytes, 1000, out);
    d.advance(100000, out);
    return show(out);
}

// With this setting the terminal reports the modifier keys too, so the decoder emits shift changes
// for them. Shift+Enter as ESC [13;2u gives S02 1C/0D+02 here, but just 1C/0D+02 with the default
// configuration.
DecoderConfig kitty_config() {
    DecoderConfig c;
    c.kitty_keyboard = true;
    return c;
}

// The input is a std::string, not a C string, because a case may contain a NUL byte (Ctrl+Space)
// or be built at run time, like the overlong sequences.
struct Case {
    const char* what;
    std::string bytes;
    const char* expected;
};

// Runs each row through its own decoder. The trace names the row in a failure message, and a
// failed row does not stop the ones after it.
void run_table(const std::vector<Case>& cases, DecoderConfig config = {}) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decode(c.bytes, config), c.expected);
    }
}

// The pairs are scan code and character, so Ctrl+A, byte 0x01, becomes 1E/01+04: the scan code of
// the A key, the control character and the Ctrl flag. Alt arrives as an ESC prefix with no press
// or release of its own, so the decoder adds both: ESC x gives S08, then the key with character 0,
// then S00. Literals such as "\x1b" "F" are split because F is a hex digit and would otherwise be
// taken into the escape.
TEST(VtDecoder, LegacyBytesAreBiosKeys) {
    run_table({
        {"CR is Enter", "\r", "1C/0D"},
        {"LF is Ctrl+Enter (the page break)", "\n", "1C/0A+04"},
        {"DEL is Backspace", "\x7f", "0E/08"},
        {"BS is Backspace", "\x08", "0E/08"},
        {"Tab", "\t", "0F/09"},
        {"letters carry their scan codes", "aA1 ", "1E/61 1E/41 02/31 39/20"},
        {"Ctrl+A", "\x01", "1E/01+04"},
        {"Ctrl+O", "\x0f", "18/0F+04"},
        {"Ctrl+X", "\x18", "2D/18+04"},
        {"Ctrl+C, Ctrl+S, Ctrl+Q reach the editor", "\x03\x13\x11", "2E/03+04 1F/13+04 10/11+04"},
        {"Ctrl+V", "\x16", "2F/16+04"},
        {"NUL is Ctrl+Space", std::string(1, '\0'), "39/20+04"},
        {"Ctrl+backslash", "\x1c", "2B/1C+04"},
        {"Alt+x is wrapped in Alt down and up", "\x1bx", "S08 2D/00+08 S00"},
        {"Alt+Shift+F", "\x1b" "F", "S08 21/00+08 S00"},
        {"Alt+digits", "\x1b" "1\x1b" "9\x1b" "0", "S08 78/00+08 S00 S08 80/00+08 S00 S08 81/00+08 S00"},
        {"Alt+Enter", "\x1b\r", "S08 1C/00+08 S00"},
        {"Alt+Backspace", "\x1b\x7f", "S08 0E/00+08 S00"},
        {"ESC TAB is the Linux console's Shift+Tab", "\x1b\t", "0F/00+02"},
        {"Shift+Tab", "\x1b[Z", "0F/00+02"},
        {"two ESCs: an Esc key, then Alt+x", "\x1b\x1bx", "01/1B S08 2D/00+08 S00"},
    });
}

// In the xterm form the second parameter is 1 plus a bit mask: Shift 1, Alt 2, Ctrl 4, Meta 8. So
// ESC [1;6C has 6 - 1 = 5, Shift and Ctrl, and gives 74/E0+06. The rxvt forms carry the modifier
// in the final byte instead: $ for Shift, ^ for Ctrl, @ for both, and lower-case letters for
// arrows. Both families must end in the same BIOS pair.
TEST(VtDecoder, CursorAndEditingKeysOfXtermVteTmuxAndRxvt) {
    run_table({
        {"arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", "48/E0 50/E0 4D/E0 4B/E0"},
        {"Home End", "\x1b[H\x1b[F", "47/E0 4F/E0"},
        {"cursor-key mode (SS3)", "\x1bOA\x1bOH\x1bOF", "48/E0 47/E0 4F/E0"},
        {"Shift+Up", "\x1b[1;2A", "48/E0+02"},
        {"Ctrl+Right", "\x1b[1;5C", "74/E0+04"},
        {"Ctrl+Left", "\x1b[1;5D", "73/E0+04"},
        {"Ctrl+Up Ctrl+Down", "\x1b[1;5A\x1b[1;5B", "8D/E0+04 91/E0+04"},
        {"Ctrl+Shift+Right", "\x1b[1;6C", "74/E0+06"},
        {"Ctrl+Home Ctrl+End", "\x1b[1;5H\x1b[1;5F", "77/E0+04 75/E0+04"},
        {"Alt+Up is wrapped in Alt", "\x1b[1;3A", "S08 98/00+08 S00"},
        {"xterm Meta counts as Alt", "\x1b[1;9A", "S08 98/00+08 S00"},
        {"Ins Del PgUp PgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", "52/E0 53/E0 49/E0 51/E0"},
        {"Ctrl+Ins", "\x1b[2;5~", "92/E0+04"},
        {"Shift+Ins", "\x1b[2;2~", "52/E0+02"},
        {"Shift+Del is Del with Shift", "\x1b[3;2~", "53/E0+02"},
        {"Ctrl+Del", "\x1b[3;5~", "93/E0+04"},
        {"Ctrl+PgUp Ctrl+PgDn", "\x1b[5;5~\x1b[6;5~", "84/E0+04 76/E0+04"},
        {"tmux and console Home End", "\x1b[1~\x1b[4~", "47/E0 4F/E0"},
        {"rxvt Home End", "\x1b[7~\x1b[8~", "47/E0 4F/E0"},
        {"rxvt Shift+Ins", "\x1b[2$", "52/E0+02"},
        {"rxvt Ctrl+Del", "\x1b[3^", "93/E0+04"},
        {"rxvt Ctrl+Shift+PgUp", "\x1b[5@", "84/E0+06"},
        {"rxvt Shift+Up", "\x1b[a", "48/E0+02"},
        {"rxvt Ctrl+Right", "\x1bOc", "74/E0+04"},
        {"keypad 5", "\x1b[E\x1bOE\x1b[G", "4C/00 4C/00 4C/00"},
        {"keypad Enter (application mode)", "\x1bOM", "E0/0D"},
        {"keypad digits and operators (application mode)", "\x1bOp\x1bOw\x1bOk\x1bOn",
         "52/30 47/37 4E/2B 53/2E"},
    });
}

// Each modifier has its own range of scan codes: F1 is 3B alone, 54 with Shift, 5E with Ctrl and
// 68 with Alt. Plain F10 yields no key event, just Alt going down and up, while Shift+F10 and
// Ctrl+F10 stay ordinary keys. The numbers before the tilde have gaps (15, then 17 to 21, then 23
// and 24), so they cannot be turned into key numbers by one subtraction.
TEST(VtDecoder, FunctionKeys) {
    run_table({
        {"F1-F4 (SS3)", "\x1bOP\x1bOQ\x1bOR\x1bOS", "3B/00 3C/00 3D/00 3E/00"},
        {"F5-F9", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~", "3F/00 40/00 41/00 42/00 43/00"},
        {"F11 F12", "\x1b[23~\x1b[24~", "85/00 86/00"},
        {"Shift+F1", "\x1b[1;2P", "54/00+02"},
        {"Ctrl+F1", "\x1b[1;5P", "5E/00+04"},
        {"Alt+F1", "\x1b[1;3P", "S08 68/00+08 S00"},
        {"Shift+F5", "\x1b[15;2~", "58/00+02"},
        {"Shift+F10", "\x1b[21;2~", "5D/00+02"},
        {"Ctrl+F10", "\x1b[21;5~", "67/00+04"},
        {"Shift+F11 Ctrl+F12", "\x1b[23;2~\x1b[24;5~", "87/00+02 8A/00+04"},
        {"F10 is Alt pressed and released alone", "\x1b[21~", "S08 S00"},
        {"F1-F4 in the vt220 form", "\x1b[11~\x1b[14~", "3B/00 3E/00"},
        {"rxvt Ctrl+F1", "\x1b[11^", "5E/00+04"},
        {"Linux console F1 F5", "\x1b[[A\x1b[[E", "3B/00 3F/00"},
        {"Linux console and rxvt Shift+F3 Shift+F10", "\x1b[25~\x1b[34~", "56/00+02 5D/00+02"},
        {"old SS3 modifier form", "\x1bO5P", "5E/00+04"},
    });
}

// The same pair of modifier and character comes in two forms, ESC [27;5;109~ and ESC [109;5u, and
// both must give 32/0D+04. The character is 0D as for Enter, and the scan code 32 of the M key
// tells them apart. Ctrl+Shift+V may name the shifted letter (86) or the plain one (118), with the
// same result. Shift with a printable character is plain text and carries no flag. Ctrl+1 has no
// BIOS code and yields nothing.
TEST(VtDecoder, ModifyOtherKeysTellsApartWhatLegacyBytesCannot) {
    run_table({
        {"Ctrl+M is not Enter", "\x1b[27;5;109~", "32/0D+04"},
        {"Ctrl+Enter", "\x1b[27;5;13~", "1C/0A+04"},
        {"Ctrl+J is not Ctrl+Enter", "\x1b[27;5;106~", "24/0A+04"},
        {"Shift+Enter", "\x1b[27;2;13~", "1C/0D+02"},
        {"Ctrl+I is not Tab", "\x1b[27;5;105~", "17/09+04"},
        {"Ctrl+Tab", "\x1b[27;5;9~", "94/00+04"},
        {"Ctrl+Shift+V", "\x1b[27;6;86~", "2F/16+06"},
        {"Ctrl+A", "\x1b[27;5;97~", "1E/01+04"},
        {"Ctrl+Space", "\x1b[27;5;32~", "39/20+04"},
        {"Shift+a comes back as the text A", "\x1b[27;2;65~", "1E/41"},
        {"Alt+x", "\x1b[27;3;120~", "S08 2D/00+08 S00"},
        {"Ctrl+Alt+a", "\x1b[27;7;97~", "S0C 1E/00+0C S00"},
        {"mlterm and tmux form: Ctrl+M", "\x1b[109;5u", "32/0D+04"},
        {"tmux Ctrl+Enter and Shift+Enter", "\x1b[13;5u\x1b[13;2u", "1C/0A+04 1C/0D+02"},
        {"tmux Ctrl+Tab", "\x1b[9;5u", "94/00+04"},
        {"mlterm Ctrl+Shift+V", "\x1b[86;6u", "2F/16+06"},
        {"kitty at flags 0: Ctrl+Shift+V", "\x1b[118;6u", "2F/16+06"},
        {"Ctrl with a key the PC has no code for", "\x1b[27;5;49~", ""},
    });
}

// The fields are key:shifted:base-layout ; modifiers:event ; text, with event 1 a press, 2 a
// repeat and 3 a release. Modifiers are again 1 plus a mask, in which 64 is Caps Lock and 128 Num
// Lock, so 129 gives S20. A release yields no key event, but the release of a modifier key changes
// the shift state even when its own report still counts that key as held, as in 57442;5:3. The
// mask does not say which Shift is down; the earlier press of key 57447 does, hence flags 05 and
// not 06.
TEST(VtDecoder, KittyProtocolTracksModifierKeys) {
    run_table({
        {"Enter press and release", "\x1b[13u\x1b[13;1:3u", "1C/0D"},
        {"Enter repeat", "\x1b[13u\x1b[13;1:2u", "1C/0D 1C/0D"},
        {"Esc", "\x1b[27u", "01/1B"},
        {"Ctrl+M with Ctrl held", "\x1b[57442u\x1b[109;5u\x1b[109;5:3u\x1b[57442;5:3u", "S04 32/0D+04 S00"},
        {"left Shift and A", "\x1b[57441u\x1b[97:65;2;65u\x1b[97:65;2:3u\x1b[57441;2:3u", "S02 1E/41+02 S00"},
        {"right Shift, Ctrl, V: the right Shift bit", "\x1b[57447u\x1b[57442;2u\x1b[118:86;6u",
         "S01 S05 2F/16+05"},
        {"bare left Alt", "\x1b[57443u\x1b[57443;3:3u", "S08 S00"},
        {"bare right Alt", "\x1b[57449u\x1b[57449;3:3u", "S08 S00"},
        {"bare Alt as foot writes it", "\x1b[57443;1:1u\x1b[57443;1:3u", "S08 S00"},
        {"Alt+f", "\x1b[57443u\x1b[102;3u\x1b[102;3:3u\x1b[57443;3:3u", "S08 21/00+08 S00"},
        {"Alt with a Cyrillic letter uses the base-layout key", "\x1b[57443u\x1b[1092::97;3u\x1b[57443;3:3u",
         "S08 1E/00+08 S00"},
        {"Caps Lock goes on, then a key reports it", "\x1b[57358u\x1b[57358;65:3u\x1b[97;65;65u", "S40 1E/41"},
        {"Num Lock state from a key's report", "\x1b[97;129;97u", "S20 1E/61"},
        {"text of kitty and foot", "\x1b[97;;97u\x1b[97;1:1;97u", "1E/61 1E/61"},
        {"Shift+Enter", "\x1b[13;2u", "S02 1C/0D+02"},
        {"F1 press and release", "\x1b[P\x1b[1;1:3P", "3B/00"},
        {"F10 is the Alt tap here too", "\x1b[21~\x1b[21;1:3~", "S08 S00"},
        {"keypad Enter and Home", "\x1b[57414u\x1b[57423u", "E0/0D 47/00"},
        {"keypad 7 with Num Lock", "\x1b[57406;129u", "S20 47/37"},
        {"keypad +", "\x1b[57413u", "4E/2B"},
        {"Alt in the old form is still wrapped", "\x1bx", "S08 2D/00+08 S00"},
        {"a lost Alt release is mended by the next key", "\x1b[57443u\x1b[97u", "S08 S00 1E/61"},
        {"a paste lets a held Alt go: its next press is seen",
         "\x1b[57443u\x1b[200~x\x1b[201~\x1b[57443u\x1b[57443;1:3u", "S08 P'x' S08 S00"},
    }, kitty_config());
}

// The Linux console sends no modifiers in its sequences; the shift state polled
// from the console supplies them.
TEST(VtDecoder, LinuxConsoleModifiersComeFromThePolledState) {
    // With this setting the decoder combines two sources, the bytes and the polled shift state, so
    // each case needs both.
    DecoderConfig console;
    console.external_modifiers = true;
    struct PolledCase {
        const char* what;
        std::uint8_t polled;
        std::string bytes;
        const char* expected;
    };
    // The polled flags fill in for sequences that carry no modifiers, and lose to those that do:
    // with Ctrl polled, ESC [1;2C is still Shift+Right. Either Shift key comes out as flag 02 on
    // the key. ESC [23~ means F11 elsewhere, but Shift+F1 when Shift is polled. After Alt+x the
    // closing shift change returns to the polled state, S08, not to S00, because Alt is still
    // down.
    const PolledCase cases[] = {
        {"Ctrl+Right", shift::CTRL, "\x1b[C", "74/E0+04"},
        {"Ctrl+Ins copies", shift::CTRL, "\x1b[2~", "92/E0+04"},
        {"Ctrl+Enter is the page break", shift::CTRL, "\r", "1C/0A+04"},
        {"Shift+Del cuts", shift::RIGHT_SHIFT, "\x1b[3~", "53/E0+02"},
        {"Shift+F1 arrives as F11", shift::LEFT_SHIFT, "\x1b[23~", "54/00+02"},
        {"F10 is the Alt tap here too", 0, "\x1b[21~", "S08 S00"},
        {"Alt+x ends with Alt still held", shift::ALT, "\x1bx", "S08 2D/00+08 S08"},
        {"letters keep their own form", shift::LEFT_SHIFT, "A", "1E/41"},
        {"a sequence's own modifiers win", shift::CTRL, "\x1b[1;2C", "4D/E0+02"},
    };
    for (const PolledCase& c : cases) {
        SCOPED_TRACE(c.what);
        VtDecoder d(console);
        // The polled state is set before the bytes are fed, so that the keys decoded from them can
        // take it up.
        d.set_external_flags(c.polled);
        std::vector<InputEvent> out;
        d.feed(c.bytes, 0, out);
        d.advance(1000, out);
        EXPECT_EQ(show(out), c.expected);
    }
}

TEST(VtDecoder, TypedCharactersBecomeCodePageBytes) {
    // A character beyond ASCII has no key of its own, so its scan code is 00. The bytes C3 A9 are
    // U+00E9, which is 82 in code page 437. The key keeps the code point beside the byte, since
    // several characters can share one byte: β and ß are both E1.
    VtDecoder d;
    std::vector<InputEvent> out;
    d.feed("\xc3\xa9\xc3\xbc\xe2\x96\x91\xce\xb2", 0, out);  // é ü ░ and β for ß
    EXPECT_EQ(show(out), "00/82 00/81 00/B0 00/E1");
    EXPECT_EQ(d.take_rejected_chars(), 0);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].key.cp, U'\u00E9') << "the code point comes along, for a UTF-8 document";
    EXPECT_EQ(out[3].key.cp, U'\u03B2') << "the character typed, not the code page's alternate";

    out.clear();
    // In code page 437 the glyph ☺ sits at 0x01, the character byte of Ctrl+A. Passing that byte
    // on would turn a typed character into a command, so the byte stays 0 and the code point
    // carries it.
    d.feed("\xe2\x82\xac\xe2\x98\xba", 0, out);  // € is not in 437; ☺ is a control code's glyph
    EXPECT_EQ(show(out), "00/00U+20AC 00/00U+263A") << "the code point alone, no control code";
    EXPECT_EQ(d.take_rejected_chars(), 0) << "the editor decides: a code page document beeps";
    EXPECT_EQ(decode("a\xc2\x85"), "1E/61") << "a C1 control is no character";

    DecoderConfig cp850;
    cp850.code_page = 850;
    EXPECT_EQ(decode("\xc3\xb8", cp850), "00/9B");  // ø
    EXPECT_EQ(decode("\xc3\xb8"), "00/ED");          // ø as the 437 alternate of φ
    // The lead byte C3 needs a continuation byte from 80 to BF. 28 is not one, so the pair breaks
    // and 28 is read afresh as an opening parenthesis.
    EXPECT_EQ(decode("\xc3\x28"), "0A/28") << "a broken character is dropped, the next byte kept";
}

// A terminal that is not in UTF-8 types one byte a character in its own set.
TEST(VtDecoder, TypedBytesOfATerminalNotInUtf8) {
    // The byte goes through the terminal's character set to Unicode and from there to the code
    // page: E9 is U+00E9, then 82. The key events match those of a UTF-8 terminal.
    DecoderConfig latin1;
    latin1.charset = terminal_charset("ISO-8859-1");
    EXPECT_EQ(decode("\xe9\xfc", latin1), "00/82 00/81");  // é ü
    EXPECT_EQ(decode("\x1b\xe9" "a", latin1), decode("\x1b\xc3\xa9" "a")) << "Alt as ESC, as in UTF-8";
    VtDecoder d(latin1);
    std::vector<InputEvent> out;
    // The two bytes fail in different ways. A4 is a real character that the code page lacks, so it
    // still comes out as a key with its code point. 85 has no character in the set, so it yields
    // no event and is counted as rejected.
    d.feed("\xa4\x85", 0, out);  // ¤ is not in 437; 0x85 is no character
    EXPECT_EQ(show(out), "00/00U+00A4");
    EXPECT_EQ(d.take_rejected_chars(), 1);
    EXPECT_EQ(decode("\x1b[200~caf\xe9\x1b[201~", latin1), "P'caf\\x82'");

    // This set has no characters above 7F, so C3 and A9 are refused one by one: two rejections,
    // where a UTF-8 terminal would have typed one é.
    DecoderConfig ascii;
    ascii.charset = terminal_charset("ANSI_X3.4-1968");
    VtDecoder a(ascii);
    // The decoder appends to the vector it is given, so events of the previous decoder must be
    // cleared first.
    out.clear();
    a.feed("\xc3\xa9", 0, out);
    EXPECT_EQ(show(out), "") << "not read as UTF-8";
    EXPECT_EQ(a.take_rejected_chars(), 2);
}

// Ctrl+Z yields no key event in the plain, modifyOtherKeys or CSI u form; it raises a counter
// instead. Taking the counter also resets it, so the second call gives 0 and one keystroke cannot
// suspend twice.
TEST(VtDecoder, CtrlZIsASuspendRequestInEveryForm) {
    for (const char* bytes : {"\x1a", "\x1b[27;5;122~", "\x1b[122;5u"}) {
        SCOPED_TRACE(bytes);
        VtDecoder d;
        std::vector<InputEvent> out;
        d.feed(bytes, 0, out);
        EXPECT_EQ(show(out), "");
        EXPECT_EQ(d.take_suspend_requests(), 1);
        EXPECT_EQ(d.take_suspend_requests(), 0);
    }
}

// A cell becomes the centre of an 8 by 8 pixel square: column 10 is 9 * 8 + 4 = 76 and row 5 is 4
// * 8 + 4 = 36. Positions past the grid stop at column 80 and row 50, so 636,396. In the button
// number 4 is Shift, 16 Ctrl, 32 motion and 64 the wheel, so 69 is still wheel down. The X10 form
// adds 32 to each value: a space is button 0, ! is cell 1, and # is button 3, a release.
TEST(VtDecoder, MouseReportsAreLeftButtonPixels) {
    run_table({
        {"press at the top-left cell", "\x1b[<0;1;1M", "M4,4d"},
        {"press, drag, release", "\x1b[<0;10;5M\x1b[<32;12;5M\x1b[<0;12;5m", "M76,36d M92,36d M92,36u"},
        {"Ctrl+click is a click", "\x1b[<16;3;2M", "M20,12d"},
        {"right and middle buttons and the sideways wheel are ignored",
         "\x1b[<2;3;3M\x1b[<2;3;3m\x1b[<1;3;3M\x1b[<66;3;3M\x1b[<67;3;3M\x1b[<128;3;3M", ""},
        {"the wheel is a notch up or down", "\x1b[<64;3;3M\x1b[<65;3;3M\x1b[<69;3;3M", "W- W+ W+"},
        {"X10 wheel", "\x1b[M`!!\x1b[Ma!!", "W- W+"},
        {"motion without the left button is ignored", "\x1b[<32;5;5M", ""},
        {"beyond the grid is clamped", "\x1b[<0;200;90M", "M636,396d"},
        {"X10 form press and release", "\x1b[M !!\x1b[M#!!", "M4,4d M4,4u"},
    });
    // Once the size of a cell is known, reports count in the terminal's pixels and are scaled to 8
    // by 8 cells: 95 * 8 / 10 = 76 and 45 * 8 / 20 = 18. The place inside the cell is kept; the
    // centre of that third row would be 20.
    DecoderConfig pixels;
    pixels.cell_pixel_width = 10;
    pixels.cell_pixel_height = 20;
    EXPECT_EQ(decode("\x1b[<0;95;45M", pixels), "M76,18d") << "1016 pixels, 10 x 20 cells";
}

// CR LF, a lone LF and a lone CR each become one CR LF, so the pair must not count as two breaks.
// An ESC inside the paste that does not begin the end marker is dropped like other control bytes,
// and the printable bytes after it stay as text: ESC [A leaves [A.
TEST(VtDecoder, BracketedPasteIsOneBlockOfText) {
    run_table({
        {"line breaks become CR LF, tabs stay",
         "\x1b[200~ab\r\ncd\ne\rf\tg\x1b[201~", "P'ab\\x0D\\x0Acd\\x0D\\x0Ae\\x0D\\x0Af\\x09g'"},
        {"keys inside a paste are text, control bytes dropped", "\x1b[200~\x1b[A\x03x\x1b[201~", "P'[Ax'"},
        {"UTF-8 in the code page", "\x1b[200~\xc3\xa9\x1b[201~", "P'\\x82'"},
        {"a page break survives", "\x1b[200~a\x0c" "b\x1b[201~", "P'a\\x0Cb'"},
        {"an empty paste is nothing", "\x1b[200~\x1b[201~", ""},
        {"keys after the paste are keys again", "\x1b[200~a\x1b[201~\r", "P'a' 1C/0D"},
    });
    // The end marker ESC [201~ is cut between two feeds. The decoder has to remember the part it
    // has seen, or the paste would stay open and take in "1~" as text.
    VtDecoder d;
    std::vector<InputEvent> out;
    d.feed("\x1b[200~\xe2\x82\xac\xe2\x82\xac", 0, out);
    d.feed("x\x1b[20", 1, out);
    d.feed("1~", 2, out);
    EXPECT_EQ(show(out), "P'x'") << "split end marker";
    EXPECT_EQ(d.take_rejected_chars(), 1) << "one beep for the whole paste";
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].utf8_text, "\xe2\x82\xac\xe2\x82\xacx") << "the UTF-8 form keeps every character";

    out.clear();
    VtDecoder u;
    // A paste is delivered in two forms at once. In the code page form → is dropped, because its
    // place in 437 is a control code, while the UTF-8 form keeps it. Line breaks and dropped
    // controls are treated alike in both.
    u.feed("\x1b[200~\xc3\xa9\xce\xb2\n\x03\xc2\x85\xe2\x86\x92\x1b[201~", 0, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].text, "\x82\xe1\r\n") << "β as the code page's ß; → only a control code's glyph";
    EXPECT_EQ(out[0].utf8_text, "\xc3\xa9\xce\xb2\r\n\xe2\x86\x92") << "controls, C1 ones too, dropped in both";
}

TEST(VtDecoder, QueryRepliesAreParsedNeverKeys) {
    VtDecoder d;
    std::vector<InputEvent> out;
    d.feed("\x1b[?31u\x1b[?2026;2$y\x1b[?1016;1$y\x1bP>|XTerm(379)\x1b\\\x1b_Gi=31;OK\x1b\\"
           "\x1b[>41;379;0c\x1b[>4;0m\x1b[8;30;100t\x1bP!|00000000\x1b\\\x1b]11;rgb:0000/0000/0000\x07"
           "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c",
           0, out);
    d.advance(1000, out);
    EXPECT_EQ(show(out), "");
    const TerminalReplies& r = d.replies();
    EXPECT_EQ(r.kitty_keyboard_flags, 31);
    EXPECT_EQ(r.sync_output_mode, 2);
    EXPECT_EQ(r.sgr_pixels_mode, 1);
    EXPECT_EQ(r.version, "XTerm(379)");
    EXPECT_TRUE(r.kitty_graphics);
    EXPECT_TRUE(r.secondary_attributes);
    EXPECT_EQ(r.da2, (std::vector<int>{41, 379, 0}));
    EXPECT_TRUE(r.primary_attributes);
    EXPECT_EQ(r.da1.front(), 64);
    EXPECT_EQ(r.da1.size(), 12u);

    // Here just the primary attributes arrive. Terminals answer queries in order, so a query sent
    // earlier that still reads -1 by then will get no answer. -1 also keeps "no reply" apart from
    // a reported value of 0.
    VtDecoder quiet;
    quiet.feed("\x1b[?62;c", 0, out);
    EXPECT_EQ(quiet.replies().kitty_keyboard_flags, -1) << "no kitty reply before the sentinel";
    EXPECT_EQ(quiet.replies().sync_output_mode, -1);
}

TEST(VtDecoder, DeadlinesForEscAndUnfinishedSequences) {
    struct Feed {
        std::int64_t at;
        std::string bytes;
    };
    struct TimedCase {
        const char* what;
        std::vector<Feed> feeds;
        std::int64_t advance_to;
        const char* expected;
    };
    // The two sides of each limit are tested: at 24 ms a lone ESC is still held, at 25 ms it is
    // the Esc key. An unfinished sequence gets 50 ms and an open paste 3000 ms. ESC [ and ESC O
    // are also what Alt+[ and Alt+Shift+O send, so when nothing follows they become those keys and
    // are not dropped.
    const std::vector<TimedCase> cases = {
        {"a lone ESC waits 25 ms", {{0, "\x1b"}}, 24, ""},
        {"then it is the Esc key", {{0, "\x1b"}}, 25, "01/1B"},
        {"ESC then x within 25 ms is Alt+x", {{0, "\x1b"}, {10, "x"}}, 10, "S08 2D/00+08 S00"},
        {"ESC then x later is Esc, x", {{0, "\x1b"}, {30, "x"}}, 30, "01/1B 2D/78"},
        {"a sequence split in two", {{0, "\x1b[1;"}, {20, "5C"}}, 20, "74/E0+04"},
        {"an unfinished sequence is dropped after 50 ms", {{0, "\x1b[1;5"}, {60, "a"}}, 60, "1E/61"},
        {"...and not before", {{0, "\x1b[1;5"}, {40, "A"}}, 40, "8D/E0+04"},
        {"ESC [ alone is Alt+[", {{0, "\x1b["}}, 50, "S08 1A/00+08 S00"},
        {"ESC O alone is Alt+Shift+O", {{0, "\x1bO"}}, 50, "S08 18/00+08 S00"},
        {"a character split in two", {{0, "\xc3"}, {5, "\xa9"}}, 5, "00/82"},
        {"an unterminated paste waits three seconds", {{0, "\x1b[200~abc"}}, 2999, ""},
        {"...then it is delivered", {{0, "\x1b[200~abc"}}, 3000, "P'abc'"},
    };
    for (const TimedCase& c : cases) {
        SCOPED_TRACE(c.what);
        VtDecoder d;
        std::vector<InputEvent> out;
        // The clock is not advanced between the feeds, so feed itself must settle what has run out
        // before it reads new bytes. With ESC at 0 and x at 30, the Esc key has to come out first
        // and x must not turn into Alt+x.
        for (const Feed& f : c.feeds) d.feed(f.bytes, f.at, out);
        d.advance(c.advance_to, out);
        EXPECT_EQ(show(out), c.expected);
    }
    VtDecoder d;
    std::vector<InputEvent> out;
    // -1 means that nothing is pending. Otherwise the deadline is an absolute time counted from
    // the latest bytes: 100 + 25 = 125 for the lone ESC, then 110 + 50 = 160 once the sequence has
    // begun.
    EXPECT_EQ(d.deadline(), -1);
    d.feed("\x1b", 100, out);
    EXPECT_EQ(d.deadline(), 125);
    d.feed("[1", 110, out);
    EXPECT_EQ(d.deadline(), 160);
}

// The byte after each bad sequence shows where the decoder picks up again: it must be read as a
// key, with nothing of the sequence leaking out before it. Length does not end a sequence; the
// 1000 digits are swallowed up to their final A. Two things cut one short: a control byte, which
// is then handled as itself, and a new ESC sequence inside an unterminated string.
TEST(VtDecoder, MalformedAndOverlongSequencesAreDroppedWhole) {
    run_table({
        {"unknown final", "\x1b[12;34qa", "1E/61"},
        {"parameter after intermediate", "\x1b[1 1Aa", "1E/61"},
        {"broken by a control byte, which is kept", "\x1b[1;5\r", "1C/0D"},
        {"a 1000-byte CSI", "\x1b[" + std::string(1000, '1') + "Ab", "30/62"},
        {"a huge DCS", "\x1bP" + std::string(10000, 'x') + "\x1b\\c", "2E/63"},
        {"an unterminated string before a key", "\x1b]0;title\x1b[A", "48/E0"},
        {"focus reports", "\x1b[I\x1b[O", ""},
        {"a cursor report", "\x1b[12;40R", ""},
    });
}

// ---- randomised ------------------------------------------------------------

// Random bytes in random pieces at random times: the decoder never crashes,
// never waits forever and never yields more events than bytes can encode.
TEST(VtDecoderFuzz, RandomBytesNeverHangOrFlood) {
    // The seed is fixed, so a failing round can be repeated.
    std::mt19937 rng(20240601);
    for (int round = 0; round < 300; ++round) {
        VtDecoder d(round % 2 ? kitty_config() : DecoderConfig{});
        std::vector<InputEvent> out;
        std::string bytes(std::uniform_int_distribution<int>(1, 3000)(rng), '\0');
        // Mostly escape-sequence material, so that the odd paths are reached.
        const std::string alphabet = "\x1b[O;:<?>0123456789~uMm$^@PA_\\\x07\xc3\xa9 \r";
        // Three bytes in four come from the alphabet and the rest can have any value, NUL and
        // invalid UTF-8 included.
        for (char& c : bytes)
            c = rng() % 4 ? alphabet[rng() % alphabet.size()] : char(rng() & 0xFF);
        std::int64_t now = 0;
        for (std::size_t pos = 0; pos < bytes.size();) {
            const std::size_t n = std::min<std::size_t>(bytes.size() - pos, 1 + rng() % 40);
            d.feed(std::string_view(bytes).substr(pos, n), now, out);
            pos += n;
            // The gaps run from 0 to 59 ms, so some pieces arrive in time and others after the 25
            // ms or 50 ms limit.
            now += rng() % 60;
            d.advance(now, out);
        }
        d.advance(now + 100000, out);
        // After a wait of 100 seconds nothing may be pending, not even an unterminated paste. A
        // deadline left over here would mean a state the decoder cannot leave.
        EXPECT_EQ(d.deadline(), -1);
        // Three events a byte is a loose upper bound: ESC x makes three events out of two bytes.
        EXPECT_LE(out.size(), bytes.size() * 3) << "round " << round;
    }
}

// Known key sequences, unknown sequences and text, joined and cut at random
// places: exactly the keys of the known ones and the text come out, and no
// byte of an unknown sequence ever becomes a key.
TEST(VtDecoderFuzz, RandomSplitsOfValidStreams) {
    // Each entry is complete in itself. A lone ESC could not be listed, because it would join with
    // whatever entry follows. The replies expect no events, and the names stay empty since the
    // round number is what identifies a failure.
    const std::vector<Case> known = {
        {"", "\x1b[1;5C", "74/E0+04"}, {"", "\x1b[3;2~", "53/E0+02"}, {"", "\x1bOP", "3B/00"},
        {"", "\x1b[27;5;109~", "32/0D+04"}, {"", "\x1bx", "S08 2D/00+08 S00"}, {"", "\r", "1C/0D"},
        {"", "\xc3\xa9", "00/82"}, {"", "\x1b[[B", "3C/00"}, {"", "\x1b[200~p\r\x1b[201~", "P'p\\x0D\\x0A'"},
        {"", "\x1b[?62;c", ""}, {"", "\x1bP>|kitty(0.26.5)\x1b\\", ""}, {"", "\x1b[24;5~", "8A/00+04"},
        {"", "q", "10/71"}, {"", "Z", "2C/5A"}, {"", "\x1b[109;5u", "32/0D+04"},
    };
    // Final bytes that have a meaning as keys or mouse reports, such as A to H, M, Z and u, are
    // left out; a random sequence ending in one could rightly produce an event. A key added to the
    // decoder with one of these finals must be removed from this list.
    const std::string finals = "IJKLNTWXYefghijklmnopqrstvwxyz";
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        std::string stream, expected;
        for (int t = 0; t < 40; ++t) {
            std::string bytes;
            const char* events = "";
            if (rng() % 3 == 0) {  // an unknown sequence: CSI, OSC or DCS with random contents
                const int kind = rng() % 3;
                bytes = kind == 0 ? "\x1b[" : kind == 1 ? "\x1b]" : "\x1bP";
                // One unknown sequence in three is 300 to 599 bytes long, the others 0 to 11. The
                // string contents stay within 0x20 to 0x7E, so no ESC or BEL can end a string
                // early and let its tail out as typed text.
                const int len = rng() % 3 == 0 ? 300 + rng() % 300 : rng() % 12;
                for (int i = 0; i < len; ++i)
                    bytes += kind == 0 ? "0123456789;:"[rng() % 12] : char(0x20 + rng() % 0x5F);
                bytes += kind == 0 ? std::string(1, finals[rng() % finals.size()]) : "\x1b\\";
            } else {
                const Case& c = known[rng() % known.size()];
                bytes = c.bytes;
                events = c.expected;
            }
            stream += bytes;
            if (*events) {
                // Joined with single spaces as show() does it, and entries without events add no
                // space, so the two strings can be compared directly.
                if (!expected.empty()) expected += ' ';
                expected += events;
            }
        }
        VtDecoder d;
        std::vector<InputEvent> out;
        std::int64_t now = 0;
        for (std::size_t pos = 0; pos < stream.size();) {
            // Pieces of 1 to 9 bytes cut through sequences, UTF-8 characters and paste markers
            // alike. The gaps of at most 19 ms stay below the 25 ms of a lone ESC, so a cut alone
            // must not change the result.
            const std::size_t n = std::min<std::size_t>(stream.size() - pos, 1 + rng() % 9);
            d.feed(std::string_view(stream).substr(pos, n), now, out);
            pos += n;
            now += rng() % 20;  // well inside every deadline
        }
        d.advance(now + 100000, out);
        ASSERT_EQ(show(out), expected) << "round " << round;
    }
}

}  // namespace
}  // namespace tdx
