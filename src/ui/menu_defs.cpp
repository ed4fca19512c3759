// The menus' static data: titles, title columns, and every menu's box, labels
// (with their state-dependent variants) and help lines.
#include "ui/menu_defs.h"

namespace tdx {

const std::array<std::string_view, MENU_COUNT> MENU_TITLES = {"_File", "_Edit", "_Search",
                                                             "_Print", "_Utility", "_Help"};

const std::array<TitleColumns, MENU_COUNT> MENU_TITLE_COLUMNS = {
    TitleColumns{1, 6}, TitleColumns{7, 12}, TitleColumns{13, 20},
    TitleColumns{21, 27}, TitleColumns{28, 36}, TitleColumns{52, 57},
};

namespace {

// Prefix bytes of labels with two variants:
//   1 file 2 current / file 1 current       2 not split / split
//   3 no selection / selecting or select mode
//   4 not large type / large type           5 25 lines or large type / 43 or 50 lines
const MenuItemDef FILE_ITEMS[] = {
    {"_New", "Clears the text file, but does not clear the clipboard."},
    {"_Open...                  Ctrl+O", "Select a file for editing."},
    {"_Merge...", "Merges a file into the current text file."},
    {"_Save                     Ctrl+S", "Save the file under the current file name."},
    {"Save _As...", "Save the file under a different file name."},
    {"-", " "},
    {"\x01_Go To File 1             Ctrl+G\x01_Go To File 2             Ctrl+G", "Toggles between file 1 and file 2 as the file to be edited."},
    {"\x02_Turn Split Screen On     Ctrl+T\x02_Turn Split Screen Off    Ctrl+T", "Toggles between dual file and single file display."},
    {"E_xit                     Ctrl+X", "Exit Tandrix Editor."},
};

const MenuItemDef EDIT_ITEMS[] = {
    {"Cu_t To Clipboard       Shft+Del", "Delete selected text and copy it to the clipboard."},
    {"_Copy To Clipboard      Ctrl+Ins", "Copy selected text to the clipboard."},
    {"_Append To Clipboard       Enter", "Append selected text to the clipboard."},
    {"_Paste From Clipboard   Shft+Ins", "Copy clipboard text into document."},
    {"C_lear Clipboard", "Clears the contents of the clipboard."},
    {"_Display Clipboard...", "Display contents of the clipboard."},
    {"\x03Turn Select _Mode On      Ctrl+M\x03Turn Select _Mode Off     Ctrl+M", "Toggle select mode on/off."},
};

const MenuItemDef SEARCH_ITEMS[] = {
    {"_Find...            Ctrl+F", "Search from cursor to end of file for specified text."},
    {"_Repeat Last Find   Ctrl+R", "Search for next occurrence of specified text."},
    {"_Change...          Ctrl+C", "Find and replace text."},
};

const MenuItemDef PRINT_ITEMS[] = {
    {"_Print               Ctrl+P", "Print the file per the current print settings."},
    {"_View Layout         Ctrl+V", "Show formatted graph of printed text."},
    {"Print To _Display", "Show formatted text on the screen."},
};

const MenuItemDef UTILITY_ITEMS[] = {
    {"_Count Words...            Ctrl+W", "Count bytes and words in file, bytes in clipboard, and bytes free."},
    {"\x04Turn _Large Type On        Ctrl+L\x04Turn _Large Type Off       Ctrl+L", "Toggle between large and regular characters."},
    {"\x05Turn _43/50 Lines On\x05Turn _43/50 Lines Off", "Toggle between normal 25-line display and 43/50 lines on EGA/VGA only."},
    {"_Word Wrap...", "Change display width."},
    {"Set _Margins...", "Set margins and other print settings."},
    {"C_hange Case Of Selected Text...", "Change selected text to upper, lower, or opposite case."},
    {"_Remove Carriage Returns...", "Remove all carriage returns except those between paragraphs."},
    {"_Setup...", "Choose colors and other setup parameters."},
};

const MenuItemDef HELP_ITEMS[] = {
    {"_General...", "Help on using Tandrix Editor."},
    {"_Editing...", "Help on moving around your text file."},
    {"_About Help...", "Help on using the help screens."},
    {"_Index...     F1", "An index of help topics."},
};

}  // namespace

const std::array<MenuDef, MENU_COUNT> MENU_DEFS = {
    MenuDef{BoxSpec{0x01, 0x1F, 0x09, 0x06}, FILE_ITEMS},
    MenuDef{BoxSpec{0x07, 0x1F, 0x07, 0x00}, EDIT_ITEMS},
    MenuDef{BoxSpec{0x0D, 0x19, 0x03, 0x00}, SEARCH_ITEMS},
    MenuDef{BoxSpec{0x15, 0x1A, 0x03, 0x00}, PRINT_ITEMS},
    MenuDef{BoxSpec{0x1C, 0x20, 0x08, 0x00}, UTILITY_ITEMS},
    MenuDef{BoxSpec{0x34, 0x0F, 0x04, 0x00}, HELP_ITEMS},
};

}  // namespace tdx
