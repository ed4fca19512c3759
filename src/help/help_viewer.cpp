// The help viewer: one box, a topic view that pages through a topic's lines and
// an index view that lists every topic, each with two buttons.
#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string_view>

#include "help/help.h"
#include "help/help_file.h"
#include "screen/screen_output.h"
#include "screen/window_render.h"
#include "editor/editor.h"
#include "ui/keyboard.h"
#include "ui/dialog.h"
#include "ui/message_box.h"

namespace tdx {

namespace {

constexpr int BOX_TOP = 3;
constexpr int BOX_BOTTOM = 19;
constexpr int BOX_LEFT = 12;
constexpr int BOX_RIGHT = 65;
constexpr int BUTTON_ROW = 18;
constexpr int AREA_TOP = 4;
constexpr int AREA_BOTTOM = 16;
constexpr int AREA_LEFT = 14;
constexpr int AREA_RIGHT = 64;   // the last column of a text line (51 cells)
constexpr int BAR_COL = 65;
// Rows 4 to 16 make 13 lines. The list's span is 12, the distance from its first shown entry to
// its last, not their number.
constexpr int PAGE_LINES = AREA_BOTTOM - AREA_TOP + 1;
constexpr int LIST_PAGE_SPAN = PAGE_LINES - 1;
// Box: left column 12, right 12 + 51 + 2 = 65, bottom row 17 + 2 = 19, rule 14
// rows below the top (row 17).
constexpr BoxSpec HELP_BOX{13, 51, 17, 14};

constexpr std::string_view NOT_AVAILABLE = "TANDRIX.HLP not available.";
constexpr std::string_view NO_TOPIC = "Sorry, help not available.";

constexpr std::array<std::string_view, 2> TOPIC_BUTTONS = {"_Index", "Esc=_Done"};
constexpr std::array<std::string_view, 2> INDEX_BUTTONS = {"_Read", "Esc=_Done"};
constexpr int TOPIC_BUTTONS_COL = 28;
constexpr int INDEX_BUTTONS_COL = 29;
// Focus numbers follow the order in the button arrays: array index 0 is focus 2 and index 1 is
// focus 3. That leaves 0 free to mean no button in button_press.
constexpr std::uint8_t FOCUS_FIRST_BUTTON = 2;  // Index or Read
constexpr std::uint8_t FOCUS_DONE = 3;

std::uint8_t byte(int v) { return static_cast<std::uint8_t>(v); }

// The key a command's topic is stored under: the menu letter and the item
// letter, except the Help menu's General and About Help, whose topics are A1
// and A2 (the Index is no topic: it opens the index).
HelpKey key_of(std::uint16_t topic) {
    // Topic 0x4847 splits into 'H' and 'G' and becomes the key A1, while a pair from another menu
    // is used as it stands.
    const char menu = static_cast<char>(topic >> 8);
    const char item = static_cast<char>(topic & 0xFF);
    if (menu == 'H' && item == 'G') return HelpKey{'A', '1'};
    if (menu == 'H' && item == 'A') return HelpKey{'A', '2'};
    return HelpKey{menu, item};
}

bool is_index(std::uint16_t topic) { return topic == help_topic_of('H', 'I'); }

// Runs one box that switches between the two views until `done_` is set. The page and list
// positions live in ed.help and the button focus in ed.dialog, so drawing, keys and mouse all work
// on the same values. The HelpFile is held by reference and must outlive the run.
class Viewer {
public:
    Viewer(Editor& ed, const HelpFile& file) : ed_(ed), h_(ed.help), file_(file) {}

    // Runs the viewer from the topic of `entry`, or from the index.
    void run(std::optional<std::size_t> entry) {
        // The frame goes first because the views draw only their title, rows, bar and buttons into
        // it.
        draw_frame();
        if (entry) {
            show_topic(*entry);
        } else {
            // Only the highlight is reset. The list's top and bottom may still be those of an
            // earlier viewer, and place_index_window corrects them before anything is drawn.
            h_.index.list_current = 0;
            show_index();
        }
        loop();
    }

private:
    enum class View : std::uint8_t { Topic, Index };

    Editor& ed_;
    HelpState& h_;
    const HelpFile& file_;
    View view_ = View::Topic;
    bool done_ = false;

    std::span<const std::uint8_t> bytes() const { return file_.bytes(); }

    void draw_frame() {
        ed_.screen.current_role = ColorRole::Box;
        ed_.screen.box.help_mark = false;
        draw_dialog_box(ed_, HELP_BOX, BoxStyle::Double, BOX_TOP, 0);
    }

    // ---- drawing pieces -----------------------------------------------------------
    void clear_area_row(int row, ColorRole role) {
        for (int c = AREA_LEFT; c <= AREA_RIGHT; ++c) put_cell(ed_, ScreenPos{byte(row), byte(c)}, ' ', role);
    }

    // Bytes [first, last) on a row of the area, clipped at the area's width; the
    // rest of the row cleared.
    void put_area_row(int row, std::span<const std::uint8_t> text, ColorRole role) {
        // Text longer than 51 cells is cut, and shorter text is padded with blanks so that nothing
        // of the row's former content remains.
        ed_.platform.hide_pointer();
        int col = AREA_LEFT;
        for (std::uint8_t b : text) {
            if (col > AREA_RIGHT) break;
            put_cell(ed_, ScreenPos{byte(row), byte(col++)}, b, role);
        }
        for (; col <= AREA_RIGHT; ++col) put_cell(ed_, ScreenPos{byte(row), byte(col)}, ' ', role);
        ed_.platform.show_pointer();
    }

    void draw_scroll_bar_at(std::uint64_t pos, std::uint64_t size) {
        const int thumb = AREA_TOP + scroll_thumb_offset(pos, size, AREA_TOP, AREA_BOTTOM);
        ed_.screen.current_role = ColorRole::Selected;
        draw_scroll_bar(ed_, AREA_TOP, AREA_BOTTOM, BAR_COL, thumb);
        // The thumb's cell is written after the bar, since the bar would otherwise cover it.
        put_cell(ed_, ScreenPos{byte(thumb), byte(BAR_COL)}, ' ', ColorRole::HotSelected);
    }

    // Repeats the position and size that display_page and draw_index_bar pass to the scroll bar.
    // The formulas must stay the same, or a press beside the drawn thumb would be judged against
    // another row.
    int thumb_row_now() const {
        if (view_ == View::Topic)
            return AREA_TOP + scroll_thumb_offset(h_.page_end - h_.first_page_end, h_.topic_end - h_.first_page_end,
                                                  AREA_TOP, AREA_BOTTOM);
        const int count = int(file_.entry_count());
        return AREA_TOP + scroll_thumb_offset(std::uint64_t(h_.index.list_current),
                                              std::uint64_t(count > 1 ? count - 1 : 1), AREA_TOP, AREA_BOTTOM);
    }

    void draw_title_text(std::string_view middle, int width) {
        // The topic title is 18 cells wide and starts at column 30, the index title is 12 wide and
        // starts at 33. Columns 30 to 47 therefore cover 33 to 44, and the 0xCD cells at the topic
        // title's ends wipe out the longer words of the index title.
        const int col = (79 - width) / 2;
        ed_.platform.hide_pointer();
        ScreenPos pos{byte(BOX_TOP), byte(col)};
        for (char c : middle) {
            put_cell(ed_, pos, static_cast<std::uint8_t>(c), ColorRole::Box);
            ++pos.col;
        }
        ed_.platform.show_pointer();
    }

    ButtonList buttons() const {
        return view_ == View::Topic ? ButtonList(TOPIC_BUTTONS) : ButtonList(INDEX_BUTTONS);
    }

    // Uses the current view to choose labels and columns, so `view_` and the focus must be set
    // before the call.
    void draw_button_row() {
        DialogState& d = ed_.dialog;
        d.button_row = byte(BUTTON_ROW);
        d.content_left = byte(view_ == View::Topic ? TOPIC_BUTTONS_COL : INDEX_BUTTONS_COL);
        d.content_right = byte(AREA_RIGHT);
        d.button_role_normal = ColorRole::Box;
        d.button_role_focused = ColorRole::Selected;
        // The two views start their buttons at columns 28 and 29. Blanking up to the start column
        // removes the cell that the topic view's first button would leave behind when the index
        // takes over.
        for (int c = BOX_LEFT + 1; c < d.content_left; ++c)
            put_cell(ed_, ScreenPos{byte(BUTTON_ROW), byte(c)}, ' ', ColorRole::Box);
        draw_buttons(ed_, buttons());
    }

    // ---- topic view ----------------------------------------------------------------
    void show_topic(std::size_t entry) {
        const std::optional<HelpText> text = file_.text(entry);
        // The range is tested before any state changes, so the page fields never describe text
        // outside the file.
        if (!text) {
            missing_topic();
            return;
        }
        view_ = View::Topic;
        // Going back to the index then finds this topic highlighted, also when the viewer was
        // opened directly on it.
        h_.index.list_current = int(entry);
        h_.topic_start = text->start;
        h_.topic_end = text->end;
        h_.page_top = h_.topic_start;
        // Makes display_page measure the first page again. The scroll bar would otherwise be
        // scaled by the topic shown before.
        h_.first_page_known = false;
        const std::string title = std::string(6, char(0xCD)) + char(0xB9) + "Help" + char(0xCC) + std::string(6, char(0xCD));
        draw_title_text(title, int(title.size()));
        ed_.dialog.focus = FOCUS_FIRST_BUTTON;
        draw_button_row();
        display_page();
    }

    void display_page() {
        std::size_t p = h_.page_top;
        for (int row = AREA_TOP; row <= AREA_BOTTOM; ++row) {
            if (p < h_.topic_end) {
                const std::size_t next = help_next_line(bytes(), p, h_.topic_end);
                std::size_t line_end = next;
                // The LF is not drawn. A last line may end at the topic's end without one, so the
                // byte is tested before it is dropped.
                if (line_end > p && bytes()[line_end - 1] == '\n') --line_end;
                put_area_row(row, bytes().subspan(p, line_end - p), ColorRole::Box);
                p = next;
            } else {
                clear_area_row(row, ColorRole::Box);
            }
        }
        // This is the start of the first line not shown, or the topic's end when everything fits.
        // Down and PgDn use that equality to know that there is nothing below.
        h_.page_end = p;
        if (!h_.first_page_known) {
            h_.first_page_end = h_.page_end;
            h_.first_page_known = true;
        }
        // The bar measures what lies below the first page. If the first page ends 400 bytes into a
        // topic of 3000 and the current one at 1000, the position is 600 of 2600, and the last
        // page gives 2600 of 2600.
        draw_scroll_bar_at(h_.page_end - h_.first_page_end, h_.topic_end - h_.first_page_end);
    }

    // Returns true for a key it knows, even when the page is already at that end and nothing is
    // redrawn, and false for other keys.
    bool topic_key(std::uint8_t scan_code) {
        switch (scan_code) {
        case scan::DOWN:
            if (h_.page_end == h_.topic_end) return true;
            h_.page_top = help_next_line(bytes(), h_.page_top, h_.topic_end);
            break;
        case scan::UP:
            if (h_.page_top == h_.topic_start) return true;
            h_.page_top = help_prev_line(bytes(), h_.page_top, h_.topic_start);
            break;
        case scan::PGDN:
            if (h_.page_end == h_.topic_end) return true;
            // Pages do not overlap: the first unseen line becomes the top one. The last page can
            // therefore be short, with blank rows under it.
            h_.page_top = h_.page_end;
            break;
        case scan::PGUP:
            if (h_.page_top == h_.topic_start) return true;
            // Lines differ in length, so going back a page means stepping over 13 line starts.
            // help_prev_line stays at the topic's start, so with only 5 lines above, the remaining
            // steps change nothing.
            for (int i = 0; i < PAGE_LINES; ++i) h_.page_top = help_prev_line(bytes(), h_.page_top, h_.topic_start);
            break;
        default:
            return false;
        }
        display_page();
        return true;
    }

    // ---- index view ----------------------------------------------------------------
    void show_index() {
        view_ = View::Index;
        draw_title_text(std::string(1, char(0xB9)) + "Help Index" + char(0xCC), 12);
        ed_.dialog.focus = FOCUS_FIRST_BUTTON;
        draw_button_row();
        ListScroller& l = h_.index;
        l.page_span = LIST_PAGE_SPAN;
        l.list_count = int(file_.entry_count());
        l.list_left_col = AREA_LEFT;
        l.list_right_col = AREA_RIGHT - 1;
        // These callbacks capture this Viewer but are stored in ed.help. They are set each time
        // the index is shown, which comes before list_key can be given the list, because `view_`
        // becomes Index only here.
        l.unmark_item = [this](int i) { draw_entry(i, ColorRole::Box); };
        l.mark_item = [this](int i) {
            draw_entry(i, ColorRole::Selected);
            draw_index_bar();
        };
        l.redraw_page = [this] { draw_index_page(); };
        l.go_to_first = [this] {
            h_.index.list_top = 0;
            // With 40 entries the window is 0 to 12, with 5 it is 0 to 4. An empty list gives 0 to
            // 0, and the checks against list_count keep entry 0 from being drawn.
            h_.index.list_bottom = std::min(LIST_PAGE_SPAN, std::max(h_.index.list_count - 1, 0));
            draw_index_page();
        };
        place_index_window();
        draw_index_page();
    }

    // The shown entries placed about list_current: they stay when 13 are shown
    // and it is among them; otherwise it is centred where the list allows.
    void place_index_window() {
        ListScroller& l = h_.index;
        const int last = std::max(l.list_count - 1, 0);
        l.list_current = std::clamp(l.list_current, 0, last);
        // A window left from earlier is kept only if it spans 13 entries and ends inside this
        // list.
        const bool full = l.list_bottom - l.list_top == LIST_PAGE_SPAN && l.list_bottom <= last;
        if (full && l.list_current >= l.list_top && l.list_current <= l.list_bottom) return;
        // With 40 entries and entry 20 current, the window is 14 to 26. For entry 38 it would be
        // 32 to 44, so the bottom is pulled back to 39 and the top to 27.
        l.list_top = std::max(l.list_current - 6, 0);
        l.list_bottom = l.list_top + LIST_PAGE_SPAN;
        if (l.list_bottom > last) {
            l.list_bottom = last;
            l.list_top = std::max(l.list_bottom - LIST_PAGE_SPAN, 0);
        }
    }

    void draw_entry(int i, ColorRole role) {
        const ListScroller& l = h_.index;
        // Callers may pass an entry that is scrolled out of view. Without this test its title
        // would land on a row outside the list area.
        if (i < l.list_top || i > l.list_bottom || i >= l.list_count) return;
        const std::string_view t = file_.title(std::size_t(i));
        put_area_row(AREA_TOP + i - l.list_top,
                     std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(t.data()), t.size()), role);
    }

    void draw_index_page() {
        const ListScroller& l = h_.index;
        for (int row = AREA_TOP; row <= AREA_BOTTOM; ++row) {
            const int i = l.list_top + row - AREA_TOP;
            if (i < l.list_count && i <= l.list_bottom)
                draw_entry(i, ColorRole::Box);
            else
                clear_area_row(row, ColorRole::Box);
        }
        // All rows are drawn unmarked first, then the current entry is drawn again in the
        // highlight role.
        if (l.list_count > 0) draw_entry(l.list_current, ColorRole::Selected);
        draw_index_bar();
    }

    void draw_index_bar() {
        const int count = h_.index.list_count;
        // The last index is the full size, so entry 39 of 40 is 39 of 39. A list of one or no
        // entries uses 1 to avoid a size of zero.
        draw_scroll_bar_at(std::uint64_t(std::max(h_.index.list_current, 0)), std::uint64_t(count > 1 ? count - 1 : 1));
    }

    void read_current() {
        // list_current is 0 even in an empty list, so the count has to be tested before an entry
        // is read.
        if (h_.index.list_count <= 0) return;
        show_topic(std::size_t(h_.index.list_current));
    }

    // An entry whose text lies outside the file: the message, then the index again.
    void missing_topic() {
        message_box(ed_, NO_TOPIC);
        // The screen is rebuilt from the back: windows, then the box, then its content.
        // list_current is unchanged, so the highlight returns to the entry that could not be
        // shown.
        redraw_windows(ed_);
        draw_frame();
        show_index();
    }

    // ---- keys ------------------------------------------------------------------------
    void act_button(std::uint8_t focus) {
        if (focus == FOCUS_DONE) {
            done_ = true;
        } else if (view_ == View::Topic) {
            show_index();
        } else {
            read_current();
        }
    }

    void toggle_focus() {
        ed_.dialog.focus = ed_.dialog.focus == FOCUS_DONE ? FOCUS_FIRST_BUTTON : FOCUS_DONE;
        draw_buttons(ed_, buttons());
    }

    void key(const Key& k) {
        // Extended keys are handled apart because their scan codes overlap with letters: PgUp on a
        // PC keyboard is 0x49, which is also 'I'.
        if (k.extended) {
            if (k.code == 0x0F) {  // Shift+Tab, or Left
                toggle_focus();
                return;
            }
            if (view_ == View::Topic) {
                topic_key(k.code);
            } else if (list_key(h_.index, k.code)) {
                draw_index_bar();
            }
            return;  // Alt combinations and other keys do nothing
        }
        switch (upper_ascii(k.code)) {
        case 'I':
            if (view_ == View::Topic) show_index();
            break;
        case 'R':
            if (view_ == View::Index) read_current();
            break;
        case 'D':
        case 0x1B:
            done_ = true;
            break;
        case 0x09:
            toggle_focus();
            break;
        case 0x0D:
            act_button(ed_.dialog.focus);
            break;
        default:
            break;
        }
    }

    // ---- mouse -----------------------------------------------------------------------
    void scroll_bar_press(int row) {
        std::uint8_t code;
        // The end rows 4 and 16 move by a line, and the rows between move by a page towards the
        // press: with the thumb on row 9, row 12 means PgDn. Both are passed to key() as extended
        // keys, so the bar moves each view just as the keyboard does.
        if (row == AREA_TOP) {
            code = scan::UP;
        } else if (row == AREA_BOTTOM) {
            code = scan::DOWN;
        } else {
            const int thumb = thumb_row_now();
            if (row == thumb) return wait_button_up(ed_);
            code = row < thumb ? scan::PGUP : scan::PGDN;
        }
        hold_repeat(ed_, [&] { key(Key{code, true, code, false}); });
    }

    void button_press() {
        // Must be the same column that draw_button_row used, as the spans are worked out from it
        // and not read from the screen.
        const int first_col = view_ == View::Topic ? TOPIC_BUTTONS_COL : INDEX_BUTTONS_COL;
        const std::vector<ButtonSpan> spans = button_spans(first_col, buttons());
        auto button_at = [&](ScreenPos c) {
            if (c.row != BUTTON_ROW) return 0;
            // The second button has array index 1 and yields 1 + 2 = 3, the Done focus. Zero
            // stands for a cell on no button, and act_button is not called for it.
            for (std::size_t i = 0; i < spans.size(); ++i)
                if (c.col >= spans[i].first_col && c.col <= spans[i].last_col) return int(i) + FOCUS_FIRST_BUTTON;
            return 0;
        };
        const int acts = track_button_press(ed_, buttons(), FOCUS_FIRST_BUTTON, button_at, ReleaseRule::FocusedActs);
        if (acts != 0) act_button(std::uint8_t(acts));
    }

    void press(ScreenPos c) {
        const int row = c.row;
        const int col = c.col;
        if (row < BOX_TOP || row > BOX_BOTTOM || col < BOX_LEFT || col > BOX_RIGHT) {
            beep(ed_);
            return wait_button_up(ed_);
        }
        // The bar's column 65 is also the box's right edge, so it counts as inside the box and is
        // tested here before the other areas.
        if (col == BAR_COL && row >= AREA_TOP && row <= AREA_BOTTOM) return scroll_bar_press(row);
        if (row == BUTTON_ROW) {
            const int first_col = view_ == View::Topic ? TOPIC_BUTTONS_COL : INDEX_BUTTONS_COL;
            const std::vector<ButtonSpan> spans = button_spans(first_col, buttons());
            // A press in the gap between the two buttons also goes to button_press, where
            // button_at gives 0 for that cell.
            if (col >= spans.front().first_col && col <= spans.back().last_col) return button_press();
        }
        if (view_ == View::Index && row >= AREA_TOP && row <= AREA_BOTTOM && col >= AREA_LEFT && col < AREA_RIGHT) {
            ListScroller& l = h_.index;
            const int i = l.list_top + row - AREA_TOP;
            if (i < l.list_count && i <= l.list_bottom) {
                if (i != l.list_current) {
                    draw_entry(l.list_current, ColorRole::Box);
                    l.list_current = i;
                    draw_entry(i, ColorRole::Selected);
                }
                // Reading waits for the release. The topic replaces the list under the pointer,
                // and loop() would take a button still held down as a new press in the topic view.
                wait_button_up(ed_);
                return read_current();
            }
        }
        wait_button_up(ed_);
    }

    void loop() {
        Platform& p = ed_.platform;
        while (!done_) {
            // The mouse is looked at before each key read, since read_dialog_key also returns for
            // a press and its result then holds no key to act on.
            if (p.mouse_present() && p.mouse_state().left_down) {
                press(pointer_cell(ed_));
                continue;
            }
            const Key k = repeat_filter(ed_, read_dialog_key(ed_));
            if (k.mouse) continue;  // a press is handled at the top of the loop
            key(k);
        }
    }
};

// The file as the viewer can use it, or the message that it is not there.
std::optional<HelpFile> usable_file(Editor& ed) {
    // Help opened by a press (the "?" mark): its release must not close the
    // message or act in the viewer.
    wait_button_up(ed);
    redraw_windows(ed);
    // The image is checked anew each time help is opened. When no file was loaded the image is
    // empty, which is shorter than the header, so the same message covers a missing and an
    // unusable file.
    std::optional<HelpFile> f = HelpFile::open(help_image(ed));
    if (!f) message_box(ed, NOT_AVAILABLE);
    return f;
}

}  // namespace

std::span<const std::uint8_t> help_image(const Editor& ed) {
    const HelpState& h = ed.help;
    // The span returned below points into the arena itself, so no copy of the file is made.
    if (h.image_pos == NULL_POS || h.image_size == 0) return {};
    return {ed.text.arena.data_at(h.image_pos), static_cast<std::size_t>(h.image_size)};
}

void help_viewer(Editor& ed, std::uint16_t topic) {
    // Tested before the lookup, because key_of would turn this topic into the ordinary key HI.
    if (is_index(topic)) return help_index(ed);
    const std::optional<HelpFile> f = usable_file(ed);
    if (!f) return;
    const std::optional<std::size_t> entry = f->find(key_of(topic));
    // The text's range is checked here as well, so a bad entry gives only the message and the
    // viewer's box is never drawn.
    if (!entry || !f->text(*entry)) {
        message_box(ed, NO_TOPIC);
        return;
    }
    Viewer(ed, *f).run(entry);
}

void help_index(Editor& ed) {
    const std::optional<HelpFile> f = usable_file(ed);
    if (!f) return;
    // No entry means the index view. It opens even for a file with no entries, with blank rows.
    Viewer(ed, *f).run(std::nullopt);
}

Next cmd_help_general(Editor& ed) {
    help_viewer(ed, help_topic_of('H', 'G'));
    return Next::RefreshAndLoop;
}

Next cmd_help_editing(Editor& ed) {
    // key_of leaves this pair alone, so the topic is looked up under HE, unlike General and About
    // Help.
    help_viewer(ed, help_topic_of('H', 'E'));
    return Next::RefreshAndLoop;
}

Next cmd_help_about(Editor& ed) {
    help_viewer(ed, help_topic_of('H', 'A'));
    return Next::RefreshAndLoop;
}

Next cmd_help_index(Editor& ed) {
    help_index(ed);
    return Next::RefreshAndLoop;
}

}  // namespace tdx
