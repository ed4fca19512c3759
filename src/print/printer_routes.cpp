// The printer destinations and TANDRIX.PRN.
#include "print/printer_routes.h"

#include <string>
#include <vector>

namespace tdx {

namespace {

// The result is a view into the caller's text, so it lives only as long as that text. A carriage
// return is dropped at the end only, which lets apply_printer_file read CR LF lines.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The words are copied out of the text, so a route can keep them after the file's text is gone.
std::vector<std::string> words_of(std::string_view s) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
        // Blanks at the end of the text leave start equal to i, and no empty word is added.
        if (i > start) out.emplace_back(s.substr(start, i - start));
    }
    return out;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// Gives the port's index in PrinterRoutes, or -1. Case is ignored but the length must match, so
// "lpt1" gives 0 and "LPT10" gives -1.
int port_index(std::string_view name) {
    static constexpr std::array<std::string_view, 4> NAMES = {"LPT1", "LPT2", "COM1", "COM2"};
    for (std::size_t i = 0; i < NAMES.size(); ++i) {
        if (name.size() != NAMES[i].size()) continue;
        bool same = true;
        for (std::size_t k = 0; k < name.size(); ++k) same = same && upper(name[k]) == NAMES[i][k];
        if (same) return int(i);
    }
    return -1;
}

bool parse_int(std::string_view s, int& out) {
    // At most seven digits keep the value at 9999999 or below, so the sum cannot overflow a 32-bit
    // int.
    if (s.empty() || s.size() > 7) return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

}  // namespace

PrinterRoutes default_printer_routes() {
    PrinterRoutes r;
    r[0].type = PrinterRoute::Type::Spooler;
    r[0].programs = {{"lp"}, {"lpr"}};
    r[1].type = PrinterRoute::Type::Device;
    r[1].path = "/dev/lp1";
    r[2].type = PrinterRoute::Type::Serial;
    r[2].path = "/dev/ttyS0";
    r[3].type = PrinterRoute::Type::Serial;
    r[3].path = "/dev/ttyS1";
    return r;
}

bool parse_serial_params(std::string_view text, SerialParams& out) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // Running i up to text.size() itself closes the last field, which has no comma after it:
    // "9600,N,8,1" gives four parts.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ',') {
            parts.push_back(trim(text.substr(start, i - start)));
            start = i + 1;
        }
    }
    if (parts.size() != 4) return false;
    // The fields collect in a local copy, so a failure at a later part leaves out untouched.
    SerialParams p;
    if (!parse_int(parts[0], p.baud) || p.baud <= 0) return false;
    if (parts[1].size() != 1) return false;
    p.parity = upper(parts[1][0]);
    if (p.parity != 'N' && p.parity != 'O' && p.parity != 'E') return false;
    if (!parse_int(parts[2], p.data_bits) || (p.data_bits != 7 && p.data_bits != 8)) return false;
    if (!parse_int(parts[3], p.stop_bits) || (p.stop_bits != 1 && p.stop_bits != 2)) return false;
    out = p;
    return true;
}

void apply_printer_file(PrinterRoutes& routes, std::string_view text) {
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view line = trim(text.substr(0, nl));
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        if (line.empty() || line.front() == '#') continue;
        // Only the first "=" splits the line, so a program's words may contain more of them.
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const int port = port_index(trim(line.substr(0, eq)));
        std::string_view value = trim(line.substr(eq + 1));
        if (port < 0 || value.empty()) continue;
        // Each accepted line builds a whole new route, so nothing of the earlier one remains and
        // the last line for a port wins.
        PrinterRoute r;
        if (value.front() == '|') {
            std::vector<std::string> words = words_of(value.substr(1));
            if (words.empty()) continue;
            r.type = PrinterRoute::Type::Spooler;
            r.programs = {std::move(words)};
        } else {
            const bool serial = port >= 2;
            r.type = serial ? PrinterRoute::Type::Serial : PrinterRoute::Type::Device;
            // A COM port's line parameters follow its path after a blank.
            const std::size_t blank = value.find_last_of(" \t");
            if (serial && blank != std::string_view::npos &&
                parse_serial_params(value.substr(blank + 1), r.serial)) {
                value = trim(value.substr(0, blank));
            }
            r.path = std::string(value);
        }
        routes[std::size_t(port)] = std::move(r);
    }
}

}  // namespace tdx
