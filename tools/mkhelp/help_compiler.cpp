// The help compiler: parsing the topic sources and laying out TANDRIX.HLP.
#include "help_compiler.h"

#include <algorithm>
#include <cctype>
#include <regex>
#include <set>

namespace tdx::mkhelp {

namespace {

// Turns topic sources into the bytes of a help file and finds commands that have no topic.
// parse_help_source appends topics, build_help_file lays them out as header, entry table, titles
// and texts, and missing_keys compares their keys with those command_table_keys reads from the
// menu source. Problems are collected in the errors list and work goes on, so one run can report
// many; a caller must look at that list before using the result.
constexpr std::size_t HEADER_SIZE = 0x80;  // the header, padded to a paragraph
// Key in bytes 0 and 1, title position at 16, text position at 20, text length at 24; the bytes
// between stay zero.
constexpr std::size_t ENTRY_SIZE = 26;
constexpr std::size_t MAX_POSITION = 0xFFFF * 16 + 0xF;
constexpr std::string_view TOPIC_TAG = "@topic ";

bool printable(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b >= 0x20 && b < 0x7F;
    });
}

// Low byte first: 0x1234 is stored as 34 12. Higher bits are dropped without notice, so sizes need
// their own range checks. The vector must already reach at + 1.
void put_word(std::vector<std::uint8_t>& out, std::size_t at, std::size_t value) {
    out[at] = static_cast<std::uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

// A position as offset (0..15) and paragraph.
void put_position(std::vector<std::uint8_t>& out, std::size_t at, std::size_t pos) {
    // Position 180 becomes offset 4 and paragraph 11, since 11 * 16 + 4 = 180.
    put_word(out, at, pos % 16);
    put_word(out, at + 2, pos / 16);
}

}  // namespace

void parse_help_source(std::string_view text, const std::string& file_name, std::vector<HelpTopic>& topics,
                       std::vector<std::string>& errors) {
    // Points into topics, where push_back may move the elements. It is therefore set anew after
    // each push, and finish() must use it before the next one.
    HelpTopic* current = nullptr;
    int line_no = 0;
    // Drops blank lines at the end of a topic but keeps those inside. It runs at each new header
    // and once after the loop, for the last topic.
    auto finish = [&] {
        if (!current) return;
        while (!current->lines.empty() && current->lines.back().empty()) current->lines.pop_back();
        if (current->lines.empty()) errors.push_back(current->origin + ": the topic has no text");
    };
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        // A final line without a newline empties the text and ends the loop; a newline at the very
        // end adds no extra blank line.
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        ++line_no;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string where = file_name + ":" + std::to_string(line_no);
        if (line.starts_with(TOPIC_TAG)) {
            finish();
            const std::string_view rest = line.substr(TOPIC_TAG.size());
            HelpTopic t;
            t.origin = where;
            // The shortest valid rest is two key characters, a blank and one title character. A
            // bad header still adds a topic, so the lines below it don't end up in the previous
            // one.
            if (rest.size() < 4 || rest[2] != ' ') {
                errors.push_back(where + ": a topic header is \"@topic KEY Title\"");
            } else {
                t.key = std::string(rest.substr(0, 2));
                t.title = std::string(rest.substr(3));
            }
            if (!printable(t.key) || !printable(t.title)) errors.push_back(where + ": the header is not printable ASCII");
            if (t.title.size() > MAX_TITLE)
                errors.push_back(where + ": the title is longer than " + std::to_string(MAX_TITLE) + " characters");
            topics.push_back(std::move(t));
            current = &topics.back();
            continue;
        }
        if (!current) continue;  // a comment before the first topic
        if (!printable(line)) errors.push_back(where + ": only printable ASCII (no tabs) may stand in a help text");
        if (line.size() > MAX_LINE)
            errors.push_back(where + ": the line is longer than " + std::to_string(MAX_LINE) + " characters");
        current->lines.emplace_back(line);
    }
    finish();
}

std::vector<std::uint8_t> build_help_file(const std::vector<HelpTopic>& topics, std::vector<std::string>& errors) {
    std::set<std::string> seen;
    for (const HelpTopic& t : topics)
        if (!seen.insert(t.key).second) errors.push_back(t.origin + ": the key " + t.key + " is used twice");
    if (topics.size() > 0xFFFF) errors.push_back("too many topics");

    // The whole table is reserved before anything is appended, so out.size() is the position of
    // whatever comes next. With two topics the first title lands at 128 + 2 * 26 = 180.
    std::vector<std::uint8_t> out(HEADER_SIZE + topics.size() * ENTRY_SIZE, 0);
    const std::string_view banner = "Tandrix Editor help file\r\n";
    std::copy(banner.begin(), banner.end(), out.begin());
    out[0x68] = 'L';
    out[0x69] = 'E';
    put_position(out, 0x72, HEADER_SIZE);
    put_word(out, 0x76, topics.size());

    for (std::size_t i = 0; i < topics.size(); ++i) {
        // An index rather than a pointer, because appending titles may move the buffer.
        const std::size_t entry = HEADER_SIZE + i * ENTRY_SIZE;
        out[entry] = static_cast<std::uint8_t>(topics[i].key.size() > 0 ? topics[i].key[0] : ' ');
        out[entry + 1] = static_cast<std::uint8_t>(topics[i].key.size() > 1 ? topics[i].key[1] : ' ');
        put_position(out, entry + 16, out.size());
        out.insert(out.end(), topics[i].title.begin(), topics[i].title.end());
        out.push_back(0);
    }
    for (std::size_t i = 0; i < topics.size(); ++i) {
        const std::size_t entry = HEADER_SIZE + i * ENTRY_SIZE;
        const std::size_t start = out.size();
        for (const std::string& line : topics[i].lines) {
            out.insert(out.end(), line.begin(), line.end());
            out.push_back('\n');
        }
        // Counts one newline per line: "ab" and an empty line give 4. Texts have no end byte,
        // unlike titles, so this length marks where they stop.
        const std::size_t length = out.size() - start;
        if (length > 0xFFFF) errors.push_back(topics[i].origin + ": the text is longer than 65535 bytes");
        put_position(out, entry + 20, start);
        put_word(out, entry + 24, length);
    }
    if (out.size() > MAX_POSITION) errors.push_back("the help file is larger than its positions can address");
    return out;
}

// Builds each key from the menu's first letter and the item's hot letter: "Save _As" in FILE_ITEMS
// gives "FA". A menu's body ends at the first "};" that starts a line, so the table must keep that
// layout.
std::vector<std::string> command_table_keys(std::string_view table_source) {
    // A menu: `const MenuItemDef FILE_ITEMS[] = { ... };`, its letter the first
    // of its name; an item: `{"label", ...}` whose hot letter follows "_".
    static const std::regex MENU(R"re(MenuItemDef\s+([A-Z])[A-Z]*_ITEMS\[\]\s*=\s*\{([\s\S]*?)\n\};)re");
    static const std::regex ITEM(R"re(\{\s*"([^"]*)")re");
    std::vector<std::string> keys;
    // The regex iterators point into this string, so it must live until both loops are done.
    const std::string src(table_source);
    for (auto m = std::sregex_iterator(src.begin(), src.end(), MENU); m != std::sregex_iterator(); ++m) {
        const std::string menu_letter = (*m)[1].str();
        const std::string body = (*m)[2].str();
        for (auto it = std::sregex_iterator(body.begin(), body.end(), ITEM); it != std::sregex_iterator(); ++it) {
            const std::string label = (*it)[1].str();
            const std::size_t u = label.find('_');
            if (u == std::string::npos || u + 1 >= label.size()) continue;  // the separator
            const char item = char(std::toupper(static_cast<unsigned char>(label[u + 1])));
            keys.push_back(menu_letter + item);
        }
    }
    return keys;
}

// Keeps the order of required, and a key listed there twice is reported twice. The comparison is
// case-sensitive.
std::vector<std::string> missing_keys(const std::vector<HelpTopic>& topics, const std::vector<std::string>& required) {
    std::vector<std::string> missing;
    for (const std::string& k : required)
        if (std::none_of(topics.begin(), topics.end(), [&](const HelpTopic& t) { return t.key == k; }))
            missing.push_back(k);
    return missing;
}

}  // namespace tdx::mkhelp
