/*
 * Finds menu items by number and keeps their marks. Every change of a mark goes through setMark,
 * which holds the radio rule. A group reaches no further than its menu, so the same group number
 * in two menus means two separate groups.
 */
#include "platform/common/menu_marks.h"

namespace telvar {

bool isCheckItem(const MenuEntry& entry) {
    return entry.number != -1 && (entry.checkable || entry.radioGroup != 0);
}

std::optional<MenuItemPlace> findMenuItem(const std::vector<Menu>& menus, std::int32_t number) {
    if (number == -1) return std::nullopt;
    for (std::size_t m = 0; m < menus.size(); ++m) {
        const std::vector<MenuEntry>& entries = menus[m].entries;
        for (std::size_t e = 0; e < entries.size(); ++e) {
            if (entries[e].number == number) return MenuItemPlace{m, e};
        }
    }
    return std::nullopt;
}

void settleRadioGroups(std::vector<Menu>& menus) {
    // From the end: the last checked item of a group unchecks those before it.
    for (Menu& menu : menus) {
        // If the first and third items of a group are checked, the third is met first and clears
        // the first, which is then skipped.
        for (std::size_t e = menu.entries.size(); e-- > 0;) {
            if (menu.entries[e].checked && menu.entries[e].radioGroup != 0) setMark(menu, e, true);
        }
    }
}

void setMark(Menu& menu, std::size_t entry, bool checked) {
    MenuEntry& item = menu.entries[entry];
    if (!isCheckItem(item)) return;
    if (item.radioGroup == 0) {
        item.checked = checked;
        return;
    }
    if (!checked) return;
    for (MenuEntry& other : menu.entries) {
        if (other.number != -1 && other.radioGroup == item.radioGroup) other.checked = false;
    }
    item.checked = true;
}

void chooseMarked(Menu& menu, std::size_t entry) {
    const MenuEntry& item = menu.entries[entry];
    // Choosing a radio item that is already checked leaves it checked.
    setMark(menu, entry, item.radioGroup != 0 || !item.checked);
}

}  // namespace telvar
