// Help files for the tests, compiled from source text with the help compiler.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "help_compiler.h"

namespace tdx::test {

inline std::vector<std::uint8_t> compile_help(const std::string& source) {
    std::vector<mkhelp::HelpTopic> topics;
    std::vector<std::string> errors;
    mkhelp::parse_help_source(source, "test.txt", topics, errors);
    std::vector<std::uint8_t> bytes = mkhelp::build_help_file(topics, errors);
    EXPECT_TRUE(errors.empty()) << errors.front();
    return bytes;
}

inline std::string as_string(const std::vector<std::uint8_t>& b) { return std::string(b.begin(), b.end()); }

// A topic source with `lines` numbered lines "KEY line n".
inline std::string numbered_topic(const std::string& key, const std::string& title, int lines) {
    std::string s = "@topic " + key + " " + title + "\n";
    for (int i = 1; i <= lines; ++i) s += key + " line " + std::to_string(i) + "\n";
    return s;
}

}  // namespace tdx::test
