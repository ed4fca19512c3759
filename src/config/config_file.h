// TANDRIX.CFG: reading it into the configuration image, applying it to the
// Settings, patching the image when a dialog saves, and writing it back. The
// byte work is pure (over ConfigState and Settings) so that it is tested
// without an editor; only write_config touches the file system.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_state.h"
#include "config/settings.h"

namespace tdx {

struct Editor;

constexpr std::uint8_t FORMAT_LINE_MARK = 0x10;
constexpr std::uint8_t CONFIG_END = 0x1A;           // ends the image (and marks it empty)
constexpr std::size_t CONFIG_RESERVE = 160;         // room kept for an image built later
constexpr std::size_t FORMAT_LINE_SIZE = 40;        // the format line, counting its 0x10
constexpr std::size_t CONFIG_FILE_SIZE = 52;        // a file as the program writes it
constexpr std::size_t CONFIG_SETTING_BYTES = 8;
constexpr const char* CONFIG_FILE_NAME = "TANDRIX.CFG";

// ---- numbers ---------------------------------------------------------------
// `value` in decimal, without leading zeros ("0" for zero).
std::string format_decimal(std::uint32_t value);
// Reads a decimal number: blanks are passed over wherever they stand, every
// byte from '0' up counts as a digit worth its code minus 0x30 (accumulated in
// 16 bits), and the first byte below '0' that is not a blank ends it. The
// result is at most 250. `consumed` receives the index of the byte that ended
// it (the text's length when none did).
std::uint8_t parse_decimal(std::string_view text, std::size_t* consumed = nullptr);

// ---- the image ---------------------------------------------------------------
// True when no acceptable file was read and nothing has been built yet.
bool config_image_empty(const ConfigState& cfg);
// Takes the file's bytes as the image when the file was found and has the
// shape of a configuration file (byte 9 LF, byte 10 the format-line mark);
// otherwise the image is left empty with 160 bytes of room.
void load_config_image(ConfigState& cfg, std::span<const std::uint8_t> file_bytes, bool file_found);
// Copies the image's values into the settings. Every value out of its range
// gets its default; `saved_display_color` receives the file's colour too.
// Sets `margins_from_file` when the image has a format line. Does nothing when
// the image is empty.
void apply_config(ConfigState& cfg, Settings& s, std::uint16_t& saved_display_color);

// The format line for these settings: the mark, `margins_from_file`, fields 1
// to 7, blanks up to 40 bytes.
std::array<std::uint8_t, FORMAT_LINE_SIZE> build_format_line(const Settings& s, bool margins_from_file);
// A complete file: the eight setting bytes (byte 2 = `file_color`), CR LF,
// the format line, CR LF.
std::vector<std::uint8_t> build_config_file(const Settings& s, std::uint16_t file_color,
                                            bool margins_from_file);

// Puts the eight setting bytes (byte 2 = `file_color`) and the printer port
// into a non-empty image; the margins in the image stay as they are unless its
// format line is too damaged to hold the port, when the whole line is built
// anew (if the image has room for it).
void store_general_settings(ConfigState& cfg, const Settings& s, std::uint16_t file_color);
// Replaces the image's format line by one built from the settings (in a
// non-empty image); the setting bytes stay as they are.
void store_format_line(ConfigState& cfg, const Settings& s);
// Builds a complete image in an empty one; a non-empty image is left alone.
void ensure_config_image(ConfigState& cfg, const Settings& s, std::uint16_t file_color);
// The bytes that go to the file: the image up to its end byte.
std::vector<std::uint8_t> config_bytes_to_write(const ConfigState& cfg);

// ---- at the editor level -----------------------------------------------------
// The colour the file stores: the user's scheme, also while large type shows
// scheme 0 and the user's choice waits in `saved_display_color`.
std::uint16_t config_file_color(const Editor& ed);
void store_general_settings(Editor& ed);
void store_format_line(Editor& ed);
// How the file reaches the disk: `bytes` written whole as `dir`/`name`, the
// directory made first (the files subsystem's write_support_file).
using SupportFileWriter = bool (*)(Editor& ed, const std::string& dir, const std::string& name,
                                   std::span<const std::uint8_t> bytes);
// Builds the image if needed and writes it to `support_dir`/TANDRIX.CFG,
// followed by a 0x1A unless the current document omits its own, through
// `write`, which creates the directory (mode 0700) when it does not exist yet
// and replaces the file whole (a new file in the same directory, flushed,
// renamed over the old one), so a failure leaves the old file as it was. False
// on failure; the image keeps its changes either way.
[[nodiscard]] bool write_config(Editor& ed, SupportFileWriter write);

}  // namespace tdx
