// The help compiler: topics written as plain text become TANDRIX.HLP.
//
// Source format: lines before the first topic are comments. A topic starts
// with a line "@topic KEY Title" (KEY two characters); the lines after it, up
// to the next topic or the end of the file, are its text, kept as written
// (blank lines at the end of a topic are dropped). Text and titles are
// printable ASCII; a text line holds at most 51 characters, a title 50.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tdx::mkhelp {

struct HelpTopic {
    std::string key;                 // two characters
    std::string title;
    std::vector<std::string> lines;
    std::string origin;              // "file:line" of the topic's header
};

constexpr std::size_t MAX_LINE = 51;
constexpr std::size_t MAX_TITLE = 50;

// Appends the topics of one source file; problems go to `errors` as
// "file:line: what".
void parse_help_source(std::string_view text, const std::string& file_name, std::vector<HelpTopic>& topics,
                       std::vector<std::string>& errors);
// The file in the layout the viewer reads; problems (a duplicate key, a file
// too large for 16-bit positions) go to `errors`.
std::vector<std::uint8_t> build_help_file(const std::vector<HelpTopic>& topics, std::vector<std::string>& errors);
// The topic keys of the command table's rows (menu letter, then item letter),
// read from the source of the table.
std::vector<std::string> command_table_keys(std::string_view table_source);
// Every key of `required` that no topic has.
std::vector<std::string> missing_keys(const std::vector<HelpTopic>& topics, const std::vector<std::string>& required);

}  // namespace tdx::mkhelp
