// The window side on Qt 6 Widgets: one main window with a menu bar, controls placed at fixed
// positions, non-native file dialogs, and an event queue that the program drains.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/window_system.h"

namespace telvar {

struct QtWindowParts;  // qt_internal.h

// Needs a QApplication that exists before it is made and after it is destroyed. Surfaces shown
// on a canvas must stay alive as long as the window system.
class QtWindowSystem final : public WindowSystem {
  public:
    QtWindowSystem();
    ~QtWindowSystem() override;
    QtWindowSystem(const QtWindowSystem&) = delete;
    QtWindowSystem& operator=(const QtWindowSystem&) = delete;

    std::int32_t desktopHeight() override;
    void openWindow(const Rect& inner, const std::string& title) override;
    std::int32_t windowInnerWidth() override;
    std::int32_t windowInnerHeight() override;
    void setMenus(const std::vector<Menu>& menus) override;
    void setMenuItemChecked(std::int32_t number, bool checked) override;
    bool menuItemChecked(std::int32_t number) override;
    void setShortcuts(const std::vector<Shortcut>& shortcuts) override;

    void createScrollArea(std::int32_t number, const Rect& frame, std::int32_t innerWidth,
                          std::int32_t innerHeight) override;
    void endScrollArea() override;
    void setAccessibleName(std::int32_t number, const std::string& name) override;
    void createCanvas(std::int32_t number, const Rect& frame, Surface& surface) override;
    void setCanvasZoom(std::int32_t number, std::int32_t zoom, ZoomAnchor anchor) override;
    void setCanvasOutline(std::int32_t number, const Rect& outline) override;
    void setCanvasOverlay(std::int32_t number, const Surface* overlay) override;
    void createLabel(std::int32_t number, const Rect& frame, const std::string& text) override;
    void setLabelText(std::int32_t number, const std::string& text) override;
    void createImageDisplay(std::int32_t number, const Rect& frame, const Surface& image) override;
    void setImage(std::int32_t number, const Surface& image) override;
    void createDropDown(std::int32_t number, const Rect& frame) override;
    void appendItem(std::int32_t number, const std::string& text, const Surface* image,
                    const std::string& name) override;
    std::int32_t selection(std::int32_t number) override;
    void setSelection(std::int32_t number, std::int32_t index) override;

    Requesters& requesters() override;
    void setRequesters(Requesters* replacement) override;
    PictureReader& pictureReader() override;

    Event waitEvent() override;

  private:
    friend QtWindowParts& partsOf(QtWindowSystem& windows);

    std::unique_ptr<QtWindowParts> parts_;
};

}  // namespace telvar
