// The command table: shortcut, item and menu hot letters, and the handler of
// every command. The same table drives the pull-down menus.
#include <iterator>

#include "config/setup_dialog.h"
#include "files/file_commands.h"
#include "help/help.h"
#include "print/print.h"
#include "screen/display_modes.h"
#include "screen/split_screen.h"
#include "search/search.h"
#include "startup/editor.h"
#include "startup/main_loop.h"
#include "startup/mouse_dispatch.h"
#include "text/selection.h"
#include "ui/message_box.h"
#include "utils/utils.h"
#include "utils/word_wrap_dialog.h"

namespace tdx {

namespace {

Next cmd_go_to_file(Editor& ed) {
    switch_document(ed);
    wait_button_release(ed);
    return Next::MainLoop;
}

Next cmd_toggle_split(Editor& ed) {
    toggle_split(ed);
    return Next::RefreshAndLoop;
}

Next cmd_large_type(Editor& ed) {
    toggle_large_type(ed);
    return Next::RefreshAndLoop;
}

Next cmd_43_50_lines(Editor& ed) {
    toggle_43_50(ed);
    return Next::RefreshAndLoop;
}

// Exit: the unsaved-text question for the current document, then for the other
// one (which becomes current whether or not anything was asked).
Next cmd_exit(Editor& ed) {
    if (!confirm_discard(ed)) return Next::RefreshAndLoop;
    switch_document(ed);
    if (!confirm_discard(ed)) return Next::RefreshAndLoop;
    return Next::Exit;
}

constexpr std::uint8_t NONE = 0xFF;

const MenuCommand COMMANDS[] = {
    {NONE, 'N', 'F', cmd_new, false},
    {0x0F, 'O', 'F', cmd_open, false},
    {NONE, 'M', 'F', cmd_merge, false},
    {0x13, 'S', 'F', cmd_save, false},
    {NONE, 'A', 'F', cmd_save_as, false},
    {0x07, 'G', 'F', cmd_go_to_file, false},
    {0x14, 'T', 'F', cmd_toggle_split, false},
    {0x18, 'X', 'F', cmd_exit, false},
    {NONE, 'T', 'E', cmd_cut, false},
    {NONE, 'C', 'E', cmd_copy, false},
    {NONE, 'A', 'E', cmd_append, false},
    {NONE, 'P', 'E', cmd_paste, false},
    {NONE, 'L', 'E', cmd_clear_clipboard, false},
    {NONE, 'D', 'E', cmd_display_clipboard, false},
    {0x0D, 'M', 'E', cmd_toggle_select_mode, false},
    {0x06, 'F', 'S', cmd_find, false},
    {0x12, 'R', 'S', cmd_repeat_find, false},
    {0x03, 'C', 'S', cmd_change, false},
    {0x10, 'P', 'P', print_command, false},
    {0x16, 'V', 'P', view_layout_command, false},
    {NONE, 'D', 'P', print_to_display_command, false},
    {0x17, 'C', 'U', cmd_count_words, false},
    {0x0C, 'L', 'U', cmd_large_type, false},
    {NONE, '4', 'U', cmd_43_50_lines, false},
    {NONE, 'W', 'U', word_wrap_dialog, false},
    {NONE, 'M', 'U', margins_dialog, false},
    {NONE, 'H', 'U', cmd_change_case, false},
    {NONE, 'R', 'U', cmd_remove_carriage_returns, false},
    {NONE, 'S', 'U', setup_dialog, false},
    {NONE, 'G', 'H', cmd_help_general, false},
    {NONE, 'E', 'H', cmd_help_editing, false},
    {NONE, 'A', 'H', cmd_help_about, false},
    {0x3B, 'I', 'H', cmd_help_index, true},   // F1
};

}  // namespace

const MenuCommand* find_command(char menu_letter, char item_letter) {
    for (const MenuCommand& c : COMMANDS)
        if (c.menu_letter == menu_letter && c.item_letter == item_letter) return &c;
    return nullptr;
}

const MenuCommand* find_shortcut(std::uint8_t code, bool extended) {
    if (code == NONE) return nullptr;
    for (const MenuCommand& c : COMMANDS)
        if (c.shortcut == code && c.shortcut_is_extended == extended) return &c;
    return nullptr;
}

Next run_command(Editor& ed, const MenuCommand& cmd) {
    return cmd.handler(ed);
}

}  // namespace tdx
