/*
 * Keeps a window and its controls in memory: controls are records in controls_ found by number,
 * and what a screen would show is kept as pixels that can be asked for. Calls for the user's input
 * update the pointer, held buttons and focus, and queue events in events_, which waitEvent hands
 * out. A change of a Surface reaches repaintCanvas through its onChanged callback, while creating,
 * scrolling or zooming goes through repaintShownCanvases, which first works out the visible part.
 * openWindow clears the controls, and a control made after a scroll area becomes its child. The
 * number -1 stands for no control.
 */
#include "platform/null/null_window_system.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "platform/common/keys.h"
#include "platform/common/menu_marks.h"
#include "platform/common/overlay.h"

namespace telvar {

namespace {

// A scroll area's sunken border, as on the toolkits; the null one shows no scroll bars.
constexpr std::int32_t kScrollAreaBorder = 2;

// The part of the zoomed content the area shows, with the scroll position as its origin. The
// border is taken off both sides, so a frame 104 wide shows 100. Code that tests a point given
// relative to the view uses only the size, with 0, 0 as origin.
Rect viewportOf(const NullControl& area) {
    return {area.scrollX, area.scrollY, std::max(0, area.frame.width - 2 * kScrollAreaBorder),
            std::max(0, area.frame.height - 2 * kScrollAreaBorder)};
}

}  // namespace

// Copies the pixels themselves, so drawing on the Surface later does not alter what was recorded.
ImageCopy::ImageCopy(const Surface& image)
    : width(image.width),
      height(image.height),
      pixels(image.pixels.get(), image.pixels.get() + image.pixelCount()) {}

NullWindowSystem::NullWindowSystem(std::int32_t desktopHeight,
                                   std::optional<std::int32_t> tallestWindow)
    : desktopHeight_(desktopHeight), tallestWindow_(tallestWindow) {}

void NullWindowSystem::openWindow(const Rect& inner, const std::string& title) {
    // Saved first because the next line resets the whole record; the count runs on across
    // openings.
    const int timesOpened = window_.timesOpened;
    window_ = NullWindow{};
    window_.asked = inner;
    window_.frame = inner;
    window_.title = title;
    window_.timesOpened = timesOpened + 1;
    // Only the frame is cut down; `asked` keeps the rectangle that was requested.
    if (tallestWindow_) window_.frame.height = std::min(window_.frame.height, *tallestWindow_);
    // The numbers below refer to the controls that go here, so they are reset with them. held_ is
    // kept: press treats a button still down as held away from any canvas until it is released.
    controls_.clear();
    creationOrder_.clear();
    openScrollArea_ = -1;
    focus_ = -1;
    pointerCanvas_ = -1;
    pointerControl_ = -1;
    holder_ = -1;
}

void NullWindowSystem::resizeWindow(std::int32_t width, std::int32_t height) {
    window_.frame.width = width;
    window_.frame.height = height;
}

// Throws for an unknown number, so the methods that go through here need no check of their own.
NullControl& NullWindowSystem::control(std::int32_t number) {
    const auto found = controls_.find(number);
    if (found == controls_.end()) throw std::out_of_range("no control " + std::to_string(number));
    return found->second;
}

NullControl& NullWindowSystem::add(std::int32_t number, NullControlKind kind, const Rect& frame) {
    NullControl& created = controls_[number];  // a number given again replaces its control
    created = NullControl{};
    created.kind = kind;
    created.frame = frame;
    created.parent = openScrollArea_;
    // A number given again is listed twice. lastScrollArea searches from the end and looks at the
    // control's present kind, so the later place counts.
    creationOrder_.push_back(number);
    // The new record starts without a CanvasPointer, and release or pointerOnto would call through
    // it if these still named the control.
    if (holder_ == number) holder_ = -1;
    if (pointerCanvas_ == number) pointerCanvas_ = -1;
    return created;
}

void NullWindowSystem::createScrollArea(std::int32_t number, const Rect& frame,
                                        std::int32_t innerWidth, std::int32_t innerHeight) {
    NullControl& area = add(number, NullControlKind::ScrollArea, frame);
    area.innerWidth = innerWidth;
    area.innerHeight = innerHeight;
    // Set only after add, which has already recorded the parent, so the area does not become its
    // own parent. Controls made from here on lie in it.
    openScrollArea_ = number;
}

void NullWindowSystem::createCanvas(std::int32_t number, const Rect& frame, Surface& surface) {
    NullControl& canvas = add(number, NullControlKind::Canvas, frame);
    // A pointer, not a copy: each repaint reads the surface, so it must stay alive and in place as
    // long as the canvas can be repainted.
    canvas.surface = &surface;
    canvas.pointer = std::make_unique<CanvasPointer>(events_, number);
    // The callback can outlast both the window system and the canvas. The weak pointer covers the
    // first. For the second, the control is looked up by number each time, and its surface
    // compared, because the number may since have been given to another control.
    surface.onChanged = [self = std::weak_ptr<NullWindowSystem*>(self_), number,
                         shown = &surface](const Rect& changed) {
        const auto system = self.lock();
        if (!system) return;
        const auto found = (*system)->controls_.find(number);
        if (found == (*system)->controls_.end() || found->second.surface != shown) return;
        // Recorded as reported, even where it lies outside the visible part; repaintCanvas does
        // the clipping.
        found->second.repaints.push_back(changed);
        (*system)->repaintCanvas(number, changed);
    };
    // Gives the new canvas its shownArea and the buffer to match, which repaintCanvas relies on
    // when the surface changes.
    repaintShownCanvases(canvas.parent);
}

// Zoom belongs to the scroll area, so the canvases in one area share it; a canvas outside any area
// is shown at 1.
std::int32_t NullWindowSystem::zoomOf(const NullControl& canvas) {
    return canvas.parent != -1 ? control(canvas.parent).zoom : 1;
}

void NullWindowSystem::setCanvasZoom(std::int32_t number, std::int32_t zoom, ZoomAnchor anchor) {
    const NullControl& canvas = control(number);
    if (canvas.kind != NullControlKind::Canvas || canvas.parent == -1) return;
    NullControl& area = control(canvas.parent);
    const std::int32_t before = area.zoom;
    // Set before scrollTo, which limits the position and repaints by the new zoom; the old one is
    // kept in `before` for scrollKeeping.
    area.zoom = validZoom(zoom);
    // The pointer serves as anchor only if it was last put on this canvas and lies within the
    // view. Otherwise the view's top left corner stays in place.
    const bool atPointer = anchor == ZoomAnchor::Pointer && pointerCanvas_ == number &&
                           contains(Rect{0, 0, viewportOf(area).width, viewportOf(area).height},
                                    pointerViewX_, pointerViewY_);
    const std::int32_t viewX = atPointer ? pointerViewX_ : 0;
    const std::int32_t viewY = atPointer ? pointerViewY_ : 0;
    // From zoom 1 to 2 with scroll 30 and the pointer at 10, canvas pixel 40 is under it. The new
    // scroll is 80 - 10 = 70, and (70 + 10) / 2 is 40 again, unless the scroll range cuts it
    // short.
    scrollTo(canvas.parent, scrollKeeping(viewX, area.scrollX, before, area.zoom),
             scrollKeeping(viewY, area.scrollY, before, area.zoom));
}

// What the screen shows of a canvas: its visible part, redrawn from the surface (and the
// overlay over it) where `changed` says; the rest keeps what was shown before.
void NullWindowSystem::repaintCanvas(std::int32_t number, const Rect& changed) {
    NullControl& canvas = control(number);
    // The clipping also keeps the indices below within `shown`, which holds just the pixels of
    // shownArea, row by row.
    const Rect part = intersect(changed, canvas.shownArea);
    const Surface* overlay = canvas.overlay;
    // The overlay lies at the canvas's top left corner in its own size; canvas pixels beyond it
    // are shown unblended.
    const Rect covered = overlay != nullptr ? Rect{0, 0, overlay->width, overlay->height} : Rect{};
    for (std::int32_t y = part.y; y < part.y + part.height; ++y) {
        const Colour* from = canvas.surface->row(y) + part.x;
        const auto to =
            canvas.shown.begin() +
            static_cast<std::ptrdiff_t>(y - canvas.shownArea.y) * canvas.shownArea.width +
            (part.x - canvas.shownArea.x);
        std::copy(from, from + part.width, to);
        const Rect over = intersect(covered, Rect{part.x, y, part.width, 1});
        for (std::int32_t x = over.x; x < over.x + over.width; ++x) {
            // Blends from the surface's row and not from `shown`, so painting a pixel again does
            // not mix the overlay in twice. `from` and `to` both begin at part.x, while the
            // overlay's row is indexed from its own left edge.
            to[x - part.x] = canvasOverlayBlend(from[x - part.x], overlay->row(y)[x]);
        }
    }
}

// A scroll area that moved shows its canvases anew.
void NullWindowSystem::repaintShownCanvases(std::int32_t area) {
    for (auto& [number, canvas] : controls_) {
        if (canvas.kind != NullControlKind::Canvas || canvas.parent != area) continue;
        const Rect whole{0, 0, canvas.surface->width, canvas.surface->height};
        Rect visible = whole;
        if (area != -1 && !viewportOf(control(area)).empty()) {
            // The canvas pixels of which the view shows at least a part.
            const Rect view = viewportOf(control(area));
            const std::int32_t zoom = control(area).zoom;
            // Frames are in canvas pixels and the view in zoomed ones. Taking the pixel under the
            // view's first and last screen pixel includes those cut by an edge: at zoom 4 a view
            // from 6, 10 wide, ends at 15 and shows pixels 1 to 3 of a canvas at 0.
            const std::int32_t left = unzoomed(view.x, zoom) - canvas.frame.x;
            const std::int32_t top = unzoomed(view.y, zoom) - canvas.frame.y;
            const std::int32_t right = unzoomed(view.x + view.width - 1, zoom) - canvas.frame.x;
            const std::int32_t bottom = unzoomed(view.y + view.height - 1, zoom) - canvas.frame.y;
            visible = intersect(whole, Rect{left, top, right - left + 1, bottom - top + 1});
        } else if (area != -1) {
            // A view without any size has no last pixel to convert, so the canvas shows nothing.
            visible = {};
        }
        canvas.shownArea = visible;
        // The buffer must have the size of the new shownArea before repaintCanvas writes into it.
        // Nothing of the old picture is carried over, so the whole visible part is painted.
        canvas.shown.assign(static_cast<std::size_t>(visible.width) * visible.height, 0);
        repaintCanvas(number, visible);
    }
}

Rect NullWindowSystem::scrollAreaView(std::int32_t area) { return viewportOf(control(area)); }

// Takes x and y in canvas pixels. On a zoomed canvas the outline is tested only at the top left
// screen pixel of that canvas pixel: at zoom 4, pixel 3 is tested at 12, not at 13 to 15.
// shownColourInView can ask about each screen pixel.
std::optional<Colour> NullWindowSystem::shownColour(std::int32_t number, std::int32_t x,
                                                    std::int32_t y) {
    NullControl& shown = control(number);
    if (shown.kind == NullControlKind::Canvas) {
        if (!contains(shown.shownArea, x, y)) return std::nullopt;
        const std::int32_t zoom = zoomOf(shown);
        if (const std::optional<Colour> line =
                outlineColourAt(zoomedOutline(shown.outline, zoom), x * zoom, y * zoom))
            return line;
        return shown.shown[static_cast<std::size_t>(y - shown.shownArea.y) * shown.shownArea.width +
                           (x - shown.shownArea.x)];
    }
    if (shown.kind == NullControlKind::ImageDisplay && !shown.shownImages.empty()) {
        // Images are added at the end and earlier ones stay as a record, so the last is the one on
        // show.
        const ImageCopy& image = shown.shownImages.back();
        if (x < 0 || y < 0 || x >= image.width || y >= image.height) return std::nullopt;
        return image.at(x, y);
    }
    return std::nullopt;
}

std::optional<Colour> NullWindowSystem::shownColourInView(std::int32_t canvas, std::int32_t x,
                                                          std::int32_t y) {
    const NullControl& shown = control(canvas);
    // Without a scroll area there is neither scroll nor zoom, and view coordinates are canvas
    // pixels.
    if (shown.parent == -1) return shownColour(canvas, x, y);
    const Rect view = viewportOf(control(shown.parent));
    if (!contains(Rect{0, 0, view.width, view.height}, x, y)) return std::nullopt;
    const std::int32_t zoom = zoomOf(shown);
    // The screen pixel within the canvas: the outline is drawn in screen pixels.
    const std::int32_t canvasX = view.x + x - shown.frame.x * zoom;
    const std::int32_t canvasY = view.y + y - shown.frame.y * zoom;
    // Rounding down puts a point just left of the canvas on pixel -1, which the check against
    // shownArea rejects; rounding toward zero would take it for pixel 0.
    const std::int32_t pixelX = unzoomed(canvasX, zoom);
    const std::int32_t pixelY = unzoomed(canvasY, zoom);
    if (!contains(shown.shownArea, pixelX, pixelY)) return std::nullopt;
    if (const std::optional<Colour> line =
            outlineColourAt(zoomedOutline(shown.outline, zoom), canvasX, canvasY))
        return line;
    return shown
        .shown[static_cast<std::size_t>(pixelY - shown.shownArea.y) * shown.shownArea.width +
               (pixelX - shown.shownArea.x)];
}

void NullWindowSystem::setCanvasOutline(std::int32_t number, const Rect& outline) {
    NullControl& canvas = control(number);
    // No repaint is needed: `shown` never holds the outline, which the colour queries work out
    // from this rectangle each time.
    if (canvas.kind == NullControlKind::Canvas) canvas.outline = outline;
}

void NullWindowSystem::setCanvasOverlay(std::int32_t number, const Surface* overlay) {
    NullControl& canvas = control(number);
    if (canvas.kind != NullControlKind::Canvas) return;
    // Kept as a pointer, so the overlay must live until it is replaced or taken away with null.
    // Changes to its pixels show only once the canvas is repainted.
    canvas.overlay = overlay;
    // The whole visible part, because the previous overlay may have covered pixels that the new
    // one does not.
    repaintCanvas(number, canvas.shownArea);
}

void NullWindowSystem::createLabel(std::int32_t number, const Rect& frame,
                                   const std::string& text) {
    add(number, NullControlKind::Label, frame).text = text;
}

void NullWindowSystem::setLabelText(std::int32_t number, const std::string& text) {
    NullControl& label = control(number);
    label.text = text;
    // Counts calls, including those that set the same text again.
    ++label.textChanges;
}

void NullWindowSystem::createImageDisplay(std::int32_t number, const Rect& frame,
                                          const Surface& image) {
    add(number, NullControlKind::ImageDisplay, frame).shownImages.emplace_back(image);
}

void NullWindowSystem::setImage(std::int32_t number, const Surface& image) {
    control(number).shownImages.emplace_back(image);
}

void NullWindowSystem::setAccessibleName(std::int32_t number, const std::string& name) {
    control(number).accessibleName = name;
}

void NullWindowSystem::createDropDown(std::int32_t number, const Rect& frame) {
    add(number, NullControlKind::DropDown, frame);
}

void NullWindowSystem::appendItem(std::int32_t number, const std::string& text,
                                  const Surface* image, const std::string& name) {
    NullControl& list = control(number);
    // The three lists grow together, so an index means the same item in each. An item with an
    // image has an empty text.
    list.itemTexts.push_back(image != nullptr ? std::string() : text);
    list.itemImages.push_back(image != nullptr ? std::optional<ImageCopy>(*image) : std::nullopt);
    // A given name wins; a text item without one goes by its text, while an image item without one
    // keeps an empty name.
    list.itemNames.push_back(!name.empty() || image != nullptr ? name : text);
}

// A number that is unknown or not a drop-down list gives -1 here, where control() would throw.
std::int32_t NullWindowSystem::selection(std::int32_t number) {
    const auto found = controls_.find(number);
    if (found == controls_.end() || found->second.kind != NullControlKind::DropDown) return -1;
    return found->second.selected;
}

// The program's own choice: it queues no Changed event, unlike chooseItem, and an index out of
// range clears the selection.
void NullWindowSystem::setSelection(std::int32_t number, std::int32_t index) {
    NullControl& list = control(number);
    const auto count = static_cast<std::int32_t>(list.itemTexts.size());
    list.selected = index >= 0 && index < count ? index : -1;
}

Event NullWindowSystem::waitEvent() {
    // Actions run one at a time and only while no event is queued. As soon as one brings an event
    // the rest wait for a later call.
    while (events_.empty() && !whileWaiting_.empty()) {
        // Taken off the queue before it runs, so the action may add further ones, or wait for
        // events itself, without being run twice.
        const std::function<void()> action = std::move(whileWaiting_.front());
        whileWaiting_.pop_front();
        action();
    }
    // Nothing is left that could bring an event, so a close request is returned instead of waiting
    // for ever.
    if (events_.empty()) return Event{.kind = EventKind::CloseRequest};
    return events_.pop();
}

// ---------------------------------------------------------------------------------------------
// The user's input.

// The pointer over the canvas it was moved to, inside the visible part of its scroll area.
bool NullWindowSystem::pointerInView() const {
    // pointerCanvas_ must name a canvas; at() throws for -1, so callers check that first.
    const NullControl& canvas = controls_.at(pointerCanvas_);
    if (!contains(canvas.shownArea, pointerX_, pointerY_)) return false;
    if (canvas.parent == -1) return true;
    const Rect view = viewportOf(controls_.at(canvas.parent));
    // shownArea alone is not enough on a zoomed canvas: with a view 10 wide at zoom 4 and scroll
    // 0, pixel 2 is partly shown, yet the screen pixel 11 that belongs to it lies outside the
    // view.
    return contains(Rect{0, 0, view.width, view.height}, pointerViewX_, pointerViewY_);
}

void NullWindowSystem::pointerTo(std::int32_t canvas, std::int32_t x, std::int32_t y) {
    NullControl& target = control(canvas);
    if (target.kind != NullControlKind::Canvas) throw std::invalid_argument("not a canvas");
    if (target.parent == -1) return pointerToView(canvas, x, y);
    // The top-left screen pixel of the canvas pixel.
    const NullControl& area = control(target.parent);
    // The reverse of the conversion in pointerToView: at zoom 3 and scroll 4, pixel 5 of a canvas
    // at 0 becomes 11, and (4 + 11) / 3 gives 5 back.
    pointerToView(canvas, (target.frame.x + x) * area.zoom - area.scrollX,
                  (target.frame.y + y) * area.zoom - area.scrollY);
}

void NullWindowSystem::pointerToView(std::int32_t canvas, std::int32_t x, std::int32_t y) {
    NullControl& target = control(canvas);
    if (target.kind != NullControlKind::Canvas) throw std::invalid_argument("not a canvas");
    // The canvas left behind is told so, unless it holds the pointer: then it goes on until the
    // buttons are up.
    if (pointerCanvas_ != -1 && pointerCanvas_ != canvas && pointerCanvas_ != holder_) {
        control(pointerCanvas_).pointer->leave();
    }
    pointerCanvas_ = canvas;
    pointerControl_ = -1;
    // Both places are kept. The one in the view stays as it is when the view scrolls, and scrollTo
    // works out the canvas pixel from it anew.
    pointerViewX_ = x;
    pointerViewY_ = y;
    pointerX_ = x;
    pointerY_ = y;
    if (target.parent != -1) {
        const NullControl& area = control(target.parent);
        pointerX_ = unzoomed(area.scrollX + x, area.zoom) - target.frame.x;
        pointerY_ = unzoomed(area.scrollY + y, area.zoom) - target.frame.y;
    }
    // The holder gets the moves even outside the view, so a drag can go on beyond the edge.
    if (holder_ == canvas) {
        target.pointer->move(pointerX_, pointerY_, held_, true);
    } else if (holder_ != -1) {
        // Another canvas holds the pointer: this one sees nothing of it.
    } else if (pointerInView()) {
        target.pointer->move(pointerX_, pointerY_, held_, false);
    } else {
        target.pointer->leave();
    }
}

void NullWindowSystem::pointerOnto(std::int32_t number) {
    if (number != -1 && control(number).kind == NullControlKind::Canvas)
        throw std::invalid_argument("a canvas: use pointerTo");
    // A holding canvas is not told and stays the holder, but with pointerCanvas_ at -1 it no
    // longer scrolls by itself, and a release counts as outside it.
    if (pointerCanvas_ != -1 && pointerCanvas_ != holder_) control(pointerCanvas_).pointer->leave();
    pointerCanvas_ = -1;
    pointerControl_ = number;
}

void NullWindowSystem::press(MouseButton button, bool shift, bool withControl) {
    // A button already held away from any canvas keeps the pointer where it was pressed.
    const bool heldElsewhere = holder_ == -1 && held_ != 0;
    // Noted even if no canvas gets the press, so that release and later presses know of it.
    // heldElsewhere has to be worked out before this, or the button would count itself.
    held_ |= heldBit(button);
    if (heldElsewhere || pointerCanvas_ == -1) return;
    // The first button must go down within the view; further ones reach the holder wherever the
    // pointer is.
    if (holder_ == -1 && !pointerInView()) return;
    if (holder_ != -1 && holder_ != pointerCanvas_) return;
    holder_ = pointerCanvas_;
    NullControl& canvas = control(holder_);
    // A press on a canvas gives its scroll area the keyboard.
    if (canvas.parent != -1) giveFocus(canvas.parent);
    canvas.pointer->press(button, pointerX_, pointerY_, held_, shift, withControl);
}

void NullWindowSystem::release(MouseButton button) {
    if ((held_ & heldBit(button)) == 0) return;
    held_ &= ~heldBit(button);
    if (holder_ == -1) return;
    const std::int32_t canvas = holder_;
    // The canvas lets go only with the last button, and its number is saved above because it still
    // has to get this release.
    if (held_ == 0) holder_ = -1;
    control(canvas).pointer->release(button, pointerX_, pointerY_, held_,
                                     pointerCanvas_ == canvas && pointerInView());
}

// The scroll area created last takes the keys that work at any focus, and the wheel when the
// pointer is on no canvas within an area.
std::int32_t NullWindowSystem::lastScrollArea() const {
    for (auto number = creationOrder_.rbegin(); number != creationOrder_.rend(); ++number) {
        const auto found = controls_.find(*number);
        if (found != controls_.end() && found->second.kind == NullControlKind::ScrollArea)
            return *number;
    }
    return -1;
}

void NullWindowSystem::scrollTo(std::int32_t number, std::int32_t x, std::int32_t y) {
    NullControl& area = control(number);
    const Rect view = viewportOf(area);
    // The range is the zoomed content less the view: 100 at zoom 2 in a view of 150 scrolls from 0
    // to 50. Content smaller than the view stays at 0.
    area.scrollX = std::clamp(x, 0, std::max(0, area.innerWidth * area.zoom - view.width));
    area.scrollY = std::clamp(y, 0, std::max(0, area.innerHeight * area.zoom - view.height));
    repaintShownCanvases(number);
    // The pointer stays put on the screen, so the view moves under it; that brings no event.
    if (pointerCanvas_ != -1 && control(pointerCanvas_).parent == number) {
        const Rect& frame = control(pointerCanvas_).frame;
        pointerX_ = unzoomed(area.scrollX + pointerViewX_, area.zoom) - frame.x;
        pointerY_ = unzoomed(area.scrollY + pointerViewY_, area.zoom) - frame.y;
    }
}

void NullWindowSystem::turnWheel(std::int32_t delta, bool ctrl) {
    if (ctrl) {
        if (pointerCanvas_ == -1 || !pointerInView()) return;
        NullControl& canvas = control(pointerCanvas_);
        if (canvas.parent == -1) return;
        // Each area adds up its zoom turns apart from its scrolling ones. Only events are queued,
        // one a notch; the zoom itself changes when setCanvasZoom is called.
        const std::int32_t notches = control(canvas.parent).zoomWheel.notchesFor(delta);
        for (std::int32_t i = 0; i < std::abs(notches); ++i)
            events_.push(
                canvasEvent(pointerCanvas_, zoomEventType(notches), pointerX_, pointerY_, held_));
        return;
    }
    if (pointerControl_ != -1 && pointerControl_ == focus_ &&
        control(pointerControl_).kind == NullControlKind::DropDown) {
        // Turning toward the user picks the next item, one a turn however large delta is.
        // chooseItem ignores a step past either end.
        if (delta != 0) chooseItem(focus_, control(focus_).selected + (delta < 0 ? 1 : -1));
        return;
    }
    std::int32_t number = lastScrollArea();
    if (pointerCanvas_ != -1 && control(pointerCanvas_).parent != -1)
        number = control(pointerCanvas_).parent;
    if (number == -1) return;
    NullControl& area = control(number);
    scrollTo(number, area.scrollX, area.scrollY + area.wheel.pixelsFor(delta));
}

void NullWindowSystem::autoScrollTick() {
    // The pointer's place is known in the holding canvas's coordinates only.
    if (holder_ == -1 || pointerCanvas_ != holder_) return;
    const NullControl& canvas = control(holder_);
    if (canvas.parent == -1) return;
    NullControl& area = control(canvas.parent);
    // With a view 100 high and the pointer at 104, 5 pixels beyond the last row, the view moves 3
    // down. scrollTo stops it at the end of the range.
    const std::int32_t step = autoScrollStep(pointerViewY_, viewportOf(area).height);
    if (step == 0) return;
    scrollTo(canvas.parent, area.scrollX, area.scrollY + step);
}

void NullWindowSystem::typeChord(const KeyChord& chord) {
    // An open list swallows each chord without Ctrl, so menus and shortcuts do not see it. Escape
    // closes the list, with Ctrl or without.
    if (focus_ != -1 && control(focus_).open && (!chord.control || chord.character == kEscapeKey)) {
        if (chord.character == kEscapeKey) control(focus_).open = false;
        return;
    }
    // Menus come before shortcuts and the first match ends the search, so one chord queues at most
    // one event.
    for (Menu& menu : window_.menus) {
        for (std::size_t e = 0; e < menu.entries.size(); ++e) {
            const MenuEntry& entry = menu.entries[e];
            if (entry.number != -1 && answers(entry.key, chord)) {
                chooseMarked(menu, e);
                events_.push(Event{.kind = EventKind::Menu, .number = entry.number});
                return;
            }
        }
    }
    for (const Shortcut& shortcut : window_.shortcuts) {
        if (answers(shortcut.key, chord)) {
            events_.push(Event{.kind = EventKind::Shortcut, .number = shortcut.number});
            return;
        }
    }
}

void NullWindowSystem::typeKey(ScrollKey key) {
    const ScrollKeyBinding& binding = scrollKeyBinding(key);
    // The keys that work at any focus go to the last scroll area even while a list has the
    // keyboard; the others go to the focused control, if there is one.
    const std::int32_t target = binding.anyFocus ? lastScrollArea() : focus_;
    if (target == -1) return;
    NullControl& control = this->control(target);
    if (control.kind == NullControlKind::ScrollArea) {
        const Rect view = viewportOf(control);
        scrollTo(target, control.scrollX,
                 scrolledTo(binding.action, control.scrollY, view.height,
                            control.innerHeight * control.zoom - view.height));
    } else if (control.kind == NullControlKind::DropDown &&
               (key == ScrollKey::Up || key == ScrollKey::Down)) {
        // With nothing selected, at -1, Down picks item 0 while Up asks for -2, which chooseItem
        // ignores.
        chooseItem(target, control.selected + (key == ScrollKey::Up ? -1 : 1));
    }
}

void NullWindowSystem::giveFocus(std::int32_t number) {
    control(number);  // a control that exists
    // A list that loses the keyboard closes; giving the focus again to the control that has it
    // leaves its list as it is.
    if (focus_ != -1 && focus_ != number) control(focus_).open = false;
    focus_ = number;
}

void NullWindowSystem::openList(std::int32_t number) {
    if (control(number).kind != NullControlKind::DropDown) return;
    giveFocus(number);
    control(number).open = true;
}

void NullWindowSystem::chooseMenuEntry(std::int32_t number) {
    const std::optional<MenuItemPlace> place = findMenuItem(window_.menus, number);
    if (!place) return;
    chooseMarked(window_.menus[place->menu], place->entry);
    events_.push(Event{.kind = EventKind::Menu, .number = number});
}

void NullWindowSystem::setMenus(const std::vector<Menu>& menus) {
    window_.menus = menus;
    // Settles the window's own copy, so the caller's menus stay as they were given.
    settleRadioGroups(window_.menus);
}

// Sets the mark without queuing an event, unlike chooseMenuEntry; an unknown number is ignored.
void NullWindowSystem::setMenuItemChecked(std::int32_t number, bool checked) {
    if (const std::optional<MenuItemPlace> place = findMenuItem(window_.menus, number))
        setMark(window_.menus[place->menu], place->entry, checked);
}

bool NullWindowSystem::menuItemChecked(std::int32_t number) {
    const std::optional<MenuItemPlace> place = findMenuItem(window_.menus, number);
    if (!place) return false;
    const MenuEntry& entry = window_.menus[place->menu].entries[place->entry];
    return isCheckItem(entry) && entry.checked;
}

void NullWindowSystem::chooseItem(std::int32_t list, std::int32_t index) {
    NullControl& control = this->control(list);
    if (control.kind != NullControlKind::DropDown) return;
    // Callers step from the current selection without checking, so this is what stops them at both
    // ends of the list.
    if (index < 0 || index >= static_cast<std::int32_t>(control.itemTexts.size())) return;
    // Choosing the selected item again is no change and brings no event.
    if (index == control.selected) return;
    control.selected = index;
    events_.push(
        Event{.kind = EventKind::Control, .number = list, .type = ControlEventType::Changed});
}

}  // namespace telvar
