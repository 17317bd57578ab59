// An in-memory window system that records what the program builds and shows, and replays a
// queue of events.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/window_system.h"
#include "support/scripted_requesters.h"

namespace telvar::testing_support {

// A copy of an image's pixels at the moment it was handed over.
struct ImageCopy {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<Colour> pixels;

    // Copies the pixels out, so drawing into the surface later leaves the recorded image
    // unchanged.
    explicit ImageCopy(const Surface& image)
        : width(image.width),
          height(image.height),
          pixels(image.pixels.get(), image.pixels.get() + image.pixelCount()) {}
    // Pixels lie row by row: in an image 10 wide, (3, 2) is index 2 * 10 + 3 = 23. Nothing checks
    // the range, so x and y must lie inside the image.
    Colour at(std::int32_t x, std::int32_t y) const { return pixels[y * width + x]; }
};

enum class ControlKind { ScrollArea, Canvas, Label, ImageDisplay, DropDown };

// One record serves every kind of control; fields that belong to another kind keep their defaults.
struct FakeControl {
    ControlKind kind{};
    Rect frame;
    std::int32_t parent = -1;  // the scroll area it lies in
    Rect inner;                // scroll areas: the inner area
    std::string text;          // labels
    int textChanges = 0;       // labels: setLabelText calls
    std::vector<std::string> itemTexts;
    // Runs parallel to itemTexts: an item without an image holds nullopt, so one index fits both
    // lists.
    std::vector<std::optional<ImageCopy>> itemImages;
    // Stays -1 until setSelection is called; appending items selects nothing.
    std::int32_t selected = -1;
    std::vector<ImageCopy> shownImages;  // image displays: every image handed over, in order
};

// The create calls register controls through add, later calls look them up by number through
// control, and tests read the public fields directly. Input comes from events, which a test fills
// before the program waits or polls.
class FakeWindowSystem : public WindowSystem {
  public:
    std::int32_t desktop = 1080;
    // The inner height the window reports after opening, when it differs from the one asked.
    std::optional<std::int32_t> reportedHeight;

    Rect window;
    std::string title;
    int windowsOpened = 0;
    Menu menu;
    std::vector<Shortcut> shortcuts;
    std::map<std::int32_t, FakeControl> controls;
    std::vector<std::int32_t> creationOrder;
    std::vector<Rect> canvasChanges;  // what the drawings on the canvas reported
    std::deque<Event> events;
    int waits = 0;
    int polls = 0;

    // Looks up with find because operator[] would quietly create a control for a wrong number;
    // here the test fails with an exception instead.
    FakeControl& control(std::int32_t number) {
        auto found = controls.find(number);
        if (found == controls.end())
            throw std::out_of_range("no control " + std::to_string(number));
        return found->second;
    }

    std::int32_t desktopHeight() override { return desktop; }
    void openWindow(const Rect& inner, const std::string& text) override {
        window = inner;
        title = text;
        ++windowsOpened;
    }
    std::int32_t windowInnerWidth() override { return window.width; }
    // With 900 asked for and reportedHeight set to 700, this returns 700 while window.height still
    // holds 900.
    std::int32_t windowInnerHeight() override { return reportedHeight.value_or(window.height); }
    void setMenu(const Menu& newMenu) override { menu = newMenu; }
    void setShortcuts(const std::vector<Shortcut>& keys) override { shortcuts = keys; }

    void createScrollArea(std::int32_t number, const Rect& frame, std::int32_t innerWidth,
                          std::int32_t innerHeight) override {
        FakeControl& area = add(number, ControlKind::ScrollArea, frame);
        area.inner = {0, 0, innerWidth, innerHeight};
        // Set after add, so the area does not become its own parent. Controls created from here
        // until endScrollArea record this number as their parent.
        openScrollArea_ = number;
    }
    void endScrollArea() override { openScrollArea_ = -1; }
    void createCanvas(std::int32_t number, const Rect& frame, Surface& surface) override {
        add(number, ControlKind::Canvas, frame);
        // The callback holds a pointer to this object, so the surface must not report changes once
        // the fake is destroyed.
        surface.onChanged = [this](const Rect& changed) { canvasChanges.push_back(changed); };
    }
    void createLabel(std::int32_t number, const Rect& frame, const std::string& text) override {
        add(number, ControlKind::Label, frame).text = text;
    }
    void setLabelText(std::int32_t number, const std::string& text) override {
        FakeControl& label = control(number);
        label.text = text;
        ++label.textChanges;
    }
    void createImageDisplay(std::int32_t number, const Rect& frame, const Surface& image) override {
        // The image given at creation is the first entry, so after two setImage calls the list
        // holds three.
        add(number, ControlKind::ImageDisplay, frame).shownImages.emplace_back(image);
    }
    void setImage(std::int32_t number, const Surface& image) override {
        control(number).shownImages.emplace_back(image);
    }
    void createDropDown(std::int32_t number, const Rect& frame) override {
        add(number, ControlKind::DropDown, frame);
    }
    void appendItem(std::int32_t number, const std::string& text, const Surface* image) override {
        FakeControl& list = control(number);
        list.itemTexts.push_back(text);
        list.itemImages.push_back(image ? std::optional<ImageCopy>(*image) : std::nullopt);
    }
    std::int32_t selection(std::int32_t number) override { return control(number).selected; }
    void setSelection(std::int32_t number, std::int32_t index) override {
        // Stores the index as given: it is not checked against the items, and no event is queued.
        control(number).selected = index;
    }

    Requesters& requesters() override {
        // A test must call setRequesters before anything asks for a requester. The pointer is not
        // owned, so the replacement has to outlive its use here.
        if (requesters_ == nullptr) throw std::logic_error("no requesters installed");
        return *requesters_;
    }
    void setRequesters(Requesters* replacement) override { requesters_ = replacement; }

    Event waitEvent() override {
        ++waits;
        // An empty queue would wait for ever; close the window instead so a test cannot hang.
        if (events.empty()) return {EventKind::CloseRequest};
        return take();
    }
    Event pollEvent() override {
        ++polls;
        // Unlike waitEvent, an empty queue gives a default Event here and no close request.
        return events.empty() ? Event{} : take();
    }

  private:
    FakeControl& add(std::int32_t number, ControlKind kind, const Rect& frame) {
        FakeControl& created = controls[number];
        // Creating a number again starts from a blank record, dropping old items and images, yet
        // the number is appended to creationOrder a second time.
        created = FakeControl{};
        created.kind = kind;
        created.frame = frame;
        created.parent = openScrollArea_;
        creationOrder.push_back(number);
        return created;
    }
    // The queue must not be empty; both callers check that first. The event is copied before
    // pop_front, which destroys the element that front refers to.
    Event take() {
        Event next = events.front();
        events.pop_front();
        return next;
    }

    Requesters* requesters_ = nullptr;
    std::int32_t openScrollArea_ = -1;
};

}  // namespace telvar::testing_support
