// mkhelp: compiles the help sources into TANDRIX.HLP and checks them.
//
//   mkhelp OUTPUT COMMAND_TABLE SOURCE...
//
// Every topic key the program asks for (A1, A2, HE and the pair of hot letters
// of every row of the command table) must have a topic, and no line may be
// longer than the viewer shows; otherwise nothing is written and the build fails.
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "help_compiler.h"

namespace {

bool read_text(const char* path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tdx::mkhelp;
    if (argc < 4) {
        std::cerr << "usage: mkhelp OUTPUT COMMAND_TABLE SOURCE...\n";
        return 2;
    }
    std::vector<std::string> errors;
    std::string table;
    if (!read_text(argv[2], table)) {
        std::cerr << "mkhelp: cannot read " << argv[2] << "\n";
        return 1;
    }
    // The Help menu's General and About Help are shown as A1 and A2, and its
    // Index opens the index: those three pairs are never looked up.
    std::vector<std::string> required = {"A1", "A2", "HE"};
    const std::vector<std::string> commands = command_table_keys(table);
    if (commands.empty()) errors.push_back(std::string(argv[2]) + ": no rows of the command table found");
    for (const std::string& k : commands)
        if (k != "HG" && k != "HA" && k != "HI") required.push_back(k);

    std::vector<HelpTopic> topics;
    for (int i = 3; i < argc; ++i) {
        std::string text;
        if (!read_text(argv[i], text)) {
            errors.push_back(std::string("cannot read ") + argv[i]);
            continue;
        }
        parse_help_source(text, argv[i], topics, errors);
    }
    for (const std::string& k : missing_keys(topics, required))
        errors.push_back("no help topic for the key " + k);
    const std::vector<std::uint8_t> bytes = build_help_file(topics, errors);
    if (!errors.empty()) {
        for (const std::string& e : errors) std::cerr << "mkhelp: " << e << "\n";
        return 1;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::cerr << "mkhelp: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
