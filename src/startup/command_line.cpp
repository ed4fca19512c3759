// The command line: the DOS-style switches (/N, /P path, /M:size, several
// sharing one "/"), their Linux forms (-n, -p DIR, -m SIZE, -h, --help,
// --version, "--"), up to two file names; and the support directory that the
// switches, the environment and the user's configuration home choose.
#include "startup/command_line.h"

#include "files/file_paths.h"

namespace tdx {

namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

bool name_contains_tandrix(std::string_view name) {
    constexpr std::string_view WORD = "TANDRIX";
    if (name.size() < WORD.size()) return false;
    for (std::size_t i = 0; i + WORD.size() <= name.size(); ++i) {
        std::size_t k = 0;
        while (k < WORD.size() && upper(name[i + k]) == WORD[k]) ++k;
        if (k == WORD.size()) return true;
    }
    return false;
}

// A trailing "/" is dropped unless the path is the root.
std::string without_trailing_slash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

void take_support_path(CommandLine& cl, const std::string& word, std::string_view path) {
    // An empty path would make the support directory the working directory,
    // and a path longer than the system takes could never be opened.
    if (path.empty() || path.size() > MAX_PATH_LENGTH) {
        cl.ignored.push_back(word);
        return;
    }
    cl.support_dir_switch = std::string(path);
    ++cl.support_path_given;
}

void take_arena_size(CommandLine& cl, const std::string& word, std::string_view text) {
    if (const auto size = parse_size(text)) {
        cl.arena_size = *size;
    } else {
        cl.ignored.push_back(word);
        if (cl.bad_arena_size.empty()) cl.bad_arena_size = word;
    }
}

void take_file_name(CommandLine& cl, const std::string& word) {
    if (word.empty() || cl.file_names.size() >= 2)
        cl.ignored.push_back(word);
    else
        cl.file_names.push_back(word);
}

// A word of DOS switches: "/N", "/Ppath", "/M:size", and several after one
// "/" or each with its own ("/NPpath", "/n/Ppath"). A path or size runs to the
// end of the word; any other letter ends the word's switches, ignored.
void read_slash_switches(CommandLine& cl, const std::string& word) {
    std::size_t i = 0;
    while (i < word.size()) {
        const char c = upper(word[i]);
        if (c == '/') {
            ++i;
        } else if (c == 'N') {
            cl.show_signon = false;
            ++i;
        } else if (c == 'P') {
            take_support_path(cl, word, std::string_view(word).substr(i + 1));
            return;
        } else if (c == 'M') {
            std::string_view size = std::string_view(word).substr(i + 1);
            if (!size.empty() && size.front() == ':') size.remove_prefix(1);
            take_arena_size(cl, word, size);
            return;
        } else {
            cl.ignored.push_back(word);
            return;
        }
    }
    if (word.find_first_not_of('/') == std::string::npos) cl.ignored.push_back(word);  // a bare "/"
}

// A word that begins with "/" names a file when it holds a second "/" and the
// directory it names before its last "/" exists ("/home/ann/notes.txt").
bool is_absolute_name(const std::string& word, const std::function<bool(const std::string&)>& dir_exists) {
    const auto last = word.find_last_of('/');
    if (last == 0) return false;
    return dir_exists && dir_exists(word.substr(0, last));
}

}  // namespace

std::optional<std::uint64_t> parse_size(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    std::size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const std::uint64_t digit = std::uint64_t(text[i] - '0');
        if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    if (i == 0) return std::nullopt;
    if (i < text.size()) {
        int shift;
        switch (upper(text[i])) {
        case 'K': shift = 10; break;
        case 'M': shift = 20; break;
        case 'G': shift = 30; break;
        default: return std::nullopt;
        }
        if (i + 1 != text.size()) return std::nullopt;
        if (value > (UINT64_MAX >> shift)) return std::nullopt;
        value <<= shift;
    }
    if (value == 0) return std::nullopt;
    return value;
}

CommandLine parse_command_line(const std::vector<std::string>& args,
                               const std::function<bool(const std::string&)>& dir_exists) {
    CommandLine cl;
    bool switches_end = false;
    for (std::size_t a = 0; a < args.size(); ++a) {
        const std::string& word = args[a];
        if (switches_end) {
            take_file_name(cl, word);
        } else if (word == "--") {
            switches_end = true;
        } else if (word == "--help" || word == "-h") {
            cl.help = true;
        } else if (word == "--version") {
            cl.version = true;
        } else if (word == "-u" || word == "--unix") {
            cl.unix_breaks = true;
        } else if (word == "-n") {
            cl.show_signon = false;
        } else if (word == "-p" || word == "-m") {
            if (a + 1 >= args.size()) {
                cl.ignored.push_back(word);
                if (word == "-m" && cl.bad_arena_size.empty()) cl.bad_arena_size = word;
            } else {
                const std::string& value = args[++a];
                if (word == "-p")
                    take_support_path(cl, word + " " + value, value);
                else
                    take_arena_size(cl, word + " " + value, value);
            }
        } else if (word.size() > 2 && word.compare(0, 2, "-p") == 0) {
            take_support_path(cl, word, std::string_view(word).substr(2));
        } else if (word.size() > 2 && word.compare(0, 2, "-m") == 0) {
            take_arena_size(cl, word, std::string_view(word).substr(2));
        } else if (word.size() > 1 && word[0] == '-') {
            cl.ignored.push_back(word);
        } else if (!word.empty() && word[0] == '/' && !is_absolute_name(word, dir_exists)) {
            read_slash_switches(cl, word);
        } else {
            take_file_name(cl, word);
        }
    }
    return cl;
}

std::string usage_text() {
    return "Usage: tandrix [switches] [file1 [file2]]\n"
           "\n"
           "  -n, /N              start without the sign-on box\n"
           "  -p DIR, /PDIR       look for the support files in DIR\n"
           "  -m SIZE, /M:SIZE    memory for the text: bytes, or with K, M or G (default 512M)\n"
           "  -u, --unix          new documents end their lines with LF alone\n"
           "  -h, --help          show this text and exit\n"
           "  --version           show the version and exit\n"
           "  --                  the words that follow are file names\n"
           "\n"
           "Two file names start the editor in split screen.\n"
           "\n"
           "A file whose lines all end in LF alone is edited with LF line ends and saved\n"
           "without an end byte; other files keep CR LF and are written back as they were.\n"
           "\n"
           "The support files TANDRIX.CFG (settings), TANDRIX.CLP (the clipboard kept\n"
           "between runs), TANDRIX.FON (the type font) and TANDRIX.HLP (help) live in the\n"
           "directory given with -p; without it, in the value of an environment variable\n"
           "whose name contains TANDRIX; else in $XDG_CONFIG_HOME/tandrix, by default\n"
           "~/.config/tandrix. TANDRIX.FON and TANDRIX.HLP are also looked for beside the\n"
           "program and in ../share/tandrix from there.\n";
}

std::string bad_arena_size_text(const std::string& word) {
    return "tandrix: " + word +
           ": the text memory size must be a whole number of bytes, or one with K, M or G (as 512M)\n";
}

std::string version_text() {
    return "Tandrix Editor 3.5a\n"
           "A text editor for the terminal\n";
}

std::string resolve_support_dir(const CommandLine& cl, const std::vector<std::string>& environment,
                                const std::string& home, const std::string& xdg_config_home) {
    if (cl.support_path_given > 0 && !cl.support_dir_switch.empty())
        return without_trailing_slash(cl.support_dir_switch);

    // Only a variable's name is matched: a value that happens to hold the word
    // must not move the support files.
    for (const std::string& entry : environment) {
        const auto eq = entry.find('=');
        if (eq == std::string::npos || !name_contains_tandrix(std::string_view(entry).substr(0, eq))) continue;
        std::string_view value = std::string_view(entry).substr(eq + 1);
        while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        value = value.substr(0, value.find(';'));
        if (value.empty() || value.size() > MAX_PATH_LENGTH) continue;
        return without_trailing_slash(std::string(value));
    }

    // A relative XDG_CONFIG_HOME is not to be used.
    if (!xdg_config_home.empty() && xdg_config_home[0] == '/') return join_path(xdg_config_home, "tandrix");
    if (!home.empty()) return join_path(home, ".config/tandrix");
    return {};
}

}  // namespace tdx
