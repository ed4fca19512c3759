// The command line's switches and names, sizes, and the choice of the support
// directory, as tables of cases.
#include <gtest/gtest.h>

#include <set>

#include "startup/command_line.h"
#include "startup/startup.h"

namespace tdx {
namespace {

using Words = std::vector<std::string>;

// The directories that exist for a case's "/"-word test.
const std::set<std::string> EXISTING_DIRS = {"/home/ann", "/proc", "/tmp"};

// Stands in for the disk: the lambda answers from EXISTING_DIRS, so no case depends on the machine
// it runs on. The lookup compares whole strings, so "/home/ann/notes.txt" counts as a file name
// only because the parser asks for "/home/ann", without a slash at the end.
CommandLine parse(const Words& args) {
    return parse_command_line(args, [](const std::string& dir) { return EXISTING_DIRS.count(dir) > 0; });
}

// Each row gives the words and the whole result expected from them. Letters combine in one "/"
// word and P takes the rest of it: "/nP/home/ann/x y" turns the sign-on off and sets the path
// "/home/ann/x y". An unknown letter ends the word but keeps what came before it, so "/NX" still
// acts as /N, while "/XN" does nothing. At most two names are kept; of a, b, c and d the last two
// are ignored.
TEST(ParseCommandLine, SwitchesAndNames) {
    // Must stay longer than the longest path the parser accepts, or the two rows that use it would
    // turn into valid paths.
    const std::string too_long(5000, 'd');
    struct Case {
        Words args;
        bool signon;
        // How many usable paths were given, not whether there was one: "/Pone" and "-p two" give
        // 2, and the later path is the one kept.
        int paths;
        std::string path;
        Words names;
        // Counts refused switches, not words: "-p" with an overlong path is two words but adds 1.
        std::size_t ignored;
    } cases[] = {
        {{}, true, 0, "", {}, 0},
        {{"/n"}, false, 0, "", {}, 0},
        {{"/N"}, false, 0, "", {}, 0},
        {{"-n"}, false, 0, "", {}, 0},
        {{"A.TXT", "B.TXT"}, true, 0, "", {"A.TXT", "B.TXT"}, 0},
        {{"/p/home/ann/sup/", "notes.txt"}, true, 1, "/home/ann/sup/", {"notes.txt"}, 0},
        {{"/x", "a.txt"}, true, 0, "", {"a.txt"}, 1},
        {{"/home/ann/notes.txt"}, true, 0, "", {"/home/ann/notes.txt"}, 0},
        {{"/proc/cpuinfo"}, true, 0, "", {"/proc/cpuinfo"}, 0},
        // No such parent directory: the switch rules apply ("/h..." is no switch of ours).
        {{"/home/bob/notes.txt"}, true, 0, "", {}, 1},
        {{"/Psup"}, true, 1, "sup", {}, 0},
        {{"/n/Pdir"}, false, 1, "dir", {}, 0},
        {{"/NPdir"}, false, 1, "dir", {}, 0},
        {{"/nP/home/ann/x y"}, false, 1, "/home/ann/x y", {}, 0},
        {{"/NX", "a"}, false, 0, "", {"a"}, 1},
        {{"/XN"}, true, 0, "", {}, 1},
        {{"/"}, true, 0, "", {}, 1},
        {{"a.txt", "/n", "b.txt"}, false, 0, "", {"a.txt", "b.txt"}, 0},
        {{"a", "b", "c", "d"}, true, 0, "", {"a", "b"}, 2},
        {{"My Notes.TXT"}, true, 0, "", {"My Notes.TXT"}, 0},
        {{"-p", "/srv/t"}, true, 1, "/srv/t", {}, 0},
        {{"-p/srv/t", "x"}, true, 1, "/srv/t", {"x"}, 0},
        {{"/Pone", "-p", "two"}, true, 2, "two", {}, 0},
        // Unusable paths are ignored as if the switch were not there.
        {{"/P", "a"}, true, 0, "", {"a"}, 1},
        {{"-p"}, true, 0, "", {}, 1},
        {{"-p", ""}, true, 0, "", {}, 1},
        {{"/P" + too_long}, true, 0, "", {}, 1},
        {{"-p", "/" + too_long}, true, 0, "", {}, 1},
        {{"--", "-n", "/N", "x"}, true, 0, "", {"-n", "/N"}, 1},
        {{"-x", "-N", "a"}, true, 0, "", {"a"}, 2},
        {{"-", ""}, true, 0, "", {"-"}, 1},
    };
    for (const Case& c : cases) {
        std::string trace;
        // Brackets make an empty argument visible, and the cut at 30 characters keeps the
        // 5000-character paths out of a failure message.
        for (const std::string& a : c.args) trace += "[" + a.substr(0, 30) + "]";
        SCOPED_TRACE(trace);
        const CommandLine cl = parse(c.args);
        EXPECT_EQ(cl.show_signon, c.signon);
        EXPECT_EQ(cl.support_path_given, c.paths);
        EXPECT_EQ(cl.support_dir_switch, c.path);
        EXPECT_EQ(cl.file_names, c.names);
        EXPECT_EQ(cl.ignored.size(), c.ignored);
        // No row asks for help or the version, so a switch mistaken for either one fails here.
        EXPECT_FALSE(cl.help || cl.version);
    }
}

// Covers both spellings and the end of switches: after "--" the word "-u" must leave the flag
// alone and also arrive as a name. The last check ties the usage text to the parser.
TEST(ParseCommandLine, UnixSwitchMakesNewDocumentsLfDocuments) {
    EXPECT_FALSE(parse({"a.txt"}).unix_breaks);
    EXPECT_TRUE(parse({"-u", "a.txt"}).unix_breaks);
    EXPECT_TRUE(parse({"--unix"}).unix_breaks);
    EXPECT_FALSE(parse({"--", "-u"}).unix_breaks) << "a file name after --";
    EXPECT_EQ(parse({"--", "-u"}).file_names, Words{"-u"});
    EXPECT_NE(usage_text().find("-u, --unix"), std::string::npos);
}

// An arena of 0 means that no size was taken, so a refused size differs from an absent one only in
// the ignored count. "-m" and "12Q" together count as one ignored entry.
TEST(ParseCommandLine, HelpVersionAndArenaSize) {
    struct Case {
        Words args;
        bool help, version;
        std::uint64_t arena;
        std::size_t ignored;
    } cases[] = {
        {{"-h"}, true, false, 0, 0},
        {{"--help"}, true, false, 0, 0},
        {{"--version"}, false, true, 0, 0},
        {{"-m", "512M"}, false, false, 512ull << 20, 0},
        {{"-m64K"}, false, false, 64ull << 10, 0},
        {{"/M:1G"}, false, false, 1ull << 30, 0},
        {{"/m81920"}, false, false, 81920, 0},
        {{"/nM:2g"}, false, false, 2ull << 30, 0},
        {{"-m", "12Q"}, false, false, 0, 1},
        {{"/M:"}, false, false, 0, 1},
        {{"-m"}, false, false, 0, 1},
        {{"--verbose"}, false, false, 0, 1},
    };
    for (const Case& c : cases) {
        // Reads the first word without a check, so a row added here needs at least one argument.
        SCOPED_TRACE(c.args[0]);
        const CommandLine cl = parse(c.args);
        EXPECT_EQ(cl.help, c.help);
        EXPECT_EQ(cl.version, c.version);
        EXPECT_EQ(cl.arena_size, c.arena);
        EXPECT_EQ(cl.ignored.size(), c.ignored);
        // The word after "-m" belongs to the switch even when it is refused: "12Q" must not turn
        // up as a file to open.
        EXPECT_TRUE(cl.file_names.empty());
    }
}

// Digits may be followed by one unit letter and nothing else, so "10MB" fails at the B. The limits
// are exact: 17179869183 is 2^34 - 1, and shifted left by 30 it gives 2^64 - 2^30, which fits; one
// more gives 2^64, which does not.
TEST(ParseSize, UnitsAndRejects) {
    struct Case {
        const char* text;
        std::optional<std::uint64_t> size;
    } cases[] = {
        {"81920", 81920},
        {"512M", 512ull << 20},
        {"512m", 512ull << 20},
        {"3k", 3072},
        {"16G", 16ull << 30},
        {"17179869183G", 17179869183ull << 30},  // the largest that fits in 64 bits
        {"17179869184G", std::nullopt},
        {"18446744073709551615", UINT64_MAX},
        {"18446744073709551616", std::nullopt},
        {"", std::nullopt},
        {"0", std::nullopt},
        {"M", std::nullopt},
        {"10MB", std::nullopt},
        {"1.5G", std::nullopt},
        {"-1", std::nullopt},
        {" 5", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Compares optionals, so a refused text must give nullopt; a returned 0 would fail.
        EXPECT_EQ(parse_size(c.text), c.size);
    }
}

// The order is the switch, then the first variable with "tandrix" anywhere in its name and a
// usable value, then the config home, then .config under the home directory. A value loses its
// leading blanks and ends at the semicolon: "  /opt/t;/other" gives "/opt/t", while " ;x" is empty
// and the search goes on. Slashes at the end are dropped, except that "/" stays "/".
TEST(ResolveSupportDir, SwitchThenEnvironmentThenConfigHome) {
    const std::string too_long = "/" + std::string(5000, 'x');
    struct Case {
        const char* what;
        Words args;
        // The order of the strings matters, because the first usable match wins.
        Words env;
        std::string home, xdg;
        std::string dir;
    } cases[] = {
        {"switch wins", {"-p", "/srv/t/"}, {"TANDRIX=/env"}, "/home/ann", "/xdg", "/srv/t"},
        {"switch of the root", {"-p", "/"}, {}, "/home/ann", "", "/"},
        {"relative switch", {"/Psup//"}, {}, "/home/ann", "", "sup"},
        {"name in any case", {}, {"PATH=/bin", "MyTandrixDir=  /opt/t;/other"}, "/home/ann", "", "/opt/t"},
        {"first match", {}, {"TANDRIX_A=/a", "TANDRIX_B=/b"}, "/home/ann", "", "/a"},
        {"trailing slash", {}, {"tandrix=/opt/t/"}, "/home/ann", "", "/opt/t"},
        {"only the name counts", {}, {"EDITOR_DIR=TANDRIX=/evil", "X=tandrix"}, "/home/ann", "", "/home/ann/.config/tandrix"},
        {"empty value passed over", {}, {"TANDRIX=", "TANDRIX2= ;x", "TANDRIX3=/c"}, "/home/ann", "", "/c"},
        {"too long passed over", {}, {"TANDRIX=" + too_long}, "/home/ann", "", "/home/ann/.config/tandrix"},
        {"no '='", {}, {"TANDRIX"}, "/home/ann", "", "/home/ann/.config/tandrix"},
        {"unusable switch", {"/P"}, {"TANDRIX=/env"}, "/home/ann", "", "/env"},
        {"config home", {}, {}, "/home/ann", "/home/ann/cfg/", "/home/ann/cfg/tandrix"},
        {"relative config home", {}, {}, "/home/ann", "cfg", "/home/ann/.config/tandrix"},
        {"home of the root", {}, {}, "/", "", "/.config/tandrix"},
        {"nothing", {}, {}, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Goes through the real parser, so the "/P" row shows that a refused switch leaves the way
        // open for the environment.
        EXPECT_EQ(resolve_support_dir(parse(c.args), c.env, c.home, c.xdg), c.dir);
    }
}

}  // namespace
}  // namespace tdx

namespace tdx {
namespace {

// A memory size that is not one stops the program before the terminal is
// taken: a line on standard error and exit code 2.
TEST(ParseCommandLine, AMalformedMemorySizeIsAnError) {
    // The bad sizes come as a separate word, attached to the switch and in the slash form; in the
    // last list "-m" ends the line with no size at all.
    for (const Words& args : {Words{"-m", "1.5M"}, Words{"-m", "1T"}, Words{"-m", "0"}, Words{"-m", "80K5"},
                              Words{"-m80K5"}, Words{"/M:1T"}, Words{"a.txt", "-m"}}) {
        SCOPED_TRACE(args[0] + " " + args.back());
        EXPECT_FALSE(parse(args).bad_arena_size.empty());
        // The capture encloses only the call under test, so the exact comparison below sees
        // nothing but that call's output.
        testing::internal::CaptureStderr();
        const int code = answer_before_terminal(parse(args));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 2);
        EXPECT_EQ(err, bad_arena_size_text(parse(args).bad_arena_size));
        EXPECT_NE(err.find("K, M or G"), std::string::npos);
    }
    // The counterpart: a good size must leave the error text empty, or every start with -m would
    // be refused.
    EXPECT_TRUE(parse({"-m", "4G", "a.txt"}).bad_arena_size.empty());
}

}  // namespace
}  // namespace tdx
