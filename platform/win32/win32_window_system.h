// The window side on the plain Win32 API: one top-level window with a menu bar and accelerator
// keys, child controls at fixed positions, the common file dialogs and message boxes, and an
// event queue filled by the window procedures and drained by the program. What it keeps for
// itself is in win32_internal.h, for the backend's own files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/window_system.h"

namespace telvar {

namespace win32 {
struct State;
}

// Surfaces shown on a canvas must stay alive as long as the window system.
class Win32WindowSystem : public WindowSystem {
  public:
    Win32WindowSystem();
    ~Win32WindowSystem() override;
    Win32WindowSystem(const Win32WindowSystem&) = delete;
    Win32WindowSystem& operator=(const Win32WindowSystem&) = delete;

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
    friend struct win32::State;
    std::unique_ptr<win32::State> state_;
};

}  // namespace telvar
