// TANDRIX.CFG: eight setting bytes, CR LF, the format line (0x10, then
// margins_from_file and the seven page-layout fields as decimal numbers
// separated by commas, blanks up to 40 bytes), CR LF.
//
// The image is held as the file's bytes followed by one CONFIG_END byte. Every
// read and every patch is bounded by the image's length: a hand-edited or
// truncated file can give odd settings (each is then put back to its default)
// but never leads outside the image.
#include "config/config_file.h"

#include <algorithm>

#include "editor/editor.h"

namespace tdx {

namespace {

constexpr std::uint8_t BLANK = 0x20;
constexpr std::uint8_t MAX_NUMBER = 250;
// The file must have at least the two bytes of the shape check (9 and 10).
constexpr std::size_t MIN_FILE_SIZE = 11;
// The format line is looked for after the eight setting bytes, so that a
// setting byte can never be taken for its mark.
constexpr std::size_t FORMAT_SEARCH_START = CONFIG_SETTING_BYTES;
constexpr std::size_t NO_MARK = static_cast<std::size_t>(-1);
// Clock ticks "Saving......." stays on the dialog's button row.

std::size_t content_size(const ConfigState& cfg) {
    return cfg.config_image.empty() ? 0 : cfg.config_image.size() - 1;
}

// The image's byte at `i`; past its end the end byte, so that every scan stops.
std::uint8_t byte_at(const ConfigState& cfg, std::size_t i) {
    return i < content_size(cfg) ? cfg.config_image[i] : CONFIG_END;
}

std::size_t find_format_mark(const ConfigState& cfg) {
    const std::size_t n = content_size(cfg);
    for (std::size_t i = FORMAT_SEARCH_START; i < n; ++i)
        if (cfg.config_image[i] == FORMAT_LINE_MARK) return i;
    return NO_MARK;
}

// One past the format line's last byte: the first control byte after the mark
// (its CR), or the image's end.
std::size_t format_line_end(const ConfigState& cfg, std::size_t mark) {
    std::size_t i = mark + 1;
    while (byte_at(cfg, i) >= BLANK) ++i;
    return std::min(i, content_size(cfg));
}

std::uint8_t layout_value(const Settings& s, int field) {
    switch (field) {
    case 1: return s.left_margin;
    case 2: return s.right_margin;
    case 3: return s.page_width;
    case 4: return s.top_margin;
    case 5: return s.bottom_margin;
    case 6: return s.page_length;
    default: return s.printer_port;
    }
}

std::array<std::uint8_t, CONFIG_SETTING_BYTES> setting_bytes(const Settings& s, std::uint16_t file_color) {
    return {s.beep_off,       s.startup_type_size, std::uint8_t(file_color & 0xFF), s.paragraph_mark,
            s.tab_width,      s.save_clipboard,    s.word_wrap,                     s.flicker_adjust};
}

// Puts a new format line in place of [mark, end). A line of 40 bytes or more is
// overwritten in place, its excess blanked so that nothing left over joins the
// last number when it is read. A shorter line is replaced only when the image
// has room to grow; otherwise the image is left alone.
void replace_format_line(ConfigState& cfg, std::size_t mark, std::size_t end,
                         const std::array<std::uint8_t, FORMAT_LINE_SIZE>& line) {
    auto& img = cfg.config_image;
    const std::size_t old_size = end - mark;
    if (old_size >= FORMAT_LINE_SIZE) {
        std::copy(line.begin(), line.end(), img.begin() + std::ptrdiff_t(mark));
        std::fill(img.begin() + std::ptrdiff_t(mark + FORMAT_LINE_SIZE), img.begin() + std::ptrdiff_t(end), BLANK);
        return;
    }
    if (content_size(cfg) - old_size + FORMAT_LINE_SIZE > cfg.capacity) return;
    img.erase(img.begin() + std::ptrdiff_t(mark), img.begin() + std::ptrdiff_t(end));
    img.insert(img.begin() + std::ptrdiff_t(mark), line.begin(), line.end());
}

bool valid_color(std::uint8_t c) { return c <= 70 && c % 10 == 0; }
bool yes_or_no(std::uint8_t c) { return c == 'Y' || c == 'N'; }

}  // namespace

// ---- numbers -----------------------------------------------------------------

std::string format_decimal(std::uint32_t value) {
    char digits[10];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    std::string out;
    while (n > 0) out += digits[--n];
    return out;
}

std::uint8_t parse_decimal(std::string_view text, std::size_t* consumed) {
    std::uint16_t value = 0;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        const auto c = static_cast<std::uint8_t>(text[i]);
        if (c == BLANK) continue;
        if (c < '0') break;
        value = std::uint16_t(value * 10 + (c - '0'));
    }
    if (consumed) *consumed = i;
    return value > MAX_NUMBER ? MAX_NUMBER : std::uint8_t(value);
}

// ---- the image -----------------------------------------------------------------

bool config_image_empty(const ConfigState& cfg) { return content_size(cfg) == 0; }

void load_config_image(ConfigState& cfg, std::span<const std::uint8_t> file_bytes, bool file_found) {
    cfg.config_image.assign(1, CONFIG_END);
    cfg.capacity = CONFIG_RESERVE;
    cfg.margins_from_file = false;
    if (!file_found || file_bytes.size() < MIN_FILE_SIZE || file_bytes[9] != LF ||
        file_bytes[10] != FORMAT_LINE_MARK)
        return;
    // A 0x1A after the format line's mark ends the file's contents (the document
    // writer may have appended one); anything after it is not configuration.
    std::size_t size = file_bytes.size();
    for (std::size_t i = MIN_FILE_SIZE; i < size; ++i)
        if (file_bytes[i] == CONFIG_END) {
            size = i;
            break;
        }
    cfg.config_image.assign(file_bytes.begin(), file_bytes.begin() + std::ptrdiff_t(size));
    cfg.config_image.push_back(CONFIG_END);
    // Room to rebuild a damaged format line; a sound file is only ever patched
    // in place.
    cfg.capacity = std::max(size, CONFIG_RESERVE);
}

void apply_config(ConfigState& cfg, Settings& s, std::uint16_t& saved_display_color) {
    if (config_image_empty(cfg)) return;

    const std::uint8_t beep = byte_at(cfg, 0);
    s.beep_off = (beep == 0x00 || beep == 0xFF) ? beep : 0x00;
    const std::uint8_t type_size = byte_at(cfg, 1);
    s.startup_type_size = type_size <= 2 ? type_size : 0;
    const std::uint8_t color = byte_at(cfg, 2);
    s.display_color = valid_color(color) ? color : 0;
    saved_display_color = s.display_color;
    const std::uint8_t mark = byte_at(cfg, 3);
    s.paragraph_mark = (mark == 0x20 || mark == 0x14 || mark == 0x11) ? mark : 0x20;
    const std::uint8_t tab = byte_at(cfg, 4);
    s.tab_width = (tab >= 2 && tab <= 10) ? tab : 8;
    const std::uint8_t clip = byte_at(cfg, 5);
    s.save_clipboard = yes_or_no(clip) ? clip : 'N';
    const std::uint8_t wrap = byte_at(cfg, 6);
    s.word_wrap = wrap <= 2 ? wrap : 0;
    const std::uint8_t flicker = byte_at(cfg, 7);
    s.flicker_adjust = yes_or_no(flicker) ? flicker : 'N';

    const std::size_t line = find_format_mark(cfg);
    if (line == NO_MARK) return;
    cfg.margins_from_file = true;
    // The margins_from_file digit and its comma are passed over unread.
    if (byte_at(cfg, line + 1) < BLANK || byte_at(cfg, line + 2) < BLANK) return;

    const std::size_t n = content_size(cfg);
    const auto* img = reinterpret_cast<const char*>(cfg.config_image.data());
    std::size_t pos = line + 3;
    for (int field = 1; field <= 7 && pos < n; ++field) {
        std::uint8_t value;
        std::size_t passed;  // the byte after the value, passed over unread
        const std::uint8_t first = byte_at(cfg, pos);
        if (first >= ':') {
            // A byte from ':' up stands for its own code.
            value = first;
            passed = pos + 1;
        } else {
            std::size_t used = 0;
            value = parse_decimal(std::string_view(img + pos, n - pos), &used);
            passed = pos + used;
        }
        if (field == 7)
            s.printer_port = (value >= 1 && value <= 5) ? value : 1;
        else
            s.layout_field(field) = std::min(value, MAX_NUMBER);
        // Reading ends at the line's CR LF (or the image's end).
        if (byte_at(cfg, passed + 1) < BLANK) break;
        pos = passed + 1;
    }
}

std::array<std::uint8_t, FORMAT_LINE_SIZE> build_format_line(const Settings& s, bool margins_from_file) {
    std::string text(1, char(FORMAT_LINE_MARK));
    text += margins_from_file ? '1' : '0';
    for (int field = 1; field <= 7; ++field) {
        text += ',';
        text += format_decimal(layout_value(s, field));
    }
    std::array<std::uint8_t, FORMAT_LINE_SIZE> line;
    line.fill(BLANK);
    std::copy_n(text.begin(), std::min(text.size(), line.size()), line.begin());
    return line;
}

std::vector<std::uint8_t> build_config_file(const Settings& s, std::uint16_t file_color, bool margins_from_file) {
    const auto head = setting_bytes(s, file_color);
    const auto line = build_format_line(s, margins_from_file);
    std::vector<std::uint8_t> out(head.size() + 2 + line.size() + 2);
    auto at = std::copy(head.begin(), head.end(), out.begin());
    *at++ = CR;
    *at++ = LF;
    at = std::copy(line.begin(), line.end(), at);
    *at++ = CR;
    *at = LF;
    return out;
}

void store_general_settings(ConfigState& cfg, const Settings& s, std::uint16_t file_color) {
    if (config_image_empty(cfg)) return;  // the whole image is built when writing
    const auto head = setting_bytes(s, file_color);
    std::copy_n(head.begin(), std::min(head.size(), content_size(cfg)), cfg.config_image.begin());

    const std::size_t mark = find_format_mark(cfg);
    if (mark == NO_MARK) return;
    const std::size_t end = format_line_end(cfg, mark);
    // The port digit stands after the seventh comma.
    std::size_t pos = mark + 1;
    int commas = 0;
    while (commas < 7 && pos < end)
        if (cfg.config_image[pos++] == ',') ++commas;
    if (commas < 7 || pos >= end) {
        // No place for the port: the line is built anew from the settings.
        replace_format_line(cfg, mark, end, build_format_line(s, cfg.margins_from_file));
        return;
    }
    cfg.config_image[pos] = std::uint8_t('0' + s.printer_port);
    // The port is the line's last number: what followed it is blanked so that a
    // longer number that stood there does not go on past the new digit.
    std::fill(cfg.config_image.begin() + std::ptrdiff_t(pos + 1), cfg.config_image.begin() + std::ptrdiff_t(end),
              BLANK);
}

void store_format_line(ConfigState& cfg, const Settings& s) {
    const auto line = build_format_line(s, cfg.margins_from_file);
    if (config_image_empty(cfg)) return;
    const std::size_t mark = find_format_mark(cfg);
    if (mark == NO_MARK) return;
    replace_format_line(cfg, mark, format_line_end(cfg, mark), line);
}

void ensure_config_image(ConfigState& cfg, const Settings& s, std::uint16_t file_color) {
    if (!config_image_empty(cfg)) return;
    cfg.config_image = build_config_file(s, file_color, cfg.margins_from_file);
    cfg.config_image.push_back(CONFIG_END);
    cfg.capacity = std::max(cfg.capacity, CONFIG_FILE_SIZE);
}

std::vector<std::uint8_t> config_bytes_to_write(const ConfigState& cfg) {
    return std::vector<std::uint8_t>(cfg.config_image.begin(),
                                     cfg.config_image.begin() + std::ptrdiff_t(content_size(cfg)));
}

// ---- at the editor level -------------------------------------------------------

std::uint16_t config_file_color(const Editor& ed) {
    return ed.screen.screen_mode == VIDEO_MODE_GRAPHICS ? ed.screen.saved_display_color
                                                        : ed.settings.display_color;
}

void store_general_settings(Editor& ed) { store_general_settings(ed.config, ed.settings, config_file_color(ed)); }

void store_format_line(Editor& ed) { store_format_line(ed.config, ed.settings); }

bool write_config(Editor& ed, SupportFileWriter write) {
    ensure_config_image(ed.config, ed.settings, config_file_color(ed));
    std::vector<std::uint8_t> bytes = config_bytes_to_write(ed.config);
    // Written as the current document's text would be: with a final 0x1A
    // unless that document omits it. Readers stop at it.
    if (!ed.doc().omit_eof_marker) bytes.push_back(CONFIG_END);

    const std::string& dir = ed.startup.support_dir;
    if (dir.empty()) return false;
    return write(ed, dir, CONFIG_FILE_NAME, bytes);
}

}  // namespace tdx
