// The window side the program needs: one window with menus and controls, file requesters,
// a message box, and the next event. Control, menu and image numbers are the program's own.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/status.h"
#include "pixels/picture.h"
#include "pixels/surface.h"

namespace telvar {

// Shortcut: a key of setShortcuts was pressed; `number` is its number.
enum class EventKind { Nothing, CloseRequest, Menu, Control, Shortcut, Other };

// Canvas event types; controls other than the canvas report Changed. A button pressed on the
// canvas brings its release there too, wherever the pointer is then (the middle button's
// release brings nothing).
enum class ControlEventType {
    LeftPress,
    RightPress,
    MiddlePress,
    LeftRelease,
    RightRelease,
    Move,
    Enter,
    // The pointer left the canvas while no button was held, or a button pressed on the canvas
    // was let go away from it. It carries no pointer position and no buttons.
    Leave,
    // Ctrl with the wheel over the canvas's visible part: a whole notch away from the user is a
    // ZoomIn, toward the user a ZoomOut (parts of a notch add up). Ctrl with the wheel scrolls
    // nothing and changes no list's choice anywhere in the window.
    ZoomIn,
    ZoomOut,
    Changed,
    Other
};

inline constexpr std::uint32_t kLeftButtonHeld = 1u << 0;
inline constexpr std::uint32_t kRightButtonHeld = 1u << 1;
inline constexpr std::uint32_t kMiddleButtonHeld = 1u << 2;

enum class MouseButton { Left, Right, Middle };

// The button's bit in Event::buttons.
constexpr std::uint32_t heldBit(MouseButton button) {
    return button == MouseButton::Left    ? kLeftButtonHeld
           : button == MouseButton::Right ? kRightButtonHeld
                                          : kMiddleButtonHeld;
}

struct Event {
    EventKind kind = EventKind::Nothing;
    std::int32_t number = 0;  // menu item or control number
    ControlEventType type = ControlEventType::Other;
    // Canvas events only: the pointer from the canvas's top-left corner, whatever the scrolling
    // (negative or beyond the canvas while a press holds the pointer), and the buttons held.
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t buttons = 0;  // after a release, without the button let go
    bool shift = false;         // presses only: Shift was held
    bool control = false;       // presses only: Ctrl was held
    friend bool operator==(const Event&, const Event&) = default;
};

// A key, with Ctrl unless `control` is false and with Shift when asked. The key is the character
// it types: an upper-case letter, a digit, '=', '+', '-', '[' or ']' (the main keyboard's key or
// the keypad's, whichever types it); 0 is no key. A key without Ctrl answers wherever the focus
// is in the window, but not while a drop-down list is open (the list keeps it) nor while a text
// field has the keyboard. kEscapeKey is Escape whatever the flags: it answers Escape alone and
// with Shift, Ctrl or both held (a user drawing a line holds Shift). Kept as data so that every
// backend shows and answers the same keys.
inline constexpr char kEscapeKey = '\x1b';

struct KeyChord {
    char character = 0;
    bool shift = false;
    bool control = true;
};

inline constexpr std::int32_t kLargestZoom = 4;

// The point of a scroll area's visible part that keeps showing the same canvas pixel when the
// zoom changes: its top-left corner, or the pointer (the top-left corner when the pointer was
// last seen away from the visible part).
enum class ZoomAnchor { TopLeft, Pointer };

// A check item shows a mark beside its text; choosing it (with the mouse, its key or the
// keyboard through the menu) flips the mark before its Menu event arrives. Items of one menu
// with the same non-zero radioGroup form a group of which one is checked: choosing one checks
// it and unchecks the others (choosing the checked one leaves it checked), and a radio item is
// a check item whether `checkable` is set or not. When several of a group are given checked,
// the last of them keeps the mark.
struct MenuEntry {
    std::int32_t number = -1;  // -1 for a separator
    std::string text;
    KeyChord key;  // shown beside the item; pressing it chooses the item
    bool checkable = false;
    bool checked = false;         // the mark when the menu is set
    std::int32_t radioGroup = 0;  // 0 for an item of no group
};

// A key that is not a menu item (undo, redo, Escape): pressing it is an event of kind Shortcut,
// also while a button is held on the canvas.
struct Shortcut {
    std::int32_t number = 0;
    KeyChord key;
};

struct Menu {
    std::string title;
    std::vector<MenuEntry> entries;
};

struct FileRequest {
    std::string title;
    std::string defaultName;  // a name holding a wildcard leaves the name field empty
    // The name patterns the user can choose between, in this order, each shown as it is; the one
    // at filterPosition is chosen when the requester opens. A choice may hold several patterns
    // separated by spaces ("*.png *.jpg"): it shows the names any of them matches.
    std::vector<std::string> filterPatterns;
    std::int32_t filterPosition = 0;
};

// Which button of a question box Enter takes.
enum class EnterKey { Cancels, Accepts };

// Requesters and message boxes: a seam of its own so that tests can answer them by script.
class Requesters {
  public:
    virtual ~Requesters() = default;
    // The full path chosen, or "" when cancelled. No extension is added, replacing an existing
    // file asks nothing, and "open" accepts a name that does not exist.
    virtual std::string openFile(const FileRequest& request) = 0;
    virtual std::string saveFile(const FileRequest& request) = 0;
    // Modal, one OK button; a carriage return starts a new line.
    virtual void message(const std::string& title, const std::string& text) = 0;
    // Modal, two buttons; true when the accept button is chosen. Enter takes the cancel button
    // (the harmless answer) unless `enter` says it accepts; Escape or closing the box cancels.
    // A carriage return starts a new line.
    virtual bool question(const std::string& title, const std::string& text,
                          const std::string& acceptText, const std::string& cancelText,
                          EnterKey enter = EnterKey::Cancels) = 0;
};

// Decodes a picture file (PNG or JPEG) with the toolkit's own reader, into straight 8-bit RGBA
// with no gamma applied and no turn or flip from its metadata, so that every build shades the
// same pixels. A picture of more than kLargestPicturePixels is refused before it is decoded. A
// failure says why in words a user understands ("the file is damaged", "the picture is larger
// than 64 megapixels").
class PictureReader {
  public:
    virtual ~PictureReader() = default;
    virtual Result<Picture> read(std::span<const std::uint8_t> bytes) = 0;
};

// Every backend keeps the rules of the contract suite (tests/platform/window_system_contract.cpp):
// the program relies on each of them, whatever the toolkit.
class WindowSystem {
  public:
    virtual ~WindowSystem() = default;

    virtual std::int32_t desktopHeight() = 0;
    // Opens the window at (x, y) with the inner size asked for (menu bar included), with title
    // bar, minimise and maximise buttons and a resizable border.
    virtual void openWindow(const Rect& inner, const std::string& title) = 0;
    virtual std::int32_t windowInnerWidth() = 0;
    virtual std::int32_t windowInnerHeight() = 0;
    // Replaces the menu bar with these menus, in this order. Alt with a menu title's first
    // letter opens that menu.
    virtual void setMenus(const std::vector<Menu>& menus) = 0;
    // Sets the mark of a check item (no event is sent). Checking a radio item unchecks the
    // others of its group; a radio item loses its mark only when another of its group is
    // checked. Items that are no check items, and numbers of no item, are left alone.
    virtual void setMenuItemChecked(std::int32_t number, bool checked) = 0;
    // The mark of a check item; false for any other item.
    virtual bool menuItemChecked(std::int32_t number) = 0;
    // Replaces the keys that are not menu items; they work wherever the focus is in the window.
    virtual void setShortcuts(const std::vector<Shortcut>& shortcuts) = 0;

    // Controls keep their positions and sizes when the window is resized. Controls created
    // between createScrollArea and endScrollArea go inside the scroll area.
    virtual void createScrollArea(std::int32_t number, const Rect& frame, std::int32_t innerWidth,
                                  std::int32_t innerHeight) = 0;
    virtual void endScrollArea() = 0;
    // The name a screen reader says for a control, so that the user hears what it is. A
    // label's shown text stays as it is.
    virtual void setAccessibleName(std::int32_t number, const std::string& name) = 0;
    // Shows the surface as it is, without copying; repaints what its drawings change.
    virtual void createCanvas(std::int32_t number, const Rect& frame, Surface& surface) = 0;
    // Shows a canvas in a scroll area `zoom` times larger (1 to kLargestZoom): each surface
    // pixel a square of zoom x zoom screen pixels, with no smoothing. On a display scaled by a
    // factor (150% is 1.5) the square is k x k of the display's own pixels, k the whole number
    // nearest to factor x zoom (at least 1), so that every pixel has the same size and shades
    // show no stripes; the other controls follow the display's factor. The scroll area's contents
    // and scroll ranges grow with it; its frame and every control keep their places and sizes,
    // and events keep canvas coordinates. The surface pixel shown at the anchor's point of the
    // visible part stays there, as far as the scroll ranges allow. A drawing repaints only its
    // zoomed rectangle.
    virtual void setCanvasZoom(std::int32_t number, std::int32_t zoom, ZoomAnchor anchor) = 0;
    // Shows a rectangle of canvas pixels outlined on top of the canvas's pixels (an empty Rect
    // hides it), never written into the surface. The outline is two screen pixels wide at every
    // zoom, inside the rectangle along its edge: a white line outside and a black one within it,
    // so that it shows on any colour. Moving it repaints only the old and new outline's lines.
    virtual void setCanvasOutline(std::int32_t number, const Rect& outline) = 0;
    // Shows an image over the canvas at half opacity (each shown pixel's channels halfway
    // between the canvas's and the image's, rounded down: canvasOverlayBlend), pixel for pixel
    // from the canvas's top-left, as far as the image reaches, zoomed and scrolled with it, under
    // the outline. nullptr hides it. The image is never written into the surface; the backend
    // keeps the pointer, so the image must live, unchanged, while it is shown (setting it again
    // shows its new pixels). Drawings on the canvas keep showing it.
    virtual void setCanvasOverlay(std::int32_t number, const Surface* overlay) = 0;
    virtual void createLabel(std::int32_t number, const Rect& frame, const std::string& text) = 0;
    virtual void setLabelText(std::int32_t number, const std::string& text) = 0;
    virtual void createImageDisplay(std::int32_t number, const Rect& frame,
                                    const Surface& image) = 0;
    // Shows the image's current pixels at once, even when it is the same image again.
    virtual void setImage(std::int32_t number, const Surface& image) = 0;
    virtual void createDropDown(std::int32_t number, const Rect& frame) = 0;
    // Appends a text item, or an image item (with empty text) when image is not null. `name`
    // is what the item is called, its tooltip and the name a screen reader says for it; with ""
    // a text item is called by its text and an image item has no name.
    virtual void appendItem(std::int32_t number, const std::string& text, const Surface* image,
                            const std::string& name) = 0;
    virtual std::int32_t selection(std::int32_t number) = 0;
    // The program's own change of a selection sends no event.
    virtual void setSelection(std::int32_t number, std::int32_t index) = 0;

    // The requesters in use; tests install a scripted stand-in in place of the real dialogs.
    virtual Requesters& requesters() = 0;
    virtual void setRequesters(Requesters* replacement) = 0;  // nullptr restores the real ones

    // The toolkit's picture reader.
    virtual PictureReader& pictureReader() = 0;

    // Waits for the next event; an idle window uses no processor.
    virtual Event waitEvent() = 0;
};

}  // namespace telvar
