// What every window backend must do, as one suite of tests run against each backend. A backend's
// test program brings a driver that gives real input the way its toolkit does (Qt events
// through Qt's own routing, Win32 messages as the system sends them, the null backend's calls)
// and reads back what its window shows, and instantiates the suite with it:
//
//   INSTANTIATE_TEST_SUITE_P(Qt, WindowSystemContract,
//                            ::testing::Values(ContractBackend{"offscreen", &makeQtDriver}));
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/common/mouse.h"
#include "platform/common/scrolling.h"
#include "platform/window_system.h"

namespace telvar {

class BackendDriver {
  public:
    virtual ~BackendDriver() = default;

    // The backend, made with a desktop 1080 pixels high.
    virtual WindowSystem& system() = 0;
    // Runs `action` while the program waits in waitEvent, once everything given to the backend
    // before has been handled.
    virtual void whenIdle(std::function<void()> action) = 0;

    // What the window shows.
    // A control's frame in its parent's coordinates: the window's area below the menu bar, or
    // the contents of the scroll area it lies in.
    virtual Rect frameOf(std::int32_t number) = 0;
    virtual bool windowShown() = 0;
    // The titles of the menu bar's menus as shown, in order.
    virtual std::vector<std::string> menuTitles() = 0;
    // The entries of a menu as shown, without their keys; "-" for a separator.
    virtual std::vector<std::string> menuEntries(std::size_t menu) = 0;
    // The marks of a menu's entries as shown: "[x]" and "[ ]" for a check item with and
    // without its mark, "(o)" and "( )" for a radio item, "" for an item with no mark and for a
    // separator.
    virtual std::vector<std::string> menuMarks(std::size_t menu) = 0;
    virtual std::string labelText(std::int32_t number) = 0;
    // The name a screen reader is given for a control that is no label, and for a list's item.
    virtual std::string accessibleName(std::int32_t number) = 0;
    virtual std::string itemName(std::int32_t list, std::int32_t index) = 0;
    // The colour on the screen at (x, y) of a canvas or an image display, in the control's own
    // coordinates; none where the screen shows nothing of it.
    virtual std::optional<Colour> shownColour(std::int32_t number, std::int32_t x,
                                              std::int32_t y) = 0;
    // How far a scroll area's contents are scrolled down, and how high its visible part is.
    virtual std::int32_t scrollPosition(std::int32_t area) = 0;
    virtual std::int32_t pageHeight(std::int32_t area) = 0;
    // The visible part of a scroll area's contents, in their coordinates (the scroll positions
    // and the visible size), and how far its contents can be scrolled to the right.
    virtual Rect visiblePart(std::int32_t area) = 0;
    virtual std::int32_t horizontalScrollMaximum(std::int32_t area) = 0;
    // The colour on the screen at (x, y) of the visible part of the scroll area a canvas lies in;
    // none where the screen shows nothing of the canvas.
    virtual std::optional<Colour> shownColourInView(std::int32_t canvas, std::int32_t x,
                                                    std::int32_t y) = 0;
    // The display's own pixels per window pixel (1.5 on a display scaled to 150%); 1 where the
    // backend knows of none.
    virtual double displayScale() = 0;
    // The colours the display shows in a rectangle of its own pixels of the visible part of the
    // scroll area a canvas lies in, counted from the display pixel at the visible part's
    // top-left corner, row by row; none where nothing of the canvas shows.
    virtual std::vector<std::optional<Colour>> displayPixels(std::int32_t canvas,
                                                             const Rect& area) = 0;

    // What the user does.
    // Moves the pointer to (x, y) of a canvas, in canvas coordinates; points the canvas does
    // not show, beyond it or scrolled out of sight, are off the canvas.
    virtual void pointerTo(std::int32_t canvas, std::int32_t x, std::int32_t y) = 0;
    // Moves the pointer to (x, y) of the visible part of the scroll area a canvas lies in, (0, 0)
    // its top-left corner, whatever the canvas's zoom.
    virtual void pointerToView(std::int32_t canvas, std::int32_t x, std::int32_t y) = 0;
    // Moves the pointer onto a pixel of the display, counted as in displayPixels.
    virtual void pointerToDisplayPixel(std::int32_t canvas, std::int32_t x, std::int32_t y) = 0;
    // Moves the pointer onto a control that is no canvas.
    virtual void pointerOnto(std::int32_t control) = 0;
    virtual void press(MouseButton button) = 0;
    // A press with Shift, Ctrl or both held.
    virtual void pressWith(MouseButton button, bool shift, bool control) = 0;
    void shiftPress(MouseButton button) { pressWith(button, true, false); }
    virtual void release(MouseButton button) = 0;
    // Two quick clicks of one button where the pointer is.
    virtual void doubleClick(MouseButton button) = 0;
    // Turns the wheel where the pointer is; 120 a notch, positive away from the user.
    virtual void turnWheel(std::int32_t delta) = 0;
    // The same with Ctrl held.
    virtual void turnWheelWithCtrl(std::int32_t delta) = 0;
    // One tick of the clock that scrolls the view while a button is held beyond the canvas's
    // visible part. The backend's own timer is off in the contract: time passes only here.
    virtual void tick() = 0;
    // A key with Ctrl and Shift held as the chord says (Escape too: {kEscapeKey, false, false} is
    // Escape alone): '+' as the main keyboard types it, with Shift where the keyboard's layout
    // needs that.
    virtual void typeChord(const KeyChord& chord) = 0;
    virtual void typeKey(ScrollKey key) = 0;
    virtual void giveFocus(std::int32_t number) = 0;
    // Opens a drop-down list's entries, as a click on it does: the list has the keyboard and
    // keeps it until Escape closes the entries.
    virtual void openList(std::int32_t number) = 0;
    // Chooses the entry at `position` of a menu (separators count).
    virtual void chooseMenuEntry(std::size_t menu, std::size_t position) = 0;
    virtual void useCloseBox() = 0;
    // Drags the window's border until its inner size is width x height.
    virtual void resizeWindow(std::int32_t width, std::int32_t height) = 0;
};

struct ContractBackend {
    std::string name;
    std::function<std::unique_ptr<BackendDriver>()> makeDriver;
};

inline void PrintTo(const ContractBackend& backend, std::ostream* out) { *out << backend.name; }

class WindowSystemContract : public ::testing::TestWithParam<ContractBackend> {
  protected:
    void SetUp() override;
    void TearDown() override;

    BackendDriver& driver() { return *driver_; }
    WindowSystem& system() { return driver_->system(); }
    // Every event the input so far has brought, in order. The backend has handled all the input
    // when it returns: what the window shows is looked at after it.
    std::vector<Event> takeEvents();
    // How far the canvas is scrolled once the input so far is handled; it brings no events.
    std::int32_t scrolledAfterInput();

    // The window as the Windows build of the program lays it out, on a 1080-pixel desktop.
    Surface canvas_ = makeSurface(640, 16000);
    Surface strip_ = makeSurface(96, 16);
    Surface swatch_ = makeSurface(32, 12);
    std::int32_t height_ = 0;
    std::unique_ptr<BackendDriver> driver_;
};

}  // namespace telvar
