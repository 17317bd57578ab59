// The null backend keeps every rule of the window contract.
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/null/null_window_system.h"
#include "window_system_contract.h"

namespace telvar {
namespace {

// Runs the shared window contract against the null backend, then checks that backend's picture
// reader. The driver plays the user: presses, wheel turns and keys go into one NullWindowSystem,
// and the queries read back what that system holds of controls, menus and shown pixels. The
// contract's tests reach the same object through system(), so what the program sets and what the
// driver observes are one state.
class NullDriver final : public BackendDriver {
  public:
    WindowSystem& system() override { return system_; }
    // takeEvents() hands over the action that chooses its marker entry and only then loops on
    // waitEvent(), so the action has to run from within that wait.
    void whenIdle(std::function<void()> action) override { system_.whenWaiting(std::move(action)); }

    Rect frameOf(std::int32_t number) override { return system_.control(number).frame; }
    bool windowShown() override { return system_.window().timesOpened > 0; }
    std::vector<std::string> menuTitles() override {
        std::vector<std::string> titles;
        for (const Menu& menu : system_.window().menus) titles.push_back(menu.title);
        return titles;
    }
    // Gives one string for each entry, an empty one for separators and plain items, so that
    // positions match those of menuEntries().
    std::vector<std::string> menuMarks(std::size_t menu) override {
        std::vector<std::string> marks;
        for (const MenuEntry& entry : system_.window().menus.at(menu).entries) {
            if (entry.number == -1) {
                marks.emplace_back();
            } else if (entry.radioGroup != 0) {
                // Tested before checkable, so an entry in a radio group gets round marks whatever
                // its checkable flag says.
                marks.emplace_back(entry.checked ? "(o)" : "( )");
            } else if (entry.checkable) {
                marks.emplace_back(entry.checked ? "[x]" : "[ ]");
            } else {
                marks.emplace_back();
            }
        }
        return marks;
    }
    std::vector<std::string> menuEntries(std::size_t menu) override {
        std::vector<std::string> texts;
        for (const MenuEntry& entry : system_.window().menus.at(menu).entries)
            texts.push_back(entry.number == -1 ? "-" : entry.text);
        return texts;
    }
    std::string labelText(std::int32_t number) override { return system_.control(number).text; }
    std::string accessibleName(std::int32_t number) override {
        return system_.control(number).accessibleName;
    }
    std::string itemName(std::int32_t list, std::int32_t index) override {
        return system_.control(list).itemNames.at(static_cast<std::size_t>(index));
    }
    std::optional<Colour> shownColour(std::int32_t number, std::int32_t x,
                                      std::int32_t y) override {
        return system_.shownColour(number, x, y);
    }
    std::int32_t scrollPosition(std::int32_t area) override {
        return system_.control(area).scrollY;
    }
    std::int32_t pageHeight(std::int32_t area) override {
        return system_.scrollAreaView(area).height;
    }
    Rect visiblePart(std::int32_t area) override { return system_.scrollAreaView(area); }
    std::int32_t horizontalScrollMaximum(std::int32_t area) override {
        const NullControl& shown = system_.control(area);
        // The zoom is applied here, so innerWidth has to be the width at zoom 1. With a view 650
        // pixels wide, contents of 640 give 0 at zoom 1 (-10, clamped) and 1280 - 650 = 630 at
        // zoom 2.
        return std::max(0, shown.innerWidth * shown.zoom - system_.scrollAreaView(area).width);
    }
    std::optional<Colour> shownColourInView(std::int32_t canvas, std::int32_t x,
                                            std::int32_t y) override {
        return system_.shownColourInView(canvas, x, y);
    }
    // The null display's pixels are the window's.
    double displayScale() override { return 1; }
    // Goes row by row, left to right, since the contract looks up pixel (x, y) at y * width + x. A
    // place without a colour still takes up an empty optional, which keeps those indices right.
    std::vector<std::optional<Colour>> displayPixels(std::int32_t canvas,
                                                     const Rect& area) override {
        std::vector<std::optional<Colour>> shown;
        for (std::int32_t y = area.y; y < area.y + area.height; ++y) {
            for (std::int32_t x = area.x; x < area.x + area.width; ++x)
                shown.push_back(system_.shownColourInView(canvas, x, y));
        }
        return shown;
    }

    void pointerToDisplayPixel(std::int32_t canvas, std::int32_t x, std::int32_t y) override {
        system_.pointerToView(canvas, x, y);
    }
    void pointerTo(std::int32_t canvas, std::int32_t x, std::int32_t y) override {
        system_.pointerTo(canvas, x, y);
    }
    void pointerToView(std::int32_t canvas, std::int32_t x, std::int32_t y) override {
        system_.pointerToView(canvas, x, y);
    }
    void pointerOnto(std::int32_t control) override { system_.pointerOnto(control); }
    void press(MouseButton button) override { system_.press(button); }
    void pressWith(MouseButton button, bool shift, bool control) override {
        system_.press(button, shift, control);
    }
    void release(MouseButton button) override { system_.release(button); }
    void doubleClick(MouseButton button) override {
        // Two whole clicks, because the contract wants the second one to arrive as an ordinary
        // press and release.
        for (int click = 0; click < 2; ++click) {
            system_.press(button);
            system_.release(button);
        }
    }
    void turnWheel(std::int32_t delta) override { system_.turnWheel(delta); }
    void turnWheelWithCtrl(std::int32_t delta) override { system_.turnWheel(delta, true); }
    void tick() override { system_.autoScrollTick(); }
    void typeChord(const KeyChord& chord) override { system_.typeChord(chord); }
    void typeKey(ScrollKey key) override { system_.typeKey(key); }
    void giveFocus(std::int32_t number) override { system_.giveFocus(number); }
    void openList(std::int32_t number) override { system_.openList(number); }
    void chooseMenuEntry(std::size_t menu, std::size_t position) override {
        // Turns a position, separators counted, into the entry's number: in the file menu position
        // 5 is "quit", whose number is 2.
        system_.chooseMenuEntry(system_.window().menus.at(menu).entries.at(position).number);
    }
    void useCloseBox() override { system_.useCloseBox(); }
    void resizeWindow(std::int32_t width, std::int32_t height) override {
        system_.resizeWindow(width, height);
    }

  private:
    // The contract's SetUp() asserts a desktop height of 1080, so this value cannot change alone.
    NullWindowSystem system_{1080};
};

// SetUp() calls the maker, so each test starts with a fresh driver and window system. The name
// ends up in the test's name, where only letters, digits and underscores are allowed.
INSTANTIATE_TEST_SUITE_P(Null, WindowSystemContract,
                         ::testing::Values(ContractBackend{
                             "null", [] { return std::make_unique<NullDriver>(); }}),
                         [](const auto& info) { return info.param.name; });

// The null backend reads no pictures itself: it refuses them with a reason until a test sets a
// reader, which it then gives, until nullptr restores the refusal.
TEST(NullPictureReader, RefusesUntilAReaderIsSetAndGivesTheOneSet) {
    // Returns the number of bytes as the width, so the result shows that this reader ran and got
    // the whole input: four bytes give a width of 4.
    class FixedReader final : public PictureReader {
      public:
        Result<Picture> read(std::span<const std::uint8_t> bytes) override {
            return Picture{static_cast<std::int32_t>(bytes.size()), 1, {}};
        }
    } fixed;
    // Declared after the reader it will point to, so it is destroyed first and the pointer stays
    // valid for its whole life.
    NullWindowSystem system;
    const std::vector<std::uint8_t> bytes = {0x89, 'P', 'N', 'G'};
    const Result<Picture> refused = system.pictureReader().read(bytes);
    ASSERT_FALSE(refused.ok());
    EXPECT_FALSE(refused.message().empty());
    system.setPictureReader(&fixed);
    EXPECT_EQ(&system.pictureReader(), &fixed);
    const Result<Picture> read = system.pictureReader().read(bytes);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value().width, 4);
    system.setPictureReader(nullptr);
    EXPECT_FALSE(system.pictureReader().read(bytes).ok());
}

}  // namespace
}  // namespace telvar
