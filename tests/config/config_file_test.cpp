// TANDRIX.CFG in memory: the number helpers, loading and applying the image,
// the two store operations, and damaged files that must never lead outside
// the image.
#include <gtest/gtest.h>

#include <string>

#include "config/config_file.h"

namespace tdx {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(const std::string& s) { return Bytes(s.begin(), s.end()); }
std::string text_of(const Bytes& b) { return std::string(b.begin(), b.end()); }

// The file the program writes with every setting at its default.
const std::string DEFAULT_FILE = std::string("\x00\x00\x00\x20\x08\x4E\x00\x4E\r\n", 10) + "\x10" +
                                 "0,10,10,85,6,6,66,1" + std::string(20, ' ') + "\r\n";

// A file with these eight setting bytes and this format line (after the mark,
// not padded), ended by CR LF.
std::string config_file(const std::string& head, const std::string& line) {
    return head + "\r\n\x10" + line + "\r\n";
}
const std::string PLAIN_HEAD("\x00\x00\x0A\x20\x08\x4E\x00\x4E", 8);

ConfigState loaded(const std::string& file) {
    ConfigState cfg;
    const Bytes b = bytes_of(file);
    load_config_image(cfg, b, true);
    return cfg;
}

// The image's contents (without its end byte).
std::string image_text(const ConfigState& cfg) { return text_of(config_bytes_to_write(cfg)); }

std::string pad_line(std::string line) {
    line.resize(FORMAT_LINE_SIZE - 1, ' ');
    return line;
}

TEST(FormatDecimal, NoLeadingZerosAndAtLeastOneDigit) {
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0, "0"}, {7, "7"}, {10, "10"}, {250, "250"}, {65536, "65536"}, {4294967295u, "4294967295"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(format_decimal(value), text);
}

TEST(ParseDecimal, BlanksDigitsStopAndCap) {
    struct Case {
        std::string text;
        std::uint8_t value;
        std::size_t consumed;
    } cases[] = {
        {"66", 66, 2},
        {"", 0, 0},
        {" 1 2 ,", 12, 5},        // blanks are passed over wherever they stand
        {"10,5", 10, 2},          // stops at the comma
        {"2" + std::string(20, ' ') + "\r\n", 2, 21},
        {"300", 250, 3},          // capped
        {"A", 17, 1},             // every byte from '0' up is a digit
        {"65536", 0, 5},          // the sum is kept in 16 bits
        {"65785", 249, 5},
        {"99999999", 250, 8},
        {"\t5", 0, 0},            // a tab is not a blank
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << '"');
        std::size_t used = 99;
        EXPECT_EQ(parse_decimal(c.text, &used), c.value);
        EXPECT_EQ(used, c.consumed);
    }
}

TEST(ConfigFile, DefaultsMakeTheFiftyTwoByteFile) {
    ConfigState cfg;
    ASSERT_TRUE(config_image_empty(cfg));
    ensure_config_image(cfg, Settings{}, 0);
    EXPECT_EQ(image_text(cfg), DEFAULT_FILE);
    EXPECT_EQ(DEFAULT_FILE.size(), CONFIG_FILE_SIZE);
    EXPECT_EQ(cfg.config_image.back(), CONFIG_END);
}

TEST(ConfigFile, TheDefaultFileReadsBackAndTheNextFormatLineSaysFromFile) {
    ConfigState cfg = loaded(DEFAULT_FILE);
    ASSERT_FALSE(config_image_empty(cfg));
    Settings s;
    s.left_margin = 1;
    s.tab_width = 4;
    s.save_clipboard = 'Y';
    std::uint16_t saved = 99;
    apply_config(cfg, s, saved);
    Settings defaults;
    EXPECT_EQ(build_config_file(s, s.display_color, false), build_config_file(defaults, 0, false));
    EXPECT_EQ(saved, 0);
    EXPECT_TRUE(cfg.margins_from_file);

    store_format_line(cfg, s);
    EXPECT_EQ(image_text(cfg), DEFAULT_FILE.substr(0, 11) + "1" + DEFAULT_FILE.substr(12));
}

TEST(ConfigFile, AppliesEverySettingByteAndTheFormatLine) {
    const std::string head("\xFF\x01\x3C\x14\x04YyN", 8);  // 'y' is no word-wrap mode: 0
    ConfigState cfg = loaded(config_file(head, "1,5,5,80,3,3,60,2") + "\x1A");
    Settings s;
    std::uint16_t saved = 0;
    apply_config(cfg, s, saved);
    EXPECT_EQ(s.beep_off, 0xFF);
    EXPECT_EQ(s.startup_type_size, 1);
    EXPECT_EQ(s.display_color, 60);
    EXPECT_EQ(saved, 60);
    EXPECT_EQ(s.paragraph_mark, 0x14);
    EXPECT_EQ(s.tab_width, 4);
    EXPECT_EQ(s.save_clipboard, 'Y');
    EXPECT_EQ(s.word_wrap, 0);
    EXPECT_EQ(s.flicker_adjust, 'N');
    const std::uint8_t layout[] = {5, 5, 80, 3, 3, 60, 2};
    for (int f = 1; f <= 7; ++f) EXPECT_EQ(s.layout_field(f), layout[f - 1]) << "field " << f;
    // The 0x1A the document writer appends is not part of the image.
    EXPECT_EQ(image_text(cfg), config_file(head, "1,5,5,80,3,3,60,2"));
}

TEST(ConfigFile, FormatLineFields) {
    struct Case {
        const char* line;
        std::uint8_t layout[7];
    } cases[] = {
        {"0,300,10,85,6,6,66,1", {250, 10, 85, 6, 6, 66, 1}},
        {"0, 12 ,10,85,6,6,66,1", {12, 10, 85, 6, 6, 66, 1}},
        // A byte from ':' up is its own value, and the byte after it is passed over.
        {"0,A,Z;85,6,6,66,1", {65, 90, 85, 6, 6, 66, 1}},
        {"0,\xFF,10,85,6,6,66,1", {250, 10, 85, 6, 6, 66, 1}},
        // Ports 1 to 5 are kept; anything else is LPT1.
        {"0,10,10,85,6,6,66,5", {10, 10, 85, 6, 6, 66, 5}},
        {"0,10,10,85,6,6,66,0", {10, 10, 85, 6, 6, 66, 1}},
        {"0,10,10,85,6,6,66,9", {10, 10, 85, 6, 6, 66, 1}},
        {"0,10,10,85,6,6,66,:", {10, 10, 85, 6, 6, 66, 1}},
        // Fewer fields: the rest keep their defaults.
        {"0,1,2", {1, 2, 85, 6, 6, 66, 1}},
        {"0,1,2,3,4,5,6,3,99,99", {1, 2, 3, 4, 5, 6, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ConfigState cfg = loaded(config_file(PLAIN_HEAD, c.line));
        Settings s;
        std::uint16_t saved = 0;
        apply_config(cfg, s, saved);
        for (int f = 1; f <= 7; ++f) EXPECT_EQ(s.layout_field(f), c.layout[f - 1]) << "field " << f;
    }
}

TEST(ConfigFile, OutOfRangeSettingBytesGetTheirDefaults) {
    struct Case {
        int offset;
        std::uint8_t value;
    } cases[] = {
        {0, 0x01}, {0, 0x1A}, {1, 3}, {2, 15}, {2, 80}, {3, 0x41},
        {4, 0}, {4, 1}, {4, 11}, {5, 'y'}, {5, 0}, {6, 3}, {7, 'X'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "byte " << c.offset << " = " << int(c.value));
        std::string file = DEFAULT_FILE;
        file[c.offset] = char(c.value);
        ConfigState cfg = loaded(file);
        Settings s;
        s.display_color = 30;
        std::uint16_t saved = 30;
        apply_config(cfg, s, saved);
        EXPECT_EQ(build_config_file(s, saved, false), build_config_file(Settings{}, 0, false));
    }
    // The edges of the ranges are kept.
    const std::string edges("\x00\x02\x46\x11\x0A\x4E\x02\x59", 8);
    ConfigState cfg = loaded(config_file(edges, "0,10,10,85,6,6,66,1"));
    Settings s;
    std::uint16_t saved = 0;
    apply_config(cfg, s, saved);
    EXPECT_EQ(text_of(build_config_file(s, s.display_color, false)).substr(0, 8), edges);
}

TEST(ConfigFile, AFileOfTheWrongShapeIsIgnoredEntirely) {
    std::string wrong_mark = DEFAULT_FILE;
    wrong_mark[0] = char(0xFF);
    wrong_mark[10] = 'X';
    std::string wrong_lf = DEFAULT_FILE;
    wrong_lf[0] = char(0xFF);
    wrong_lf[9] = ' ';
    const std::string cases[] = {wrong_mark, wrong_lf, DEFAULT_FILE.substr(0, 10), ""};
    for (const std::string& file : cases) {
        SCOPED_TRACE(testing::Message() << "size " << file.size());
        ConfigState cfg = loaded(file);
        EXPECT_TRUE(config_image_empty(cfg));
        EXPECT_EQ(cfg.capacity, CONFIG_RESERVE);
        Settings s;
        std::uint16_t saved = 0;
        apply_config(cfg, s, saved);
        EXPECT_EQ(s.beep_off, 0x00);
        EXPECT_FALSE(cfg.margins_from_file);
    }
    // A file that was not found is empty whatever bytes come with it.
    ConfigState cfg;
    const Bytes b = bytes_of(DEFAULT_FILE);
    load_config_image(cfg, b, false);
    EXPECT_TRUE(config_image_empty(cfg));
}

TEST(StoreGeneralSettings, ChangesTheSettingBytesAndOnlyThePortDigit) {
    const std::string file = config_file(PLAIN_HEAD, pad_line("1,5,5,80,3,3,60,2"));
    ConfigState cfg = loaded(file);
    Settings s;
    std::uint16_t saved = 0;
    apply_config(cfg, s, saved);
    s.left_margin = 20;
    s.page_length = 72;
    s.printer_port = 1;
    s.tab_width = 4;
    s.beep_off = 0xFF;
    store_general_settings(cfg, s, 60);

    std::string expected = file;
    expected[0] = char(0xFF);
    expected[2] = char(60);
    expected[4] = char(4);
    expected[11 + std::string("1,5,5,80,3,3,60,").size()] = '1';
    EXPECT_EQ(image_text(cfg), expected);

    // An empty image is left for write time.
    ConfigState empty;
    store_general_settings(empty, s, 0);
    store_format_line(empty, s);
    EXPECT_TRUE(config_image_empty(empty));
}

TEST(StoreFormatLine, ReplacesTheLineAndLeavesTheSettingBytes) {
    const std::string head("\xFF\x00\x14\x20\x04YNN", 8);
    ConfigState cfg = loaded(config_file(head, pad_line("1,5,5,80,3,3,60,2")));
    Settings s;
    s.printer_port = 2;
    s.page_width = 132;
    store_format_line(cfg, s);
    EXPECT_EQ(image_text(cfg), config_file(head, pad_line("0,10,10,132,6,6,66,2")));
}

// Damaged format lines: whatever the line, reading and patching stay inside the
// image (the sanitizer build checks every access), the image never outgrows
// its room, and a line that cannot take a patch is rebuilt when there is room.
TEST(DamagedFormatLine, ReadingAndPatchingStayInsideTheImage) {
    const std::string long_tail = pad_line("0,10,10,85,6,6,66,1") + "   7777";
    struct Case {
        const char* what;
        std::string file;
        std::string after_general;  // the image after store_general_settings (port 2, margins 1..6)
        std::string after_format;   // the image after store_format_line, from the file
    };
    const std::string head = PLAIN_HEAD;
    const std::string rebuilt = config_file(head, pad_line("1,1,2,3,4,5,6,2"));
    const Case cases[] = {
        {"short, unpadded", config_file(head, "0,9,9,80,6,6,66,1"), config_file(head, "0,9,9,80,6,6,66,2"),
         rebuilt},
        {"no commas", config_file(head, "garbage"), rebuilt, rebuilt},
        {"six commas", config_file(head, "0,1,2,3,4,5,6"), rebuilt, rebuilt},
        {"nothing after the seventh comma", config_file(head, "0,1,2,3,4,5,6,"), rebuilt, rebuilt},
        {"ends after the mark", head + "\r\n\x10", head + "\r\n" + rebuilt.substr(10, 40),
         head + "\r\n" + rebuilt.substr(10, 40)},
        {"cut inside the line", head + "\r\n\x10" + "0,1", head + "\r\n" + rebuilt.substr(10, 40),
         head + "\r\n" + rebuilt.substr(10, 40)},
        {"mark then CR LF", config_file(head, ""), rebuilt, rebuilt},
        {"a longer port", config_file(head, pad_line("0,10,10,85,6,6,66,12")),
         config_file(head, pad_line("0,10,10,85,6,6,66,2")), rebuilt},
        {"longer than 40 bytes", config_file(head, long_tail),
         config_file(head, pad_line("0,10,10,85,6,6,66,2") + "       "),
         config_file(head, pad_line("1,1,2,3,4,5,6,2") + "       ")},
        {"all high bytes", config_file(head, std::string(60, '\xFF')),
         config_file(head, pad_line("1,1,2,3,4,5,6,2") + std::string(21, ' ')),
         config_file(head, pad_line("1,1,2,3,4,5,6,2") + std::string(21, ' '))},
    };
    Settings s;
    for (int f = 1; f <= 6; ++f) s.layout_field(f) = std::uint8_t(f);
    s.printer_port = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int op = 0; op < 2; ++op) {
            ConfigState cfg = loaded(c.file);
            ASSERT_FALSE(config_image_empty(cfg));
            Settings read;
            std::uint16_t saved = 0;
            apply_config(cfg, read, saved);
            cfg.margins_from_file = true;
            if (op == 0)
                store_general_settings(cfg, s, 10);
            else
                store_format_line(cfg, s);
            EXPECT_EQ(image_text(cfg), op == 0 ? c.after_general : c.after_format) << "op " << op;
            EXPECT_LE(cfg.config_image.size() - 1, cfg.capacity);
            EXPECT_EQ(cfg.config_image.back(), CONFIG_END);
            // What was stored reads back as the port that was saved.
            Settings again;
            apply_config(cfg, again, saved);
            EXPECT_EQ(again.printer_port, 2);
        }
    }
}

TEST(DamagedFormatLine, WithoutRoomTheImageIsLeftAlone) {
    const std::string file = config_file(PLAIN_HEAD, "0,1,2");
    ConfigState cfg = loaded(file);
    cfg.capacity = file.size();
    Settings s;
    store_format_line(cfg, s);
    EXPECT_EQ(image_text(cfg), file);
    store_general_settings(cfg, s, 0);
    EXPECT_EQ(image_text(cfg).substr(8), file.substr(8));
}

}  // namespace
}  // namespace tdx
