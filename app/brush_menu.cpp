#include "app/brush_menu.h"

namespace telvar {

Menu brushMenu() {
    return {"brush", {{kMenuPaintOverKept, "paint over kept characters", {}, true, false}}};
}

bool handleBrushMenuEvent(AppState& state, WindowSystem& windows, std::int32_t item) {
    switch (item) {
        case kMenuPaintOverKept:
            state.paintOverKept = windows.menuItemChecked(kMenuPaintOverKept);
            return true;
        default:
            return false;
    }
}

}  // namespace telvar
