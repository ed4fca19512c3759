// The file dialog's drawing.
#include "files/file_dialog_view.h"

#include <algorithm>

#include "files/file_dialog.h"
#include "files/file_list.h"
#include "editor/editor.h"
#include "ui/dialog.h"

namespace tdx::file_view {

namespace {

// Paints the file dialog on fixed screen cells from what the editor already holds: the name, path
// and pattern, the two list scrollers with their shared entry store, and the focus. draw_dialog
// lays down the frames first and then calls the part drawers, which can also repaint a single
// line, item, scroll bar or the button row on their own. The shared box, layout and focus fields
// serve as arguments to the general drawing routines, so several functions set them, draw, and put
// them back.
constexpr BoxSpec DIALOG_BOX{10, 57, 19, 17};
constexpr std::string_view NO_FILES = "     No files found.    ";

std::uint8_t u8(int v) {
    return static_cast<std::uint8_t>(v);
}

// A text in the field's room (columns 23 to 65) in its own form (see
// put_name_text): a longer one shows its last characters.
void draw_field_text(Editor& ed, int row, std::string_view text, ColorRole role) {
    // Columns 23 to 65 inclusive give 43 cells.
    const int room = FIELD_RIGHT - FIELD_COL + 1;
    const NameForm form = name_form(text);
    int cells = name_cells(text, 0, text.size(), form);
    std::size_t from = 0;
    // Whole characters are dropped from the front until the rest fits, so none is cut in half: 50
    // one-cell characters lose their first 7. Widths are counted in cells, since a character may
    // take several bytes or cells.
    while (cells > room) {
        const std::size_t next = name_char_end(text, from, form);
        cells -= name_cells(text, from, next, form);
        from = next;
    }
    ed.platform.hide_pointer();
    // The cells after the text are blanked up to column 65, which wipes the tail of a longer text
    // drawn there before.
    int col = FIELD_COL + put_name_text(ed, ScreenPos{u8(row), u8(FIELD_COL)}, text.substr(from), form, room, role);
    while (col <= FIELD_RIGHT) put_cell(ed, ScreenPos{u8(row), u8(col++)}, ' ', role);
    ed.platform.show_pointer();
}

void draw_inner_box(Editor& ed, int left, int right) {
    BoxRect& b = ed.screen.box;
    // draw_box takes its rectangle from the shared box state, so the outer dialog's values are
    // copied here and restored after the frame is drawn.
    const BoxRect saved = b;
    b.box_left = u8(left);
    b.box_right = u8(right);
    // Rows 7 and 17 are the borders around list rows 8 to 16.
    b.box_top = 7;
    b.box_bottom = 17;
    b.no_shadow = true;
    b.help_mark = false;
    draw_box(ed, BoxStyle::Single);
    b = saved;
}

int list_left(int which) {
    return which == file_dialog::FILE_LIST ? FILE_LIST_LEFT : DIR_LIST_LEFT;
}
int list_right(int which) {
    return which == file_dialog::FILE_LIST ? FILE_LIST_RIGHT : DIR_LIST_RIGHT;
}
int bar_col(int which) {
    return which == file_dialog::FILE_LIST ? FILE_BAR_COL : DIR_BAR_COL;
}

}  // namespace

const std::array<std::string_view, 2> OPEN_BUTTONS = {"_OK", "_Cancel"};
const std::array<std::string_view, 3> SAVE_AS_BUTTONS = {"_OK", "_With Line Breaks", "_Cancel"};

int first_button_col(DialogMode mode) {
    return mode == DialogMode::SaveAs ? 19 : 31;
}

ListScroller& list_of(Editor& ed, int which) {
    return which == file_dialog::FILE_LIST ? ed.files.file_list : ed.files.dir_list;
}

// Only the file list is asked; its NO_LIST count stands for both lists.
bool lists_exist(const Editor& ed) {
    return ed.files.file_list.list_count != NO_LIST;
}

const FileListEntry& entry_of(const Editor& ed, int which, int index) {
    // One store holds the files first and the directories right after them: with 12 files,
    // directory 3 is entry 15. The index is not checked here, so it must lie within its list.
    const std::size_t base = which == file_dialog::FILE_LIST ? 0 : ed.files.file_count;
    return ed.files.entries[base + static_cast<std::size_t>(index)];
}

void draw_name_line(Editor& ed) {
    draw_field_text(ed, NAME_ROW, ed.files.name_field, ColorRole::Box);
}

void draw_directory_line(Editor& ed) {
    draw_field_text(ed, DIR_ROW, ed.files.dialog_target.dir_path, ColorRole::Box);
}

void draw_pattern_line(Editor& ed) {
    ed.screen.current_role = ColorRole::Box;
    draw_label(ed, ScreenPos{u8(LABEL_ROW), 12}, "_Files Matching: ");
    ed.platform.hide_pointer();
    int col = ed.screen.output_pos.col;
    // The pattern may run through column 43, because the "Directories:" label starts at 44.
    // Starting at column 28, it has 16 cells.
    col += put_file_name(ed, ScreenPos{u8(LABEL_ROW), u8(col)}, ed.files.file_pattern, std::max(0, 43 - col + 1),
                         ColorRole::Box);
    ed.platform.show_pointer();
    ed.screen.output_pos = ScreenPos{u8(LABEL_ROW), u8(col)};
    ed.screen.clear_limit_col = 43;
    // A pattern that fills its room leaves col at 44, and then nothing remains to clear.
    if (col <= 43) clear_to_column(ed);
    ed.screen.clear_limit_col = 79;
}

void draw_item(Editor& ed, int which, int index, bool marked) {
    const ListScroller& l = list_of(ed, which);
    // An item outside the visible page or past the end is skipped, so callers may pass an index
    // that has scrolled away. With list_top 20 the page shows 20 to 28, and item 23 lands on row
    // 11.
    if (index < l.list_top || index > l.list_top + PAGE_SPAN || index >= l.list_count) return;
    const int row = LIST_TOP_ROW + (index - l.list_top);
    const int left = list_left(which), right = list_right(which);
    const FileListEntry& entry = entry_of(ed, which, index);
    const int width = right - left + 1;
    const ColorRole role = marked ? ColorRole::Selected : ColorRole::Box;
    ed.platform.hide_pointer();
    const int used = put_name_text(ed, ScreenPos{u8(row), u8(left)}, list_row_text(entry, width),
                                   name_form(entry.name), width, role);
    // The rest of the row gets the same role, so the mark spans the full list width and not just
    // the name.
    put_cell_n(ed, ScreenPos{u8(row), u8(left + used)}, ' ', width - used, role);
    ed.platform.show_pointer();
}

void draw_thumb(Editor& ed, int which) {
    const ListScroller& l = list_of(ed, which);
    const int count = l.list_count == NO_LIST ? 0 : l.list_count;
    // The last index is the end of the scroll range. With no item or one item the range is 1 and
    // the position 0, which keeps the range from being zero and the thumb at the start.
    const int thumb = LIST_TOP_ROW + scroll_thumb_offset(static_cast<std::uint64_t>(count > 0 ? l.list_current : 0),
                                                         static_cast<std::uint64_t>(count > 1 ? count - 1 : 1),
                                                         LIST_TOP_ROW, LIST_BOTTOM_ROW);
    ed.screen.current_role = ColorRole::Box;
    draw_scroll_bar(ed, LIST_TOP_ROW, LIST_BOTTOM_ROW, bar_col(which), thumb);
    put_cell(ed, ScreenPos{u8(thumb), u8(bar_col(which))}, ' ', ColorRole::Text);
}

void draw_list(Editor& ed, int which) {
    const ListScroller& l = list_of(ed, which);
    const int left = list_left(which), right = list_right(which);
    ed.platform.hide_pointer();
    for (int row = LIST_TOP_ROW; row <= LIST_BOTTOM_ROW; ++row)
        for (int col = left; col <= right; ++col) put_cell(ed, ScreenPos{u8(row), u8(col)}, ' ', ColorRole::Box);
    ed.platform.show_pointer();
    const int count = l.list_count == NO_LIST ? 0 : l.list_count;
    // The message needs lists that were built; without them the page stays blank. Its 24 cells
    // from column 13 exactly fill the frame's inside, up to column 36.
    if (which == file_dialog::FILE_LIST && count == 0 && lists_exist(ed)) {
        ed.screen.current_role = ColorRole::Box;
        put_string_at(ed, ScreenPos{10, 13}, NO_FILES);
    }
    const bool focused = ed.dialog.focus == which;
    // With focus elsewhere, the current item is drawn like the others.
    for (int i = l.list_top; i < count && i <= l.list_top + PAGE_SPAN; ++i)
        draw_item(ed, which, i, focused && i == l.list_current);
    draw_thumb(ed, which);
}

void draw_dialog_buttons(Editor& ed) {
    DialogState& d = ed.dialog;
    const DialogMode mode = ed.files.dialog_mode;
    const std::uint8_t focus = d.focus;
    const bool on_button = focus >= file_dialog::OK_BUTTON;
    d.button_row = BUTTON_ROW;
    d.button_role_normal = ColorRole::Box;
    d.button_role_focused = on_button ? ColorRole::Selected : ColorRole::Box;
    // While the focus is elsewhere, Open and Merge mark OK as the default
    // button; Save As marks none.
    if (!on_button) d.focus = mode == DialogMode::SaveAs ? 0 : file_dialog::OK_BUTTON;
    ed.screen.current_role = ColorRole::Box;
    set_output_pos(ed, ScreenPos{u8(BUTTON_ROW), 12});
    // Clears from column 12 up to the first button: through 18 in Save As, through 30 otherwise.
    ed.screen.clear_limit_col = u8(first_button_col(mode) - 1);
    clear_to_column(ed);
    // The row is laid out for the buttons, then given back to the name field.
    const std::uint8_t left = d.content_left, right = d.content_right;
    d.content_left = u8(first_button_col(mode));
    d.content_right = 67;
    if (mode == DialogMode::SaveAs)
        draw_buttons(ed, SAVE_AS_BUTTONS, file_dialog::OK_BUTTON);
    else
        draw_buttons(ed, OPEN_BUTTONS, file_dialog::OK_BUTTON);
    d.content_left = left;
    d.content_right = right;
    d.focus = focus;
    d.button_role_focused = ColorRole::Selected;
}

void draw_dialog(Editor& ed) {
    ed.screen.current_role = ColorRole::Box;
    ed.screen.box.help_mark = true;
    draw_dialog_box(ed, DIALOG_BOX, BoxStyle::Double, 2, 0);
    layout_defaults(ed);
    // Must follow layout_defaults, which sets up the layout this value overrides.
    ed.dialog.content_right = FIELD_RIGHT;  // the name field ends there
    draw_title(ed, ed.files.dialog_title);
    // The frames come before the lists, because the scroll bars in columns 37 and 65 are drawn
    // over their right borders.
    draw_inner_box(ed, 12, 37);
    draw_inner_box(ed, 44, 65);
    ed.screen.current_role = ColorRole::Box;
    draw_label(ed, ScreenPos{u8(NAME_ROW), 12}, "File _Name: ");
    draw_label(ed, ScreenPos{u8(DIR_ROW), 12}, "Directory: ");
    draw_label(ed, ScreenPos{u8(LABEL_ROW), 44}, "_Directories:");
    draw_hint_at(ed, ScreenPos{18, 12});
    draw_name_line(ed);
    draw_directory_line(ed);
    draw_pattern_line(ed);
    draw_list(ed, file_dialog::FILE_LIST);
    draw_list(ed, file_dialog::DIR_LIST);
    draw_dialog_buttons(ed);
}

}  // namespace tdx::file_view
