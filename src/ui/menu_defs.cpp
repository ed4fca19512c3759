// The menu bar's static data (titles and title columns), the shortcut texts and
// the lookups in the command table's menus.
#include "ui/menu_defs.h"

#include "ui/menu.h"

namespace tdx {

std::string shortcut_text(ShortcutKey key) {
    switch (key.kind) {
    case ShortcutKind::None: return {};
    // Undoes ctrl_key: code 15 added to '@' gives 'O', so the text is "Ctrl+O".
    case ShortcutKind::Control: return std::string("Ctrl+") + char('@' + key.code);
    case ShortcutKind::Extended: return "F" + std::to_string(key.code - scan::F1 + 1);
    case ShortcutKind::MainLoop: break;
    }
    // Ctrl is tested first and wins if both flags are set; any other nonzero flag reads as Shift.
    std::string text = (key.shift & shift::CTRL) ? "Ctrl+" : (key.shift ? "Shft+" : "");
    switch (key.code) {
    case scan::INS: return text + "Ins";
    case scan::DEL: return text + "Del";
    case scan::ENTER: return text + "Enter";
    default: return text + "?";
    }
}

// The letter's position in MENU_LETTERS is also the menu's index. The comparison is exact and hot
// letters come back in upper case, so item_letter must be upper case too.
const MenuItemDef* find_command(const MenuDefs& menus, char menu_letter, char item_letter) {
    const std::size_t n = MENU_LETTERS.find(menu_letter);
    if (n == std::string_view::npos) return nullptr;
    for (const MenuItemDef& item : menus[n].items)
        if (item.handler && label_hot_letter(item.label) == item_letter) return &item;
    return nullptr;
}

// Kind is compared as well as code, since a control character and a scan code can share a number.
// The first match in menu order wins.
const MenuItemDef* find_shortcut(const MenuDefs& menus, std::uint8_t code, bool extended) {
    const ShortcutKind kind = extended ? ShortcutKind::Extended : ShortcutKind::Control;
    for (const MenuDef& def : menus)
        for (const MenuItemDef& item : def.items)
            if (item.handler && item.shortcut.kind == kind && item.shortcut.code == code) return &item;
    return nullptr;
}

// Finds the item by its address within each menu's entries, so a copy of an item yields 0.
char command_menu_letter(const MenuDefs& menus, const MenuItemDef& item) {
    for (std::size_t n = 0; n < menus.size(); ++n)
        if (!menus[n].items.empty() && &item >= menus[n].items.data() &&
            &item < menus[n].items.data() + menus[n].items.size())
            return MENU_LETTERS[n];
    return 0;
}

}  // namespace tdx
