// Pictures in the window: "open" of a PNG or JPEG shades it as the painting when the user says
// so, and "show picture" shows the last one over the canvas without its ever entering the
// painting, the canvas's surface or a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/file_commands.h"
#include "app_fixture.h"
#include "formats/ansi_export.h"
#include "formats/picture_shading.h"
#include "formats/project_file.h"
#include "render/canvas_redraw.h"
#include "support/picture_png.h"

namespace telvar {
namespace {

using testing_support::AppFixture;
using testing_support::copyOf;
using testing_support::leftPress;
using testing_support::menuEvent;
using testing_support::readBytes;
using testing_support::sameCells;
using testing_support::shortcutEvent;
using testing_support::TempFolder;
using testing_support::writeBytes;

using Bytes = std::vector<std::uint8_t>;

// A picture width x height in colours that vary over it, opaque.
Picture gradientPicture(std::int32_t width, std::int32_t height) {
    Picture picture{width, height, {}};
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            picture.rgba.push_back(static_cast<std::uint8_t>(x * 255 / std::max(1, width - 1)));
            picture.rgba.push_back(static_cast<std::uint8_t>(y * 255 / std::max(1, height - 1)));
            picture.rgba.push_back(static_cast<std::uint8_t>((x + y) * 7));
            picture.rgba.push_back(255);
        }
    }
    return picture;
}

// Gives the picture it was set up with (or its failure) for any bytes, and keeps the bytes it
// was given.
class StandInReader final : public PictureReader {
  public:
    Result<Picture> read(std::span<const std::uint8_t> bytes) override {
        reads.emplace_back(bytes.begin(), bytes.end());
        return answer;
    }
    Result<Picture> answer = Picture{};
    std::vector<Bytes> reads;
};

bool sameSurfaces(const Surface& a, const Surface& b) {
    return a.width == b.width && a.height == b.height && a.pixels && b.pixels &&
           std::memcmp(a.pixels.get(), b.pixels.get(), a.pixelCount() * sizeof(Colour)) == 0;
}

// What the canvas shows of a grid when nothing is over it.
Surface drawnCanvas(const CellGrid& grid) {
    Surface canvas = makeSurface(kCanvasWidth, kCanvasHeight);
    redrawCanvas(grid, canvas);
    return canvas;
}

class Pictures : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        windows.setPictureReader(&reader);
        reader.answer = picture;
        // A ramp of the user's own: blue, red, yellow, white.
        choose(kColourPickers[0], 1);
        choose(kColourPickers[1], 4);
        choose(kColourPickers[2], 14);
        choose(kColourPickers[3], 15);
    }
    Ramp chosenRamp() const {
        return {state.palette[1], state.palette[4], state.palette[14], state.palette[15]};
    }
    // A PNG of the picture, as a user's would be; the stand-in reader gives the picture.
    std::string pictureFile(const std::string& name = "photo.png") {
        const std::string path = folder / name;
        writeBytes(path,
                   testing_support::encodeRgbaPng(picture.width, picture.height, picture.rgba));
        return path;
    }
    void open(const std::string& path, std::optional<bool> answer) {
        requesters.openAnswers = {path};
        if (answer) requesters.questionAnswers = {*answer};
        send(menuEvent(kMenuOpen));
    }
    void chooseShowPicture() {
        windows.chooseMenuEntry(kMenuShowPicture);
        handlePending();
    }
    const Surface* shownOverlay() { return windows.control(kCanvas).overlay; }

    TempFolder folder;
    StandInReader reader;
    Picture picture = gradientPicture(64, 40);
};

// The question's words; "cancel" (which Enter takes) leaves everything, unread; "shade" replaces
// the painting with the picture shaded on the pickers' ramp with ordered dithering, as a change
// only a save covers, with a new history.
TEST_F(Pictures, OpenOfAPictureAsksAndShadesItOnTheCurrentRamp) {
    send(leftPress(5, 5));
    send(leftPress(5, 5));
    const auto painted = copyOf(*state.grid);
    const std::string path = pictureFile();

    canvasRepaints().clear();
    open(path, false);
    ASSERT_EQ(requesters.questions.size(), 1u);
    const auto& question = requesters.questions[0];
    EXPECT_EQ(question.title, "open file");
    EXPECT_EQ(question.text, path +
                                 " is a picture.\rShade it with the current ramp? The painting "
                                 "will be replaced.");
    EXPECT_EQ(question.acceptText, "shade");
    EXPECT_EQ(question.cancelText, "cancel");
    EXPECT_EQ(question.enter, EnterKey::Cancels);
    EXPECT_TRUE(reader.reads.empty());
    EXPECT_TRUE(sameCells(*state.grid, *painted));
    EXPECT_TRUE(canvasRepaints().empty());
    EXPECT_TRUE(requesters.messages.empty());
    EXPECT_FALSE(state.picture.pixels);

    const std::uint64_t coveredBefore = state.coveredEdits;
    const std::uint64_t editsBefore = state.edits;
    open(path, true);
    ASSERT_EQ(reader.reads.size(), 1u);
    EXPECT_EQ(reader.reads[0], readBytes(path)) << "the reader is given the whole file";
    const PictureShading expected = shadePicture(picture, chosenRamp(), Dithering::Ordered);
    ASSERT_GT(expected.rows, 0);
    EXPECT_TRUE(sameCells(*state.grid, *expected.grid));
    const Ramp startRamp{state.palette[0], state.palette[8], state.palette[7], state.palette[15]};
    EXPECT_FALSE(sameCells(*state.grid, *shadePicture(picture, startRamp, Dithering::Ordered).grid))
        << "the ramp chosen, not the start's";
    EXPECT_TRUE(sameSurfaces(state.canvas, drawnCanvas(*expected.grid)));
    EXPECT_TRUE(requesters.messages.empty());
    EXPECT_GT(state.edits, editsBefore);
    EXPECT_EQ(state.coveredEdits, coveredBefore);
    EXPECT_TRUE(sameSurfaces(state.picture, scaledPicture(picture)));
    EXPECT_EQ(shownOverlay(), nullptr) << "shown only when asked";

    send(shortcutEvent(kShortcutUndo));  // a new history: the strokes before are gone
    EXPECT_TRUE(sameCells(*state.grid, *expected.grid));
}

// A PNG or a JPEG is told by its first bytes, whatever its name; a file of a project's size or
// a project with kept characters is a project even when it starts as a picture does.
TEST_F(Pictures, PicturesAreToldByTheirFirstBytesUnlessTheyAreProjects) {
    const Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13};
    const Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F'};
    Bytes projectLikePng = encodeProject(*state.grid);
    std::copy(png.begin(), png.begin() + 8, projectLikePng.begin());
    const struct {
        const char* name;
        Bytes bytes;
        bool picture;
    } files[] = {
        {"photo.png", png, true},
        {"photo.jpg", jpeg, true},
        {"named-as-a-project.ast", jpeg, true},
        {"png-signature-in-a-project.ast", projectLikePng, false},
    };
    for (const auto& [name, bytes, isPicture] : files) {
        SCOPED_TRACE(name);
        requesters.questions.clear();
        requesters.messages.clear();
        const std::string path = folder / name;
        writeBytes(path, bytes);
        open(path, false);
        if (isPicture) {
            ASSERT_EQ(requesters.questions.size(), 1u);
            EXPECT_EQ(requesters.questions[0].acceptText, "shade");
        } else {
            // Opened as the project it is, without a question (its first cells read oddly).
            EXPECT_TRUE(requesters.questions.empty());
            EXPECT_EQ(state.edits, state.coveredEdits);
        }
    }
    EXPECT_TRUE(reader.reads.empty());
}

// A picture the reader refuses, or a file too large to be one, is said and the painting stays as
// it was, with no picture to show.
TEST_F(Pictures, APictureThatCannotBeReadLeavesThePainting) {
    send(leftPress(5, 5));
    const auto painted = copyOf(*state.grid);
    const std::vector<Colour> paintedCell = canvasCell(0, 0);
    const std::string damaged = pictureFile("damaged.png");
    const std::string huge = folder / "huge.png";
    writeBytes(huge, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
    std::filesystem::resize_file(huge, kLargestPictureFileSize + 1);  // sparse: costs no disk
    reader.answer = Status::failure("the picture is damaged or cut short");
    const struct {
        std::string path;
        std::string reason;
        std::size_t reads;
    } cases[] = {
        {damaged, "the picture is damaged or cut short", 1},
        {huge, "the file is larger than 256 MB, more than a picture may be", 0},
    };
    for (const auto& [path, reason, reads] : cases) {
        SCOPED_TRACE(path);
        reader.reads.clear();
        requesters.messages.clear();
        canvasRepaints().clear();
        open(path, true);
        EXPECT_EQ(reader.reads.size(), reads);
        ASSERT_EQ(requesters.messages.size(), 1u);
        EXPECT_EQ(requesters.messages[0].first, "open");
        EXPECT_EQ(requesters.messages[0].second, "Cannot open " + path + ": " + reason);
        EXPECT_TRUE(sameCells(*state.grid, *painted));
        EXPECT_EQ(canvasCell(0, 0), paintedCell);
        EXPECT_TRUE(canvasRepaints().empty());
        EXPECT_FALSE(state.picture.pixels);
    }
    send(shortcutEvent(kShortcutUndo));  // the history was kept
    EXPECT_EQ(cell(0, 0).level, 0);
}

// A picture taller than the painting is shaded as far as the painting reaches, and the box says
// how many rows of it were left out.
TEST_F(Pictures, RowsLeftOutOfATallPictureAreTold) {
    picture = gradientPicture(1, 26);  // 640 x 16640 scaled: 1040 rows of cells
    reader.answer = picture;
    const std::string path = pictureFile("tall.png");
    open(path, true);
    const PictureShading expected = shadePicture(picture, chosenRamp(), Dithering::Ordered);
    ASSERT_EQ(expected.rowsLeftOut, 40);
    EXPECT_TRUE(sameCells(*state.grid, *expected.grid));
    ASSERT_EQ(requesters.messages.size(), 1u);
    EXPECT_EQ(requesters.messages[0].first, "import");
    EXPECT_EQ(requesters.messages[0].second,
              path +
                  ": the picture is taller than the painting's 1000 rows; its lowest 40 rows "
                  "were left out.");
}

// "show picture" with no picture yet stays off and says what to do; with one it shows the
// picture over the canvas, blended, until it is chosen again. A picture shaded while it is
// shown takes the old one's place; a project or ANSI art opened leaves it shown as it was.
TEST_F(Pictures, ShowPictureShowsTheLastPictureShadedOverTheCanvas) {
    chooseShowPicture();
    EXPECT_FALSE(windows.menuItemChecked(kMenuShowPicture));
    ASSERT_EQ(requesters.messages.size(), 1u);
    EXPECT_EQ(requesters.messages[0].first, "show picture");
    EXPECT_EQ(requesters.messages[0].second,
              "No picture has been opened yet: \"open\" a PNG or JPEG picture and shade it, then "
              "it can be shown over the painting.");
    EXPECT_EQ(shownOverlay(), nullptr);
    EXPECT_FALSE(state.showPicture);

    open(pictureFile(), true);
    requesters.messages.clear();
    chooseShowPicture();
    EXPECT_TRUE(windows.menuItemChecked(kMenuShowPicture));
    EXPECT_TRUE(requesters.messages.empty());
    ASSERT_EQ(shownOverlay(), &state.picture);
    const auto halfway = [](Colour a, Colour b) {
        Colour mixed = 0;
        for (const int shift : {0, 8, 16})
            mixed |= (((a >> shift & 0xFFu) + (b >> shift & 0xFFu)) / 2) << shift;
        return mixed;
    };
    const auto expectBlended = [&](std::int32_t x, std::int32_t y) {
        EXPECT_EQ(windows.shownColour(kCanvas, x, y),
                  halfway(state.canvas.row(y)[x], state.picture.row(y)[x]))
            << x << ", " << y;
    };
    expectBlended(3, 5);
    expectBlended(603, 295);

    // A stroke under it: the canvas shows the new cell blended (inside the brush's outline).
    const Colour before = state.canvas.row(295)[603];
    send(leftPress(603, 295));
    send(testing_support::canvasEvent(ControlEventType::LeftRelease, 603, 295, 0));
    ASSERT_NE(state.canvas.row(295)[603], before);
    expectBlended(603, 295);

    // A new picture while shown replaces it.
    picture = gradientPicture(32, 90);
    reader.answer = picture;
    open(pictureFile("second.png"), true);
    EXPECT_EQ(shownOverlay(), &state.picture);
    EXPECT_TRUE(sameSurfaces(state.picture, scaledPicture(picture)));
    expectBlended(3, 5);

    // A project, then ANSI art: the picture stays shown, as it was.
    const Surface kept = scaledPicture(picture);
    requesters.saveAnswers = {folder / "work.ast", folder / "art.ans"};
    send(menuEvent(kMenuSave));
    send(menuEvent(kMenuExport));
    open(folder / "work.ast", std::nullopt);
    EXPECT_EQ(shownOverlay(), &state.picture);
    open(folder / "art.ans", true);
    EXPECT_EQ(requesters.questions.back().acceptText, "import");
    EXPECT_EQ(shownOverlay(), &state.picture);
    EXPECT_TRUE(sameSurfaces(state.picture, kept));

    chooseShowPicture();
    EXPECT_FALSE(windows.menuItemChecked(kMenuShowPicture));
    EXPECT_EQ(shownOverlay(), nullptr);
    EXPECT_EQ(windows.shownColour(kCanvas, 3, 5), state.canvas.row(5)[3]);
}

// Shown or not, the picture is never part of the painting: the grid, the canvas's surface, the
// project saved and the ANSI exported are the same with it shown as without.
TEST_F(Pictures, TheShownPictureNeverEntersThePaintingOrAFile) {
    open(pictureFile(), true);
    send(leftPress(100, 100));
    const auto grid = copyOf(*state.grid);
    requesters.saveAnswers = {folder / "hidden.ast", folder / "hidden.ans"};
    send(menuEvent(kMenuSave));
    send(menuEvent(kMenuExport));

    chooseShowPicture();
    ASSERT_EQ(shownOverlay(), &state.picture);
    requesters.saveAnswers = {folder / "shown.ast", folder / "shown.ans"};
    send(menuEvent(kMenuSave));
    send(menuEvent(kMenuExport));

    EXPECT_TRUE(sameCells(*state.grid, *grid));
    EXPECT_TRUE(sameSurfaces(state.canvas, drawnCanvas(*grid)));
    EXPECT_EQ(readBytes(folder / "shown.ast"), readBytes(folder / "hidden.ast"));
    EXPECT_EQ(readBytes(folder / "shown.ans"), readBytes(folder / "hidden.ans"));
    EXPECT_EQ(readBytes(folder / "shown.ans"), encodeAnsi(*grid));
}

}  // namespace
}  // namespace telvar
