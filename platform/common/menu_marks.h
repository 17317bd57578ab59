// The marks of check items and radio groups, the same on every backend that keeps them itself:
// which items show a mark, what choosing one does, and what the program's setting does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/window_system.h"

namespace telvar {

struct MenuItemPlace {
    std::size_t menu = 0;
    std::size_t entry = 0;
};

// A check item, radio items included.
bool isCheckItem(const MenuEntry& entry);

// The first item with this number; none for a separator's -1 or a number of no item.
std::optional<MenuItemPlace> findMenuItem(const std::vector<Menu>& menus, std::int32_t number);

// Leaves at most one item of each radio group checked, as the menus are set: the last of those
// given checked.
void settleRadioGroups(std::vector<Menu>& menus);

// The program sets an item's mark: checking a radio item unchecks the others of its group, and
// a radio item is not unchecked. Items that are no check items keep no mark.
void setMark(Menu& menu, std::size_t entry, bool checked);

// The user chooses an item: a check item's mark flips, a radio item is checked.
void chooseMarked(Menu& menu, std::size_t entry);

}  // namespace telvar
