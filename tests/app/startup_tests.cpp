/*
 * Runs startUp against a NullWindowSystem, which records the controls, menus and images it is
 * given, and compares that record with what each build should show. The parameterised test takes
 * its expected frames from a table and starts the program itself, once for each build. The tests
 * on AppFixture find state and windows already started and read menus, canvas, ramp and preview
 * from them. The last test makes the desktop lower than the window asked for, to tell the reported
 * height from the wanted one.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/build_constants.h"
#include "app_fixture.h"

namespace telvar {
namespace {

using testing_support::AppFixture;
using testing_support::copyOf;
using testing_support::sameCells;

// One build and the frames it must produce, each as x, y, width, height. What the builds share,
// such as the canvas size and the pickers' x, is written in the test instead.
struct LayoutCase {
    const char* name;
    // A function rather than ready constants, so each test run builds its own set when it makes
    // its AppState.
    BuildConstants (*build)();
    Rect window;
    const char* title;
    Rect scrollArea;
    Rect statusLabel;
    Rect previewDisplay;
    std::int32_t pickerY;
    std::int32_t pickerHeight;
    Rect modeSelector;
    std::int32_t swatchHeight;
};

// The lower row follows from the window's height. On Windows it starts at 952 - 64 = 888
// throughout; on the Mac the label, preview and pickers start at 1080 - 24 = 1056, but the mode
// selector at 1080 - 32 = 1048, level with the scroll area's lower edge.
const LayoutCase kLayouts[] = {
    {"Windows",
     windowsBuild,
     {0, 0, 660, 952},
     "TELVAR: ANSI shader tool (Vintra 2014 Edition) v0.140708",
     {0, 0, 661, 888},
     {0, 888, 32, 32},
     {64, 888, 96, 16},
     888,
     24,
     {448, 888, 209, 24},
     12},
    {"Mac",
     macBuild,
     {0, 0, 656, 1080},
     "TELVAR: Glimmerwork: ANSI shader tool  v0.140410 Beta   ",
     {0, 0, 656, 1048},
     {0, 1056, 656, 32},
     {64, 1056, 96, 16},
     1056,
     16,
     {448, 1048, 209, 32},
     8},
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const LayoutCase& layout, std::ostream* out) { *out << layout.name; }

class StartUpLayout : public ::testing::TestWithParam<LayoutCase> {};

// On a 1080-pixel desktop, every control of each build lands where that build puts it.
TEST_P(StartUpLayout, OpensTheWindowWithEveryControlInPlace) {
    const LayoutCase& expected = GetParam();
    AppState state(expected.build());
    NullWindowSystem windows;
    startUp(state, windows);

    EXPECT_EQ(windows.window().timesOpened, 1);
    EXPECT_EQ(windows.window().frame, expected.window);
    EXPECT_EQ(windows.window().title, expected.title);
    // The order matters as well as the set: the canvas names the scroll area as its parent, so the
    // scroll area has to come first.
    EXPECT_EQ(windows.creationOrder(),
              (std::vector<std::int32_t>{kScrollArea, kCanvas, kStatusLabel, kPreviewDisplay,
                                         kColourPickers[0], kColourPickers[1], kColourPickers[2],
                                         kColourPickers[3], kModeSelector}));

    const NullControl& area = windows.control(kScrollArea);
    EXPECT_EQ(area.kind, NullControlKind::ScrollArea);
    EXPECT_EQ(area.frame, expected.scrollArea);
    // The inner size is the full canvas, 80 columns of 8 pixels by 1000 rows of 16, so the whole
    // grid can be scrolled to.
    EXPECT_EQ(area.innerWidth, 640);
    EXPECT_EQ(area.innerHeight, 16000);
    const NullControl& canvas = windows.control(kCanvas);
    EXPECT_EQ(canvas.kind, NullControlKind::Canvas);
    EXPECT_EQ(canvas.parent, kScrollArea);
    EXPECT_EQ(canvas.frame, (Rect{0, 0, 640, 16000}));

    const NullControl& label = windows.control(kStatusLabel);
    EXPECT_EQ(label.kind, NullControlKind::Label);
    // A parent of -1 means the control lies directly in the window.
    EXPECT_EQ(label.parent, -1);
    EXPECT_EQ(label.frame, expected.statusLabel);
    EXPECT_EQ(label.text, "init");
    EXPECT_EQ(windows.control(kPreviewDisplay).frame, expected.previewDisplay);

    const Palette palette = buildPalette();
    // Palette entries selected at start: black, dark grey, light grey and white by the names
    // below. They match the default ramp expected of the tile cache further down.
    const std::int32_t initial[] = {0, 8, 7, 15};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const NullControl& picker = windows.control(kColourPickers[i]);
        EXPECT_EQ(picker.kind, NullControlKind::DropDown);
        // The pickers stand side by side at x = 192, 256, 320 and 384, so the fourth ends at 448,
        // where the mode selector begins.
        EXPECT_EQ(picker.frame, (Rect{192 + 64 * i, expected.pickerY, 64, expected.pickerHeight}));
        EXPECT_EQ(picker.selected, initial[i]);
        // Must end the test on failure, as the loop below indexes sixteen entries.
        ASSERT_EQ(picker.itemImages.size(), 16u);
        for (std::size_t entry = 0; entry < 16; ++entry) {
            // The entries show a swatch and no text, so the colour's word is looked for in
            // itemNames.
            EXPECT_EQ(picker.itemTexts[entry], "");
            ASSERT_TRUE(picker.itemImages[entry].has_value());
            const ImageCopy& swatch = *picker.itemImages[entry];
            EXPECT_EQ(swatch.width, 32);
            EXPECT_EQ(swatch.height, expected.swatchHeight);
            // A mid grey border of one pixel round the colour, so that white shows on white.
            for (std::int32_t y = 0; y < swatch.height; ++y) {
                for (std::int32_t x = 0; x < swatch.width; ++x) {
                    const bool border =
                        x == 0 || y == 0 || x == swatch.width - 1 || y == swatch.height - 1;
                    // An ASSERT, so that a wrong swatch reports one pixel and not all of them, 32
                    // x 12 = 384 on Windows.
                    ASSERT_EQ(swatch.at(x, y), border ? 0x808080u : palette[entry])
                        << "swatch " << entry << " at " << x << ", " << y;
                }
            }
        }
        EXPECT_EQ(picker.accessibleName, "colour " + std::to_string(i + 1));
        EXPECT_EQ(picker.itemNames,
                  (std::vector<std::string>{"black", "blue", "green", "cyan", "red", "magenta",
                                            "brown", "light grey", "dark grey", "light blue",
                                            "light green", "light cyan", "light red",
                                            "light magenta", "yellow", "white"}));
    }
    for (const auto& [number, name] :
         std::vector<std::pair<std::int32_t, std::string>>{{kScrollArea, "canvas"},
                                                           {kCanvas, "canvas"},
                                                           {kStatusLabel, "status"},
                                                           {kPreviewDisplay, "preview"},
                                                           {kModeSelector, "mode"}}) {
        EXPECT_EQ(windows.control(number).accessibleName, name) << number;
    }

    const NullControl& mode = windows.control(kModeSelector);
    EXPECT_EQ(mode.frame, expected.modeSelector);
    EXPECT_EQ(mode.itemTexts, (std::vector<std::string>{"lighten", "darken"}));
    EXPECT_EQ(mode.itemNames, (std::vector<std::string>{"lighten", "darken"}));
    EXPECT_EQ(mode.selected, 0);
}

// The layout's name ends the test's name, so it must be unique and hold only characters GoogleTest
// accepts there: letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Builds, StartUpLayout, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

using StartUp = AppFixture;

// An entry's number identifies it and does not give its place: export, 3, stands above quit, 2.
// The entries with -1 and no text are separators.
TEST_F(StartUp, BuildsTheFileMenuInOrder) {
    ASSERT_EQ(windows.window().menus.size(), 3u);
    const Menu& menu = windows.window().menus[0];
    ASSERT_EQ(menu.title, "file");
    std::vector<std::pair<std::int32_t, std::string>> entries;
    for (const MenuEntry& entry : menu.entries) entries.emplace_back(entry.number, entry.text);
    EXPECT_EQ(entries, (std::vector<std::pair<std::int32_t, std::string>>{{0, "open"},
                                                                          {1, "save"},
                                                                          {-1, ""},
                                                                          {3, "export"},
                                                                          {-1, ""},
                                                                          {2, "quit"},
                                                                          {-1, ""},
                                                                          {4, "about"}}));
}

// "brush" follows "file", "help" comes last. The brush menu's groups are apart, with a brush of
// 1, even levels and boxes from top to bottom checked at start, and nothing else ("show
// picture" is off).
TEST_F(StartUp, BuildsTheBrushAndHelpMenusAfterTheFileMenu) {
    ASSERT_EQ(windows.window().menus.size(), 3u);
    const Menu& brush = windows.window().menus[1];
    EXPECT_EQ(brush.title, "brush");
    std::vector<std::string> texts;
    std::vector<std::string> checked;
    for (const MenuEntry& entry : brush.entries) {
        texts.push_back(entry.text);
        // Separators carry -1 and have no check mark to ask about.
        if (entry.number >= 0 && windows.menuItemChecked(entry.number)) {
            checked.push_back(entry.text);
        }
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"paint over kept characters", "", "1", "2", "3", "5",
                                               "7", "9", "", "each cell once per stroke", "",
                                               "gradient: even levels", "gradient: even lightness",
                                               "", "box: top to bottom", "box: left to right",
                                               "box: along the drag", "", "show picture"}));
    EXPECT_EQ(checked,
              (std::vector<std::string>{"1", "gradient: even levels", "box: top to bottom"}));
    // The state has to agree with the marks just read, or the menu would show one setting while
    // the brush used another.
    EXPECT_FALSE(state.paintOverKept);
    EXPECT_EQ(state.brushSize, 1);
    EXPECT_TRUE(brush.entries.back().checkable);
    EXPECT_EQ(brush.entries.back().number, kMenuShowPicture);
    EXPECT_FALSE(state.showPicture);

    const Menu& help = windows.window().menus[2];
    EXPECT_EQ(help.title, "help");
    ASSERT_EQ(help.entries.size(), 1u);
    EXPECT_EQ(help.entries[0].text, "keys and mouse");
}

// The canvas starts black without a redraw, and the preview and tiles show the default ramp.
TEST_F(StartUp, ShowsABlackCanvasAndTheDefaultRamp) {
    EXPECT_EQ(state.canvas.width, 640);
    EXPECT_EQ(state.canvas.height, 16000);
    // One result for all 640 x 16000 = 10,240,000 pixels, instead of a check for each.
    const Colour* begin = state.canvas.pixels.get();
    EXPECT_TRUE(
        std::all_of(begin, begin + state.canvas.pixelCount(), [](Colour c) { return c == 0; }));
    EXPECT_TRUE(canvasRepaints().empty());
    EXPECT_TRUE(sameCells(*state.grid, *makeCellGrid()));

    EXPECT_EQ(state.tileCache.ramp, (Ramp{0x000000, 0x575757, 0xABABAB, 0xFFFFFF}));
    const auto& shown = windows.control(kPreviewDisplay).shownImages;
    ASSERT_GE(shown.size(), 2u);  // shown when created, and again after the first rebuild
    const ImageCopy& strip = shown.back();
    ASSERT_EQ(strip.width, 96);
    ASSERT_EQ(strip.height, 16);
    // The strip holds twelve tiles of 8 pixels, levels 0 to 11, so x / 8 is the level: x = 10
    // falls in tile 1, while 90 and 91 are pixels 2 and 3 of tile 11, whose shade shows both of
    // its colours.
    EXPECT_EQ(strip.at(0, 0), 0x000000u);
    EXPECT_EQ(strip.at(10, 0), 0x575757u);  // level 1: light shade of dark grey over black
    EXPECT_EQ(strip.at(32, 5), 0x575757u);  // level 4: solid dark grey
    EXPECT_EQ(strip.at(64, 5), 0xABABABu);  // level 8: solid light grey
    EXPECT_EQ(strip.at(90, 0), 0xABABABu);  // level 11: dark shade of white over light grey
    EXPECT_EQ(strip.at(91, 0), 0xFFFFFFu);
}

// The lower row hangs from the height the window reports, not from the height asked for.
TEST(StartUpHeight, PlacesTheLowerRowFromTheReportedHeight) {
    AppState state(windowsBuild());
    NullWindowSystem windows(1080, 900);  // a desktop that lets no window be taller than 900
    startUp(state, windows);
    EXPECT_EQ(windows.window().asked.height, 952);
    EXPECT_EQ(windows.windowInnerHeight(), 900);
    // 64 pixels stay below the scroll area, so it is 900 - 64 = 836 high. Reckoned from the 952
    // asked for, the row would start at 888 and the 32-pixel label would end at 920, outside the
    // window.
    EXPECT_EQ(windows.control(kScrollArea).frame, (Rect{0, 0, 661, 836}));
    EXPECT_EQ(windows.control(kStatusLabel).frame.y, 836);
    EXPECT_EQ(windows.control(kModeSelector).frame.y, 836);
}

}  // namespace
}  // namespace telvar
