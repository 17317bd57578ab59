// The window system with no display: it keeps in memory what the program builds and shows, and
// takes its input from calls that stand for what a user does (move the pointer, press a button,
// type a key, turn the wheel, choose from a list or the menu, use the close box). Input goes
// through the same rules as on a real toolkit, so the program sees the events it would see
// there. For tests and benchmarks.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/common/event_queue.h"
#include "platform/common/mouse.h"
#include "platform/common/outline.h"
#include "platform/common/scrolling.h"
#include "platform/common/zoom.h"
#include "platform/window_system.h"

namespace telvar {

// A copy of an image's pixels at the moment it was handed over.
struct ImageCopy {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<Colour> pixels;

    explicit ImageCopy(const Surface& image);
    Colour at(std::int32_t x, std::int32_t y) const {
        return pixels[static_cast<std::size_t>(y) * width + x];
    }
};

enum class NullControlKind { ScrollArea, Canvas, Label, ImageDisplay, DropDown };

struct NullControl {
    NullControlKind kind{};
    Rect frame;
    std::int32_t parent = -1;  // the scroll area it lies in; -1 for the window itself

    // Scroll areas: the contents' size as asked, the zoom of the canvas they show, and how far
    // the zoomed contents are scrolled.
    std::int32_t innerWidth = 0;
    std::int32_t innerHeight = 0;
    std::int32_t zoom = 1;
    std::int32_t scrollX = 0;
    std::int32_t scrollY = 0;
    WheelScroll wheel{};
    WheelNotches zoomWheel{};

    // Canvases: the surface shown, the rectangles its drawings repainted (in canvas
    // coordinates; the screen repaints them zoomed), and what the screen shows of its visible
    // part (`shownArea`, in canvas coordinates: each pixel a square of zoom x zoom on the screen).
    Surface* surface = nullptr;
    std::vector<Rect> repaints;
    Rect shownArea;
    std::vector<Colour> shown;
    std::unique_ptr<CanvasPointer> pointer;
    Rect outline;                      // in canvas pixels; empty for none
    const Surface* overlay = nullptr;  // shown over it at half opacity; null for none

    std::string text;     // labels
    int textChanges = 0;  // labels: setLabelText calls

    std::vector<ImageCopy> shownImages;  // image displays: every image handed over, in order

    std::string accessibleName;  // what a screen reader says for it; "" when none was given

    // Drop-down lists.
    std::vector<std::string> itemTexts;
    std::vector<std::optional<ImageCopy>> itemImages;
    std::vector<std::string> itemNames;  // each item's tooltip and accessible name
    std::int32_t selected = -1;
    bool open = false;  // the list of entries is shown
};

struct NullWindow {
    Rect asked;  // what openWindow asked for
    Rect frame;  // what the window got: the inner size, menu bar included
    std::string title;
    int timesOpened = 0;
    std::vector<Menu> menus;  // with the marks as the menus show them now
    std::vector<Shortcut> shortcuts;
};

// Requesters of a user who cancels every file requester and question and reads every message.
class CancellingRequesters : public Requesters {
  public:
    std::string openFile(const FileRequest&) override { return {}; }
    std::string saveFile(const FileRequest&) override { return {}; }
    void message(const std::string&, const std::string&) override {}
    bool question(const std::string&, const std::string&, const std::string&, const std::string&,
                  EnterKey) override {
        return false;
    }
};

// The reader of a window system with no toolkit: it refuses every picture, so that a test that
// reads one sets a reader of its own.
class RefusingPictureReader : public PictureReader {
  public:
    Result<Picture> read(std::span<const std::uint8_t>) override {
        return Status::failure("this window system reads no pictures");
    }
};

class NullWindowSystem final : public WindowSystem {
  public:
    // A desktop `desktopHeight` pixels high; `tallestWindow`, when given, is the most inner
    // height it lets a window have (a desktop whose panels take room).
    explicit NullWindowSystem(std::int32_t desktopHeight = 1080,
                              std::optional<std::int32_t> tallestWindow = std::nullopt);

    std::int32_t desktopHeight() override { return desktopHeight_; }
    void openWindow(const Rect& inner, const std::string& title) override;
    std::int32_t windowInnerWidth() override { return window_.frame.width; }
    std::int32_t windowInnerHeight() override { return window_.frame.height; }
    void setMenus(const std::vector<Menu>& menus) override;
    void setMenuItemChecked(std::int32_t number, bool checked) override;
    bool menuItemChecked(std::int32_t number) override;
    void setShortcuts(const std::vector<Shortcut>& shortcuts) override {
        window_.shortcuts = shortcuts;
    }

    void createScrollArea(std::int32_t number, const Rect& frame, std::int32_t innerWidth,
                          std::int32_t innerHeight) override;
    void endScrollArea() override { openScrollArea_ = -1; }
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

    Requesters& requesters() override { return *requesters_; }
    void setRequesters(Requesters* replacement) override {
        requesters_ = replacement != nullptr ? replacement : &ownRequesters_;
    }

    PictureReader& pictureReader() override { return *pictureReader_; }
    // The reader pictureReader gives from now on; nullptr restores the one that refuses all.
    void setPictureReader(PictureReader* reader) {
        pictureReader_ = reader != nullptr ? reader : &refusingReader_;
    }

    // The next event. With none pending, the actions given to whenWaiting run, oldest first,
    // until one brings an event; when nothing is left that could, the window is asked to close.
    Event waitEvent() override;

    // What the program built and shows.
    const NullWindow& window() const { return window_; }
    NullControl& control(std::int32_t number);  // throws std::out_of_range for no such control
    const std::vector<std::int32_t>& creationOrder() const { return creationOrder_; }
    bool hasPendingEvents() const { return !events_.empty(); }
    // The colour shown at (x, y) of a canvas or image display; none where nothing of it shows. On
    // a canvas, the colour of the canvas pixel's top-left screen pixel, overlay and outline
    // included.
    std::optional<Colour> shownColour(std::int32_t number, std::int32_t x, std::int32_t y);
    // The colour the screen shows at (x, y) of the visible part of the scroll area a canvas lies
    // in; none where nothing of the canvas shows.
    std::optional<Colour> shownColourInView(std::int32_t canvas, std::int32_t x, std::int32_t y);
    // The visible part of a scroll area's contents, in their (zoomed) coordinates.
    Rect scrollAreaView(std::int32_t area);
    // The control that has the keyboard; -1 for the window itself.
    std::int32_t focus() const { return focus_; }

    // What the user does.
    // The pointer to (x, y) of a canvas, in canvas coordinates; a point the canvas does not
    // show is off it.
    void pointerTo(std::int32_t canvas, std::int32_t x, std::int32_t y);
    // The pointer to (x, y) of the visible part of the scroll area a canvas lies in (0, 0 its
    // top-left corner); beyond the visible part it is off the canvas.
    void pointerToView(std::int32_t canvas, std::int32_t x, std::int32_t y);
    // The pointer onto a control that is no canvas; -1 for a part of the window with no control.
    void pointerOnto(std::int32_t control);
    // `shift` and `control` when Shift or Ctrl is held at the press.
    void press(MouseButton button, bool shift = false, bool control = false);
    void release(MouseButton button);
    // The wheel under the pointer, `delta` in Win32 and Qt units (120 a notch), positive away
    // from the user: a drop-down list with the keyboard steps its choice an entry a turn;
    // elsewhere it scrolls the scroll area of the canvas under the pointer, else the last one.
    // With Ctrl over a canvas it zooms instead; with Ctrl elsewhere it does nothing.
    void turnWheel(std::int32_t delta, bool ctrl = false);
    // One tick of the time that passes: while a button pressed on a canvas is held with the
    // pointer above or below the part its scroll area shows, the view moves toward the pointer.
    // The pointer stays where it is on the screen, so it moves over the canvas.
    void autoScrollTick();
    // A key with Ctrl and Shift as the chord says (Escape too): a menu entry's key chooses the
    // entry (as chooseMenuEntry does), else a shortcut's key sends the shortcut. An open list
    // keeps the keys typed without Ctrl, and Escape closes it.
    void typeChord(const KeyChord& chord);
    // A scroll key: the keys that work wherever the focus is scroll the last scroll area; the
    // others go to the control with the keyboard (the arrows step a list, or scroll a scroll
    // area).
    void typeKey(ScrollKey key);
    void giveFocus(std::int32_t number);
    // Opens a drop-down list's entries (the list takes the keyboard); Escape closes them.
    void openList(std::int32_t number);
    // A check item's mark flips, a radio item is checked, then the entry's Menu event comes.
    void chooseMenuEntry(std::int32_t number);
    void chooseItem(std::int32_t list, std::int32_t index);
    void useCloseBox() { events_.push(Event{.kind = EventKind::CloseRequest}); }
    void resizeWindow(std::int32_t width, std::int32_t height);
    // Something the user does while the program waits with nothing pending.
    void whenWaiting(std::function<void()> action) { whileWaiting_.push_back(std::move(action)); }

  private:
    NullControl& add(std::int32_t number, NullControlKind kind, const Rect& frame);
    void scrollTo(std::int32_t area, std::int32_t x, std::int32_t y);
    void repaintCanvas(std::int32_t number, const Rect& changed);
    void repaintShownCanvases(std::int32_t area);
    std::int32_t zoomOf(const NullControl& canvas);
    void movePointer(std::int32_t canvas, std::int32_t x, std::int32_t y, bool overView);
    bool pointerInView() const;
    std::int32_t lastScrollArea() const;

    std::int32_t desktopHeight_;
    std::optional<std::int32_t> tallestWindow_;
    NullWindow window_;
    std::map<std::int32_t, NullControl> controls_;
    std::vector<std::int32_t> creationOrder_;
    std::int32_t openScrollArea_ = -1;
    std::int32_t focus_ = -1;
    EventQueue events_;
    std::deque<std::function<void()>> whileWaiting_;
    CancellingRequesters ownRequesters_;
    Requesters* requesters_ = &ownRequesters_;
    RefusingPictureReader refusingReader_;
    PictureReader* pictureReader_ = &refusingReader_;

    // The pointer: over which canvas and where (in canvas coordinates, and in those of its scroll
    // area's visible part, where it stays while the view moves), or over which other control,
    // the buttons held and the canvas holding it.
    std::int32_t pointerCanvas_ = -1;
    std::int32_t pointerControl_ = -1;
    std::int32_t pointerX_ = 0;
    std::int32_t pointerY_ = 0;
    std::int32_t pointerViewX_ = 0;
    std::int32_t pointerViewY_ = 0;
    std::uint32_t held_ = 0;
    std::int32_t holder_ = -1;

    // Lets a surface's onChanged outlive this window system harmlessly.
    std::shared_ptr<NullWindowSystem*> self_ = std::make_shared<NullWindowSystem*>(this);
};

}  // namespace telvar
