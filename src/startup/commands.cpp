// The command table: every menu item with its label, help line, shortcut and
// handler. The pull-down menus and the main loop's shortcuts both read it.
#include "startup/commands.h"

#include "config/setup_dialog.h"
#include "editor/editor.h"
#include "files/file_commands.h"
#include "help/help.h"
#include "print/print.h"
#include "screen/display_modes.h"
#include "screen/split_screen.h"
#include "search/search.h"
#include "startup/mouse_dispatch.h"
#include "text/selection.h"
#include "ui/message_box.h"
#include "utils/utils.h"
#include "utils/word_wrap_dialog.h"

namespace tdx {

namespace {

// The wait follows the switch, so the main loop gets control back only once the mouse button is up
// and the other document is already current. Unlike the toggles below, the result asks for no
// refresh.
Next cmd_go_to_file(Editor& ed) {
    switch_document(ed);
    wait_button_release(ed);
    return Next::MainLoop;
}

// One handler serves both directions: the label's prefix byte 2 picks the "On" or "Off" wording,
// while the handler flips whatever state it finds. The refresh is requested because the screen
// layout has changed.
Next cmd_toggle_split(Editor& ed) {
    toggle_split(ed);
    return Next::RefreshAndLoop;
}

Next cmd_large_type(Editor& ed) {
    toggle_large_type(ed);
    return Next::RefreshAndLoop;
}

// The table binds no shortcut to this one, so it is reached through its menu entry. Its label
// counts large type as the 25-line state, so the wording depends on both display toggles.
Next cmd_43_50_lines(Editor& ed) {
    toggle_43_50(ed);
    return Next::RefreshAndLoop;
}

// Exit: the unsaved-text question for the current document, then for the other
// one (which becomes current whether or not anything was asked).
Next cmd_exit(Editor& ed) {
    // A refusal here ends the command before the switch, so the same document stays current.
    if (!confirm_discard(ed)) return Next::RefreshAndLoop;
    switch_document(ed);
    // A refusal at this second question leaves the editor running with the other document current;
    // nothing switches back.
    if (!confirm_discard(ed)) return Next::RefreshAndLoop;
    return Next::Exit;
}

// Prefix bytes of labels with two variants:
//   1 file 2 current / file 1 current       2 not split / split
//   3 no selection / selecting or select mode
//   4 not large type / large type           5 25 lines or large type / 43 or 50 lines
// One entry per item: label, help line, then its shortcut and its handler.
const MenuItemDef FILE_ITEMS[] = {
    {"_New", "Clears the text file, but does not clear the clipboard.",
     NO_KEY, cmd_new},
    {"_Open...                  Ctrl+O", "Select a file for editing.",
     ctrl_key('O'), cmd_open},
    {"_Merge...", "Merges a file into the current text file.",
     NO_KEY, cmd_merge},
    {"_Save                     Ctrl+S", "Save the file under the current file name.",
     ctrl_key('S'), cmd_save},
    {"Save _As...", "Save the file under a different file name.",
     NO_KEY, cmd_save_as},
    {"-", " ",
     NO_KEY, nullptr},
    {"\x01_Go To File 1             Ctrl+G\x01_Go To File 2             Ctrl+G", "Toggles between file 1 and file 2 as the file to be edited.",
     ctrl_key('G'), cmd_go_to_file},
    {"\x02_Turn Split Screen On     Ctrl+T\x02_Turn Split Screen Off    Ctrl+T", "Toggles between dual file and single file display.",
     ctrl_key('T'), cmd_toggle_split},
    {"E_xit                     Ctrl+X", "Exit Tandrix Editor.",
     ctrl_key('X'), cmd_exit},
};

// The key shown in a label is plain text, separate from the key code that follows it, so a changed
// shortcut must be edited in both, and in both variants of a two-part label.
const MenuItemDef EDIT_ITEMS[] = {
    {"Cu_t To Clipboard       Shft+Del", "Delete selected text and copy it to the clipboard.",
     KEY_SHIFT_DEL, cmd_cut},
    {"_Copy To Clipboard      Ctrl+Ins", "Copy selected text to the clipboard.",
     KEY_CTRL_INS, cmd_copy},
    {"_Append To Clipboard       Enter", "Append selected text to the clipboard.",
     KEY_ENTER, cmd_append},
    {"_Paste From Clipboard   Shft+Ins", "Copy clipboard text into document.",
     KEY_SHIFT_INS, cmd_paste},
    {"C_lear Clipboard", "Clears the contents of the clipboard.",
     NO_KEY, cmd_clear_clipboard},
    {"_Display Clipboard...", "Display contents of the clipboard.",
     NO_KEY, cmd_display_clipboard},
    {"\x03Turn Select _Mode On      Ctrl+M\x03Turn Select _Mode Off     Ctrl+M", "Toggle select mode on/off.",
     ctrl_key('M'), cmd_toggle_select_mode},
};

// The box width in MENU_DEFS follows from the longest label without its underscore: "Find...", 12
// blanks and "Ctrl+F" make 7 + 12 + 6 = 25, which is 0x19. A longer label needs a larger number
// there.
const MenuItemDef SEARCH_ITEMS[] = {
    {"_Find...            Ctrl+F", "Search from cursor to end of file for specified text.",
     ctrl_key('F'), cmd_find},
    {"_Repeat Last Find   Ctrl+R", "Search for next occurrence of specified text.",
     ctrl_key('R'), cmd_repeat_find},
    {"_Change...          Ctrl+C", "Find and replace text.",
     ctrl_key('C'), cmd_change},
};

// These handlers come straight from the print module without a wrapper, which works because they
// already take an Editor& and return a Next.
const MenuItemDef PRINT_ITEMS[] = {
    {"_Print               Ctrl+P", "Print the file per the current print settings.",
     ctrl_key('P'), print_command},
    {"_View Layout         Ctrl+V", "Show formatted graph of printed text.",
     ctrl_key('V'), view_layout_command},
    {"Print To _Display", "Show formatted text on the screen.",
     NO_KEY, print_to_display_command},
};

// A prefix byte is written as a hex escape, which takes in every hex digit after it. "\x04Turn" is
// read as intended because T is not one; a label starting with A to F or a digit would need the
// string split after the escape. The marked characters differ within the menu: Change Case uses h,
// as Count Words has C.
const MenuItemDef UTILITY_ITEMS[] = {
    {"_Count Words...            Ctrl+W", "Count bytes and words in file, bytes in clipboard, and bytes free.",
     ctrl_key('W'), cmd_count_words},
    {"\x04Turn _Large Type On        Ctrl+L\x04Turn _Large Type Off       Ctrl+L", "Toggle between large and regular characters.",
     ctrl_key('L'), cmd_large_type},
    {"\x05Turn _43/50 Lines On\x05Turn _43/50 Lines Off", "Toggle between normal 25-line display and 43/50 lines on EGA/VGA only.",
     NO_KEY, cmd_43_50_lines},
    {"_Word Wrap...", "Change display width.",
     NO_KEY, word_wrap_dialog},
    {"Set _Margins...", "Set margins and other print settings.",
     NO_KEY, margins_dialog},
    {"C_hange Case Of Selected Text...", "Change selected text to upper, lower, or opposite case.",
     NO_KEY, cmd_change_case},
    {"_Remove Carriage Returns...", "Remove all carriage returns except those between paragraphs.",
     NO_KEY, cmd_remove_carriage_returns},
    {"_Setup...", "Choose colors and other setup parameters.",
     NO_KEY, setup_dialog},
};

// Adding an item here also means raising the row count in MENU_DEFS, now 4.
const MenuItemDef HELP_ITEMS[] = {
    {"_General...", "Help on using Tandrix Editor.",
     NO_KEY, cmd_help_general},
    {"_Editing...", "Help on moving around your text file.",
     NO_KEY, cmd_help_editing},
    {"_About Help...", "Help on using the help screens.",
     NO_KEY, cmd_help_about},
    {"_Index...     F1", "An index of help topics.",
     KEY_F1, cmd_help_index},
};

}  // namespace

// Each menu's box: first inner column, inner width - 1, item rows, separator
// row from the top edge.
const MenuDefs MENU_DEFS = {
    MenuDef{BoxSpec{0x01, 0x1F, 0x09, 0x06}, FILE_ITEMS},
    MenuDef{BoxSpec{0x07, 0x1F, 0x07, 0x00}, EDIT_ITEMS},
    MenuDef{BoxSpec{0x0D, 0x19, 0x03, 0x00}, SEARCH_ITEMS},
    MenuDef{BoxSpec{0x15, 0x1A, 0x03, 0x00}, PRINT_ITEMS},
    MenuDef{BoxSpec{0x1C, 0x20, 0x08, 0x00}, UTILITY_ITEMS},
    MenuDef{BoxSpec{0x34, 0x0F, 0x04, 0x00}, HELP_ITEMS},
};

// The editor keeps a pointer to MENU_DEFS, not a copy, which is sound because the table lives as
// long as the program. The function pointers let the editing, screen and file parts reach these
// routines through the Editor, so this must run before any of them relies on its hook.
void install_commands(Editor& ed) {
    ed.menu.menus = &MENU_DEFS;
    ed.edit.no_room_box = out_of_memory_box;
    ed.screen.notice_box = message_box;
    ed.files.save_with_line_breaks = save_with_line_breaks;
}

// Forwards to the overload that takes a table. It passes MENU_DEFS itself, not ed.menu.menus, so
// pointing an editor at another table would not change what is found here.
const MenuItemDef* find_command(char menu_letter, char item_letter) {
    return find_command(MENU_DEFS, menu_letter, item_letter);
}

// Only the key reaches the lookup, not the editor's state. Enter is listed for Append To
// Clipboard, so whether Enter should append at a given moment has to be settled by the caller or
// the handler.
const MenuItemDef* find_shortcut(std::uint8_t code, bool extended) {
    return find_shortcut(MENU_DEFS, code, extended);
}

}  // namespace tdx
