// Print: the print box, the Print To box for a named file or device, the
// page loop's sinks for printers and files, and the printer send with its
// "not ready" question and the serial XON/XOFF rule.
#include <string>
#include <string_view>

#include "config/config_file.h"
#include "files/document_io.h"
#include "files/file_io.h"
#include "print/output_bytes.h"
#include "print/print.h"
#include "print/print_output.h"
#include "print/printer_routes.h"
#include "screen/screen_output.h"
#include "screen/window_render.h"
#include "editor/editor.h"
#include "ui/keyboard.h"
#include "editor/loop.h"
#include "ui/dialog.h"
#include "ui/message_box.h"
#include "ui/text_field.h"

namespace tdx {

namespace {

constexpr std::uint8_t XOFF = 0x13;
// A busy or silent destination is looked at every two ticks; once a byte got
// through, 255 looks (about 28 seconds) pass before the user is asked.
constexpr int TICKS_BETWEEN_CHECKS = 2;
constexpr int RETRY_AFTER_ACCEPT = 255;

std::uint8_t byte(int v) { return std::uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v)); }

int shift(const Editor& ed) { return window_offset(ed); }

void write_page_number(Editor& ed) {
    ed.screen.current_role = ColorRole::Box;
    put_string_at(ed, ScreenPos{byte(4 + shift(ed)), 26},
                  "Printing Page " + format_decimal(std::uint32_t(ed.print.run.page_number)));
    put_char(ed, ' ');
    // Page 1 is sent before its first byte goes out; later pages at most once
    // a clock tick: a fast printer takes thousands of pages a second, and the
    // run never waits for a key.
    const std::uint32_t now = ed.platform.ticks();
    if (ed.print.run.page_number == 1 || now != ed.print.page_number_tick) {
        ed.print.page_number_tick = now;
        ed.platform.present();
    }
}

void draw_print_box(Editor& ed) {
    redraw_windows(ed);
    BoxRect& b = ed.screen.box;
    b.box_left = 24;
    b.box_right = 54;
    b.box_top = byte(3 + shift(ed));
    b.box_bottom = byte(7 + shift(ed));
    ed.screen.current_role = ColorRole::Box;
    draw_box(ed, BoxStyle::Double);
    const auto& chars = BOX_CHARS[1];
    const std::uint8_t rule = byte(5 + shift(ed));
    put_cell(ed, ScreenPos{rule, b.box_left}, chars[6], ColorRole::Box);
    for (int c = b.box_left + 1; c < b.box_right; ++c) put_cell(ed, ScreenPos{rule, byte(c)}, chars[8], ColorRole::Box);
    put_cell(ed, ScreenPos{rule, b.box_right}, chars[7], ColorRole::Box);
    ed.print.page_number_tick = ed.platform.ticks();  // the whole box is sent below
    write_page_number(ed);
    ed.screen.current_role = ColorRole::Selected;
    draw_centred(ed, 6 + shift(ed), "<<Esc=Cancel>>");
    ed.platform.present();  // shown before the first byte goes out
}

// ---- the printer send ----------------------------------------------------------

enum class SendEnd : std::uint8_t { Sent, GaveUp };

// Waits `ticks` clock ticks; false when Esc was pressed meanwhile. Another
// key pauses the run once the line is out, as it would between lines.
bool wait_ticks_or_esc(Editor& ed, int ticks) {
    auto keys = [&ed] {
        while (key_waiting(ed)) {
            if (read_key(ed).code == 0x1B) return false;
            ed.print.pause_pending = true;
        }
        return true;
    };
    for (int i = 0; i < ticks; ++i) {
        if (!keys()) return false;
        wait_tick(ed);
    }
    return keys();
}

// "Printer not ready.  Try again?": true for Yes (the print box is drawn again).
bool ask_try_again(Editor& ed, bool print_box) {
    error_box(ed, "Printer not ready.  Try again?");
    ed.dialog.help_topic = 0;
    const Answer a = query_box(ed);
    if (a != Answer::Yes) return false;
    if (print_box) draw_print_box(ed);
    return true;
}

// A parallel printer, the spooler or a named device: each look at the status
// that finds it not ready (or a write that finds it busy) costs two ticks;
// after retry_limit of them the user is asked.
SendEnd send_parallel(Editor& ed, std::string_view bytes, bool print_box) {
    PrinterPort& port = ed.platform.printer();
    PrintRun& run = ed.print.run;
    std::size_t done = 0;
    int tries = run.retry_limit;
    while (done < bytes.size()) {
        const std::uint8_t s = port.status() & printer_status::MASK;
        bool failed = false;
        if (s == printer_status::READY) {
            std::size_t written = 0;
            const int err = port.write(reinterpret_cast<const std::uint8_t*>(bytes.data()) + done,
                                       bytes.size() - done, written);
            if (err) {
                failed = true;
                port.close();  // the next look opens it again
            } else if (written > 0) {
                done += written;
                run.retry_limit = RETRY_AFTER_ACCEPT;
                tries = run.retry_limit;
                continue;
            }
        }
        if (!failed) {
            if (!wait_ticks_or_esc(ed, TICKS_BETWEEN_CHECKS)) return SendEnd::GaveUp;
            if (--tries > 0) continue;
        }
        if (!ask_try_again(ed, print_box)) return SendEnd::GaveUp;
        tries = run.retry_limit;
    }
    return SendEnd::Sent;
}

// A serial printer: bytes it sent back are taken first; while the last of
// them is XOFF the sender waits (any other byte, normally XON, releases it).
// Esc ends a wait; a wait as long as a parallel printer's limit asks the user.
SendEnd send_serial(Editor& ed, std::string_view bytes) {
    PrinterPort& port = ed.platform.printer();
    std::uint8_t& last = ed.print.last_received;
    std::size_t done = 0;
    int waited = 0;
    while (done < bytes.size()) {
        std::uint8_t in[64];
        std::size_t got = 0;
        while (port.read(in, sizeof in, got) == 0 && got > 0) last = in[got - 1];
        if (last != XOFF) {
            if (!port.is_open()) port.status();  // opens it again after a failure
            // One byte at a time, so that an XOFF stops the very next one.
            std::size_t written = 0;
            const int err = port.write(reinterpret_cast<const std::uint8_t*>(bytes.data()) + done, 1, written);
            if (err) {
                // A port that fails (or never opened) is not ready at once.
                port.close();
                waited = RETRY_AFTER_ACCEPT * TICKS_BETWEEN_CHECKS;
            } else if (written == 1) {
                ++done;
                waited = 0;
                continue;
            }
        }
        if (waited >= RETRY_AFTER_ACCEPT * TICKS_BETWEEN_CHECKS) {
            if (!ask_try_again(ed, true)) return SendEnd::GaveUp;
            waited = 0;
            last = 0;
            continue;
        }
        if (!wait_ticks_or_esc(ed, 1)) return SendEnd::GaveUp;
        ++waited;
    }
    return SendEnd::Sent;
}

// ---- the sinks -------------------------------------------------------------------

// Printers (kinds 1 to 4) and a device named at "Print To: " (kind 5).
class PrinterSink final : public PageSink {
public:
    explicit PrinterSink(Editor& ed) : ed_(ed) {}
    bool start_page(PrintRun&) override {
        write_page_number(ed_);
        return true;
    }
    bool put_line(PrintRun& run, std::string& line) override {
        std::string& out = ed_.print.line_buffer;
        out.clear();
        append_output_line(out, run.output_kind, ed_.settings.left_margin, line);
        return send(out);
    }
    bool end_page(PrintRun& run) override {
        if (run.output_kind == OutputKind::NamedFile) {
            if (run.at_end) return send(std::string(1, '\x1A'));
            return true;
        }
        if (ed_.settings.bottom_margin == 0) return true;
        return send(std::string(1, char(FORM_FEED_BYTE)));
    }
    bool after_line(PrintRun&) override { return line_key_check(ed_); }
    bool gave_up = false;

private:
    bool send(std::string_view bytes) {
        const SendEnd e = is_serial(ed_.print.run.output_kind) ? send_serial(ed_, bytes)
                                                               : send_parallel(ed_, bytes, true);
        gave_up = e == SendEnd::GaveUp;
        return !gave_up;
    }
    Editor& ed_;
};

PrinterRoute route_for(Editor& ed, OutputKind kind) {
    PrinterRoutes routes = default_printer_routes();
    const std::string path = ed.startup.support_dir.empty()
                                 ? std::string()
                                 : ed.startup.support_dir + "/" + PRINTER_FILE_NAME;
    std::string text;
    if (!path.empty() && read_small_file(ed.platform.files(), path, text)) apply_printer_file(routes, text);
    return routes[std::size_t(kind) - 1];
}

// After the last byte: a spooler is waited for (Esc stops waiting and stops
// it); its exit status says whether the job was taken.
bool finish_destination(Editor& ed, bool completed) {
    PrinterPort& port = ed.platform.printer();
    port.close();
    int result = 0;
    while (!port.finished(result)) {
        if (!completed || !wait_ticks_or_esc(ed, 1)) {
            port.abandon();
            return false;
        }
    }
    if (completed && result != 0) {
        message_box(ed, "The print spooler did not take the job.");
        return false;
    }
    return true;
}

// ---- Print To ----------------------------------------------------------------------

enum class PrintToEnd : std::uint8_t { File, Device, Cancelled };

PrintToEnd ask_print_to(Editor& ed, std::string& name) {
    const std::string kept_name = ed.doc().file_name;
    repaint_window(ed);
    BoxRect& b = ed.screen.box;
    b.box_left = 2;
    b.box_right = 77;
    b.box_top = byte(2 + shift(ed));
    b.box_bottom = byte(6 + shift(ed));
    ed.screen.current_role = ColorRole::Box;
    draw_box(ed, BoxStyle::Double);
    const std::uint8_t field_row = byte(5 + shift(ed));
    put_string_at(ed, ScreenPos{field_row, 2 + 1}, "Print To: ");
    const std::uint8_t saved_right = ed.dialog.content_right;
    ed.dialog.content_right = 76;
    ed.screen.current_role = ColorRole::Text;
    set_output_pos(ed, ScreenPos{field_row, 12});
    ed.screen.clear_limit_col = 76;
    clear_to_column(ed);
    ed.screen.clear_limit_col = 79;
    name.clear();
    FieldEnd end;
    for (;;) {
        // Any name the host allows: only control characters are refused.
        end = edit_field(ed, name, ScreenPos{field_row, 12}, FILE_NAME_FIELD_MAX, "", FieldKind::Text,
                         FieldText::Name);
        if (!end.key.extended && (end.key.code == 0x0D || end.key.code == 0x09 || end.key.code == 0x1B)) break;
    }
    ed.dialog.content_right = saved_right;
    hide_hw_cursor(ed);
    ed.doc().file_name = kept_name;
    if (end.key.code == 0x1B || name.empty()) return PrintToEnd::Cancelled;
    ed.screen.current_role = ColorRole::Box;
    const int name_cells = put_file_name(ed, ScreenPos{field_row, 12}, name, 76 - 12 + 1, ColorRole::Box);
    set_output_pos(ed, ScreenPos{field_row, std::uint8_t(12 + name_cells)});
    ed.screen.clear_limit_col = 76;
    if (ed.screen.output_pos.col <= 76) clear_to_column(ed);
    ed.screen.clear_limit_col = 79;

    FileInfo info;
    const int err = ed.platform.files().stat(name, info);
    if (err == 0 && info.type == FileType::Device) return PrintToEnd::Device;
    if (err == 0 && info.type == FileType::Directory) {
        message_box(ed, error_message_text(ed, MSG_ILLEGAL_FILE_NAME));
        return PrintToEnd::Cancelled;
    }
    if (err == 0 && info.type == FileType::Regular) {
        beep(ed);
        const std::uint8_t q_row = byte(4 + shift(ed));
        ed.screen.current_role = ColorRole::Box;
        put_string_at(ed, ScreenPos{q_row, 26}, "File exists.  Overwrite? ");
        bool overwrite = false;
        for (;;) {
            const Key k = wait_key_block_cursor(ed, false);
            if (k.mouse || k.extended) continue;
            const std::uint8_t c = upper_ascii(k.code);
            if (c == 'Y') { overwrite = true; break; }
            if (c == 'N' || c == 0x1B) break;
        }
        ed.screen.current_role = ColorRole::Box;
        set_output_pos(ed, ScreenPos{q_row, 26});
        ed.screen.clear_limit_col = 76;
        clear_to_column(ed);
        ed.screen.clear_limit_col = 79;
        if (!overwrite) return PrintToEnd::Cancelled;
    } else if (err != 0) {
        const ProbeResult p = probe_name(ed, name);
        if (!p.missing()) {
            message_box(ed, error_message_text(ed, message_for(ed, p.error)));
            return PrintToEnd::Cancelled;
        }
    }
    return PrintToEnd::File;
}

}  // namespace

bool refuse_illegal_layout(Editor& ed) {
    if (page_geometry(ed.settings).legal()) return false;
    dos_error_notice(ed, MSG_ILLEGAL_MARGINS);
    return true;
}

std::span<const std::uint8_t> document_text(Editor& ed) {
    TextStore& text = ed.text;
    text.sync_documents();
    const Document& doc = text.doc();
    if (doc.text_end <= doc.text_start) return {};
    // With the gap at the end of the used text, the document lies in one piece.
    text.move_gap_to_end();
    return {text.arena.data_at(doc.text_start), std::size_t(doc.text_end - doc.text_start)};
}

bool line_key_check(Editor& ed) {
    // A held mouse button holds the run until it comes up.
    if (ed.platform.mouse().left_down) wait_button_up(ed);
    if (ed.print.pause_pending) {
        ed.print.pause_pending = false;
    } else {
        if (!key_waiting(ed)) return true;
        if (read_key(ed).code == 0x1B) return false;
    }
    for (;;) {
        const Key k = read_key_or_mouse(ed);
        if (k.mouse && !ed.platform.mouse_state().left_down) continue;  // a release is no click
        return !(k.code == 0x1B && !k.extended && !k.mouse);
    }
}

PrintRun start_run(Editor& ed, LayoutMode mode, OutputKind kind) {
    PrintRun run = ed.print.run;
    const PageGeometry g = page_geometry(ed.settings);
    run.mode = mode;
    run.output_kind = kind;
    run.net_width = g.net_width;
    if (mode == LayoutMode::Print) {
        run.lines_per_page = g.printed_lines;
        run.top_lines = kind == OutputKind::LineBreakFile ? 0 : ed.settings.top_margin;
    } else {
        run.lines_per_page = g.net_lines;
        run.top_lines = 0;
    }
    return run;
}

Next print_command(Editor& ed) {
    if (refuse_illegal_layout(ed)) return Next::RefreshAndLoop;
    int port = ed.settings.printer_port;
    if (port < 1 || port > 5) port = 1;
    const OutputKind kind = OutputKind(port);
    PrintRun& run = ed.print.run;
    run = start_run(ed, LayoutMode::Print, kind);
    run.page_number = 0;
    run.retry_limit = 1;
    ed.print.last_received = 0;
    ed.print.pause_pending = false;
    PrinterPort& printer = ed.platform.printer();

    std::string name;
    PrintToEnd to = PrintToEnd::Device;
    if (kind == OutputKind::NamedFile) {
        to = ask_print_to(ed, name);
        if (to == PrintToEnd::Cancelled) return Next::RefreshAndLoop;
        write_page_number(ed);
    } else {
        draw_print_box(ed);
    }

    const std::span<const std::uint8_t> text = document_text(ed);
    LineFormatter formatter(text, run.net_width, ed.settings.tab_width);
    formatter.set_lf_breaks(ed.doc().lf_breaks);

    if (kind == OutputKind::NamedFile && to == PrintToEnd::File) {
        // A regular file is replaced only once all of it is formatted.
        const FormatToFileEnd e = format_and_save(ed, formatter, kind, name);
        if (e.error != 0) message_box(ed, error_message_text(ed, e.error));
        else if (!e.stopped) wait_ticks_36(ed);
        return Next::RefreshAndLoop;
    }

    PrinterRoute route;
    if (kind == OutputKind::NamedFile) {
        route.type = PrinterRoute::Type::Device;
        route.path = name;
    } else {
        route = route_for(ed, kind);
    }
    // A destination that does not open reads as not ready at the first look.
    printer.open(route);
    PrinterSink sink(ed);
    const RunEnd end = run_page_loop(run, formatter, sink);
    const bool completed = end == RunEnd::Done;
    if (!finish_destination(ed, completed)) return Next::RefreshAndLoop;
    if (completed) wait_ticks_36(ed);
    return Next::RefreshAndLoop;
}

}  // namespace tdx
