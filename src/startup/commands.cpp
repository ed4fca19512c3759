// The command table: shortcut, item and menu hot letters, and the handler of
// every command. The same table drives the pull-down menus.
#include <iterator>

#include "files/file_commands.h"
#include "screen/display_modes.h"
#include "screen/split_screen.h"
#include "search/search.h"
#include "startup/editor.h"
#include "startup/main_loop.h"
#include "startup/mouse_dispatch.h"
#include "text/selection.h"
#include "ui/message_box.h"

namespace tdx {

namespace {

// Commands whose subsystem is not part of this build yet say so in a box
// instead of doing nothing silently.
Next not_available(Editor& ed) {
    message_box(ed, "This command is not available yet.");
    return Next::RefreshAndLoop;
}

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
    {NONE, 'D', 'E', not_available, false},  // display clipboard
    {0x0D, 'M', 'E', cmd_toggle_select_mode, false},
    {0x06, 'F', 'S', cmd_find, false},
    {0x12, 'R', 'S', cmd_repeat_find, false},
    {0x03, 'C', 'S', cmd_change, false},
    {0x10, 'P', 'P', not_available, false},  // print
    {0x16, 'V', 'P', not_available, false},  // view layout
    {NONE, 'D', 'P', not_available, false},  // print to display
    {0x17, 'C', 'U', not_available, false},  // count words
    {0x0C, 'L', 'U', cmd_large_type, false},
    {NONE, '4', 'U', cmd_43_50_lines, false},
    {NONE, 'W', 'U', not_available, false},  // word wrap
    {NONE, 'M', 'U', not_available, false},  // set margins
    {NONE, 'H', 'U', not_available, false},  // change case
    {NONE, 'R', 'U', not_available, false},  // remove carriage returns
    {NONE, 'S', 'U', not_available, false},  // setup
    {NONE, 'G', 'H', not_available, false},  // help: general
    {NONE, 'E', 'H', not_available, false},  // help: editing
    {NONE, 'A', 'H', not_available, false},  // help: about help
    {0x3B, 'I', 'H', not_available, true},   // help: index (F1)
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
