#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "app/file_commands.h"
#include "app_fixture.h"
#include "base/version.h"
#include "formats/ansi_export.h"
#include "formats/ansi_import.h"
#include "formats/project_file.h"
#include "render/canvas_redraw.h"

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

using ::testing::HasSubstr;

void expectRequest(const FileRequest& request, const char* title, const char* defaultName,
                   const std::vector<std::string>& patterns) {
    EXPECT_EQ(request.title, title);
    EXPECT_EQ(request.defaultName, defaultName);
    EXPECT_EQ(request.filterPatterns, patterns);
    EXPECT_EQ(request.filterPosition, 0);
}

class FileCommands : public AppFixture {
  protected:
    // A few painted cells, the hidden column 80 and row 1000 among them.
    void paintSomeCells() {
        for (int i = 0; i < 3; ++i) send(leftPress(5, 5));
        send(leftPress(639, 15999));
        send(leftPress(700, 16));
        cell(17, 1000) = {9, 1, 2, 3, 4};
    }
    // A cancelled question: grid and canvas as they were, nothing redrawn, nothing told.
    void expectNothingChanged(const CellGrid& before, const std::vector<Colour>& shownCell) {
        EXPECT_TRUE(sameCells(*state.grid, before));
        EXPECT_EQ(canvasCell(0, 0), shownCell);
        EXPECT_TRUE(canvasRepaints().empty());
        EXPECT_TRUE(requesters.messages.empty());
    }
    bool canvasIsBlack() const {
        const Colour* begin = state.canvas.pixels.get();
        return std::all_of(begin, begin + state.canvas.pixelCount(),
                           [](Colour c) { return c == 0; });
    }

    TempFolder folder;
};

TEST_F(FileCommands, CancelledRequestersChangeNothing) {
    paintSomeCells();
    const auto before = copyOf(*state.grid);
    canvasRepaints().clear();
    requesters.openAnswers = {""};
    requesters.saveAnswers = {"", ""};

    for (std::int32_t item : {kMenuOpen, kMenuSave, kMenuExport})
        EXPECT_FALSE(send(menuEvent(item)));

    ASSERT_EQ(requesters.openRequests.size(), 1u);
    // "open" shows projects first and offers ANSI art, which it imports, as a second choice, and
    // pictures, which it shades, as a third.
    expectRequest(requesters.openRequests[0], "open file", "*.ast",
                  {"*.ast", "*.ans", "*.png *.jpg *.jpeg"});
    ASSERT_EQ(requesters.saveRequests.size(), 2u);
    expectRequest(requesters.saveRequests[0], "save file", "*.ast", {"*.ast"});
    expectRequest(requesters.saveRequests[1], "export ANSI file", "*.ans", {"*.ans"});
    EXPECT_TRUE(sameCells(*state.grid, *before));
    EXPECT_TRUE(canvasRepaints().empty());
    EXPECT_TRUE(requesters.messages.empty());
    EXPECT_TRUE(folder.empty());
}

// Save, export, paint over, then open: the grid comes back exactly and the canvas is redrawn.
TEST_F(FileCommands, SaveExportAndOpenRestoreTheWork) {
    paintSomeCells();
    const auto saved = copyOf(*state.grid);
    const std::vector<Colour> paintedCell = canvasCell(0, 0);
    requesters.saveAnswers = {folder / "work.ast", folder / "work.ans"};
    send(menuEvent(kMenuSave));
    send(menuEvent(kMenuExport));
    EXPECT_TRUE(sameCells(*state.grid, *saved));
    EXPECT_EQ(readBytes(folder / "work.ast"), encodeProject(*saved));
    EXPECT_EQ(readBytes(folder / "work.ans"), encodeAnsi(*saved));

    selectMode(kModeDarken);
    send(leftPress(5, 5));
    send(leftPress(100, 100));
    ASSERT_FALSE(sameCells(*state.grid, *saved));

    requesters.openAnswers = {folder / "work.ast"};
    canvasRepaints().clear();
    send(menuEvent(kMenuOpen));
    EXPECT_TRUE(sameCells(*state.grid, *saved));
    EXPECT_EQ(canvasCell(0, 0), paintedCell);
    EXPECT_EQ(canvasCell(12, 6), tilePixels(0));
    EXPECT_EQ(canvasRepaints().back(), (Rect{0, 0, 640, 16000}));
    EXPECT_TRUE(requesters.messages.empty());
}

// Kept characters go out with "save" and "export" and come back with "open", on the canvas too;
// a damaged trailer opens the grid without them, asks nothing, and says so.
TEST_F(FileCommands, KeptCharactersSurviveSaveOpenAndExport) {
    paintSomeCells();
    cell(3, 2) = {2, 1, 4, 4, 4};
    state.grid->kept[CellGrid::keptIndex({3, 2})] = 0xDF;
    state.grid->kept[CellGrid::keptIndex({79, 999})] = 'A';
    const auto saved = copyOf(*state.grid);
    requesters.saveAnswers = {folder / "kept.ast", folder / "kept.ans"};
    send(menuEvent(kMenuSave));
    send(menuEvent(kMenuExport));
    const std::vector<std::uint8_t> file = readBytes(folder / "kept.ast");
    EXPECT_EQ(file, encodeProject(*saved));
    EXPECT_GT(file.size(), kProjectFileSize);
    const std::vector<std::uint8_t> exported = readBytes(folder / "kept.ans");
    ASSERT_EQ(exported.size(), kAnsiFileSize);
    EXPECT_EQ(exported[(2 * 80 + 3) * kAnsiRecordSize + 14], 0xDF);

    redrawCanvas(*saved, state.canvas);
    const std::vector<Colour> halfBlock = canvasCell(3, 2);
    send(leftPress(100, 100));
    state.grid->kept.fill(0);
    requesters.openAnswers = {folder / "kept.ast"};
    send(menuEvent(kMenuOpen));
    EXPECT_TRUE(sameCells(*state.grid, *saved));
    EXPECT_EQ(canvasCell(3, 2), halfBlock);
    EXPECT_TRUE(requesters.messages.empty());
    EXPECT_TRUE(requesters.questions.empty());

    std::vector<std::uint8_t> damaged = file;
    damaged.back() ^= 1;  // the checksum
    writeBytes(folder / "damaged.ast", damaged);
    requesters.openAnswers = {folder / "damaged.ast"};
    send(menuEvent(kMenuOpen));
    auto withoutKept = copyOf(*saved);
    withoutKept->kept.fill(0);
    EXPECT_TRUE(sameCells(*state.grid, *withoutKept));
    EXPECT_TRUE(requesters.questions.empty());
    ASSERT_EQ(requesters.messages.size(), 1u);
    EXPECT_EQ(requesters.messages[0].second,
              std::string(folder / "damaged.ast") +
                  ": its kept characters are damaged and were left out");
}

// A file that cannot be read is reported with its name and the reason; the work stays.
// The requesters answer in UTF-8: such a name reaches the file system as the same letters in
// save, export and open alike, whatever the system's narrow encoding.
TEST_F(FileCommands, NamesBeyondAsciiReachTheFileSystemUnchanged) {
    const std::u8string folderName = folder.path().u8string();
    const std::string base =
        std::string(folderName.begin(), folderName.end()) + "/caf\xC3\xA9-\xE2\x98\x83";
    send(leftPress(5, 5));
    requesters.saveAnswers = {base + ".ast", base + ".ans"};
    send(menuEvent(kMenuSave));
    send(menuEvent(kMenuExport));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.path() / u8"caf\u00e9-\u2603.ast"));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.path() / u8"caf\u00e9-\u2603.ans"));

    send(leftPress(5, 5));
    requesters.openAnswers = {base + ".ast"};
    send(menuEvent(kMenuOpen));
    EXPECT_EQ(cell(0, 0).level, 1);
    EXPECT_TRUE(requesters.messages.empty());
}

TEST_F(FileCommands, OpenOfAnUnreadableFileSaysSoAndKeepsTheWork) {
    paintSomeCells();
    const auto before = copyOf(*state.grid);
    const std::vector<Colour> paintedCell = canvasCell(0, 0);
    std::filesystem::create_directories(folder / "a-folder.ast");
#ifdef _WIN32
    const std::string device = "NUL";
#else
    const std::string device = folder / "pipe.ast";
    ASSERT_EQ(::mkfifo(device.c_str(), 0600), 0);  // no writer: must not block
#endif
    const std::pair<std::string, const char*> unreadable[] = {
        {folder / "missing.ast", "No such file"},
        {folder / "a-folder.ast", "is not a regular file"},
        {device, "is not a regular file"},
    };
    for (const auto& [path, reason] : unreadable) {
        SCOPED_TRACE(path);
        requesters.messages.clear();
        canvasRepaints().clear();
        requesters.openAnswers = {path};

        send(menuEvent(kMenuOpen));

        ASSERT_EQ(requesters.messages.size(), 1u);
        EXPECT_EQ(requesters.messages[0].first, "open");
        EXPECT_THAT(requesters.messages[0].second, HasSubstr("Cannot open " + path + ": "));
        EXPECT_THAT(requesters.messages[0].second, HasSubstr(reason));
        EXPECT_TRUE(sameCells(*state.grid, *before));
        EXPECT_EQ(canvasCell(0, 0), paintedCell);
        EXPECT_TRUE(canvasRepaints().empty());
        EXPECT_TRUE(requesters.questions.empty());
    }
}

// A name's control characters are shown written out in the window's boxes, as the converter
// shows them: a box shows text, it is not told what to do by a name.
TEST_F(FileCommands, NamesInBoxesShowTheirControlCharactersWrittenOut) {
    const std::string dir = folder.path().string();
    requesters.openAnswers = {dir + "/gone\x1b[2J\r.ast"};
    send(menuEvent(kMenuOpen));
    requesters.saveAnswers = {dir + "/no\x07such/work.ast"};
    send(menuEvent(kMenuSave));
    ASSERT_EQ(requesters.messages.size(), 2u);
    // The reason is the system's: no such file here, an invalid name on Windows.
    EXPECT_THAT(requesters.messages[0].second,
                ::testing::StartsWith("Cannot open " + dir + "/gone\\x1b[2J\\x0d.ast: "));
    EXPECT_THAT(requesters.messages[1].second,
                ::testing::StartsWith("Cannot save " + dir + "/no\\x07such/work.ast: "));
    for (const auto& [title, text] : requesters.messages) {
        EXPECT_EQ(text.find_first_of("\x1b\x07"), std::string::npos) << text;
    }
}

// A file of another size is most likely the wrong file: the user is asked before anything
// changes. Cancel keeps grid, canvas and history; "open" loads it by the reader's rules.
TEST_F(FileCommands, OpenOfAFileOfAnotherSizeAsksFirst) {
    const std::string shortFile = folder / "short.ast";
    writeBytes(shortFile,
               {2, 0, 0, 0, 0, 0, 0, 0, 0xAB, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x34, 0x12});
    const std::string emptyFile = folder / "empty.ast";
    writeBytes(emptyFile, {});
    const std::string longFile = folder / "picture.png";
    writeBytes(longFile, std::vector<std::uint8_t>(kProjectFileSize + 378'380, 0x89));
    const std::pair<std::string, const char*> files[] = {
        {shortFile, " has 22 bytes; "},
        {emptyFile, " has 0 bytes; "},
        {longFile, " has more than 1,621,620 bytes; "},
    };
    paintSomeCells();
    send(leftPress(100, 100));
    const auto before = copyOf(*state.grid);
    const std::vector<Colour> paintedCell = canvasCell(0, 0);
    for (const auto& [path, size] : files) {
        SCOPED_TRACE(path);
        requesters.questions.clear();
        canvasRepaints().clear();
        requesters.openAnswers = {path};
        requesters.questionAnswers = {false};
        send(menuEvent(kMenuOpen));

        ASSERT_EQ(requesters.questions.size(), 1u);
        const auto& question = requesters.questions[0];
        EXPECT_EQ(question.title, "open file");
        EXPECT_EQ(question.text, path + size +
                                     "a project file has 1,621,620.\r"
                                     "Open it anyway? The painting will be replaced.");
        EXPECT_EQ(question.acceptText, "open");
        EXPECT_EQ(question.cancelText, "cancel");
        expectNothingChanged(*before, paintedCell);
    }
    // The history was kept: the last stroke can still be undone.
    send(shortcutEvent(kShortcutUndo));
    EXPECT_EQ(cell(12, 6).level, 0);
    send(shortcutEvent(kShortcutRedo));

    requesters.openAnswers = {shortFile};
    requesters.questionAnswers = {true};
    send(menuEvent(kMenuOpen));
    const auto expected = makeCellGrid();
    expected->at({0, 0}) = {2, 0, 0xAB, 0, 0};
    expected->at({1, 0}).level = 0x1234;
    EXPECT_TRUE(sameCells(*state.grid, *expected));
    EXPECT_TRUE(requesters.messages.empty());
    // Redrawn: the medium shade of red over black in cell (0, 0), nothing painted elsewhere.
    EXPECT_EQ(state.canvas.row(0)[0], 0u);
    EXPECT_EQ(state.canvas.row(0)[1], 0xABu);
    EXPECT_EQ(canvasCell(12, 6), std::vector<Colour>(128, 0));

    requesters.openAnswers = {emptyFile};
    requesters.questionAnswers = {true};
    send(menuEvent(kMenuOpen));
    EXPECT_TRUE(sameCells(*state.grid, *makeCellGrid()));
    EXPECT_TRUE(canvasIsBlack());
}

// A successful open starts a new history; a failed or cancelled one, "save" and "export" keep it.
TEST_F(FileCommands, OpenClearsTheHistorySaveAndExportKeepIt) {
    send(leftPress(5, 5));
    send(leftPress(13, 5));
    requesters.saveAnswers = {folder / "work.ast", folder / "work.ans"};
    send(menuEvent(kMenuSave));
    send(menuEvent(kMenuExport));
    requesters.openAnswers = {"", folder / "missing.ast"};
    send(menuEvent(kMenuOpen));
    send(menuEvent(kMenuOpen));
    send(shortcutEvent(kShortcutUndo));
    EXPECT_EQ(cell(1, 0).level, 0);
    EXPECT_EQ(cell(0, 0).level, 1);

    send(leftPress(21, 5));
    requesters.openAnswers = {folder / "work.ast"};
    send(menuEvent(kMenuOpen));
    const auto opened = copyOf(*state.grid);
    canvasRepaints().clear();
    send(shortcutEvent(kShortcutUndo));
    send(shortcutEvent(kShortcutRedo));
    EXPECT_TRUE(sameCells(*state.grid, *opened));
    EXPECT_TRUE(canvasRepaints().empty());
}

// ANSI art is not opened as a project: the user is asked whether to import it. Cancel keeps
// grid, canvas and history; "import" replaces the painting with the art, starts a new history
// and leaves a change only a save covers. Art that fits shows no message.
TEST_F(FileCommands, OpenOfAnsiArtAsksAndImportsIt) {
    paintSomeCells();
    const std::string art = folder / "art.ans";
    requesters.saveAnswers = {art};
    send(menuEvent(kMenuExport));
    const std::vector<std::uint8_t> exported = readBytes(art);
    const std::vector<Colour> paintedCell = canvasCell(0, 0);
    send(leftPress(100, 100));
    selectMode(kModeDarken);
    send(leftPress(5, 5));
    const auto before = copyOf(*state.grid);
    const std::vector<Colour> paintedOver = canvasCell(0, 0);
    ASSERT_NE(paintedOver, paintedCell);

    requesters.openAnswers = {art};
    requesters.questionAnswers = {false};
    canvasRepaints().clear();
    send(menuEvent(kMenuOpen));
    ASSERT_EQ(requesters.questions.size(), 1u);
    const auto& question = requesters.questions[0];
    EXPECT_EQ(question.title, "open file");
    EXPECT_EQ(question.text,
              art + " is ANSI art, not a project.\rImport it? The painting will be replaced.");
    EXPECT_EQ(question.acceptText, "import");
    EXPECT_EQ(question.cancelText, "cancel");
    expectNothingChanged(*before, paintedOver);
    send(shortcutEvent(kShortcutUndo));  // the history was kept
    EXPECT_EQ(cell(0, 0).level, 3);
    send(shortcutEvent(kShortcutRedo));

    requesters.openAnswers = {art};
    requesters.questionAnswers = {true};
    const std::uint64_t editsBefore = state.edits;
    send(menuEvent(kMenuOpen));
    EXPECT_EQ(requesters.questions.size(), 2u);
    EXPECT_TRUE(requesters.messages.empty());
    EXPECT_EQ(encodeAnsi(*state.grid), exported);
    EXPECT_EQ(cell(80, 16).level, 0);  // what the export leaves out starts over
    EXPECT_EQ(cell(17, 1000).level, 0);
    EXPECT_EQ(canvasCell(0, 0), paintedCell);
    EXPECT_EQ(cell(12, 6).level, 0);
    EXPECT_EQ(canvasCell(12, 6), tilePixels(0));
    EXPECT_EQ(canvasRepaints().back(), (Rect{0, 0, 640, 16000}));
    EXPECT_GT(state.edits, editsBefore);
    EXPECT_NE(state.edits, state.coveredEdits);
    const auto imported = copyOf(*state.grid);
    send(shortcutEvent(kShortcutUndo));
    EXPECT_TRUE(sameCells(*state.grid, *imported));

    // A project still opens as one, and covers the changes.
    requesters.saveAnswers = {folder / "work.ast"};
    send(menuEvent(kMenuSave));
    send(leftPress(5, 5));
    requesters.openAnswers = {folder / "work.ast"};
    send(menuEvent(kMenuOpen));
    EXPECT_TRUE(sameCells(*state.grid, *imported));
    EXPECT_EQ(state.edits, state.coveredEdits);
    EXPECT_EQ(requesters.questions.size(), 2u);
    EXPECT_TRUE(requesters.messages.empty());
}

// What the grid cannot hold of the art is told after the import, one line each; art longer than
// a project is read to its end, art longer than the largest read as far as that.
TEST_F(FileCommands, ImportTellsWhatTheGridCouldNotHold) {
    const auto bytesOf = [](const std::string& text) {
        return std::vector<std::uint8_t>(text.begin(), text.end());
    };
    const std::string other = folder / "other.ans";
    const std::vector<std::uint8_t> otherBytes =
        bytesOf("\x1b[1;31mHi\xdb" + std::string(1000, '\n') + "\xb0");
    writeBytes(other, otherBytes);
    // Colour resets past the first read, then one full block.
    std::string resets;
    while (resets.size() <= kProjectFileSize) resets += "\x1b[0m";
    const std::string longArt = folder / "long.ans";
    const std::vector<std::uint8_t> longBytes = bytesOf(resets + "\x1b[44m\xdb");
    writeBytes(longArt, longBytes);

    requesters.openAnswers = {other, longArt};
    requesters.questionAnswers = {true, true};
    send(menuEvent(kMenuOpen));
    auto expected = makeCellGrid();
    std::string lines = importAnsi(otherBytes, other, *expected).warnings;
    lines.pop_back();
    std::replace(lines.begin(), lines.end(), '\n', '\r');
    EXPECT_TRUE(sameCells(*state.grid, *expected));
    ASSERT_EQ(requesters.messages.size(), 1u);
    EXPECT_EQ(requesters.messages[0].first, "import");
    EXPECT_EQ(requesters.messages[0].second, lines);
    EXPECT_THAT(lines, HasSubstr(other + ": 2 cells kept as they are (other characters 2)"));
    EXPECT_THAT(lines, HasSubstr("\r" + other + ": row 1001 was left out"));

    send(menuEvent(kMenuOpen));
    EXPECT_EQ(requesters.messages.size(), 1u);
    importAnsi(longBytes, longArt, *expected);
    const Cell block = expected->at({0, 0});
    EXPECT_NE(block.level, 0);
    EXPECT_TRUE(sameCells(*state.grid, *expected));

    // Larger than any art read: its start is imported, and the box says so first.
    const std::string huge = folder / "huge.ans";
    writeBytes(huge, bytesOf("\x1b[44m\xdb"));
    std::filesystem::resize_file(huge, kLargestAnsiArt + 1);  // zeros, without writing them
    requesters.openAnswers = {huge};
    requesters.questionAnswers = {true};
    send(menuEvent(kMenuOpen));
    ASSERT_EQ(requesters.messages.size(), 2u);
    EXPECT_THAT(
        requesters.messages[1].second,
        ::testing::StartsWith(huge + ": more than 64 MiB; only the first 64 MiB were read\r"));
    EXPECT_EQ(cell(0, 0), block);
}

// Writing into a folder that does not exist fails: the user is told, and nothing is created.
TEST_F(FileCommands, SaveAndExportFailuresAreReported) {
    const std::string nowhere = folder / "no-such-folder";
    requesters.saveAnswers = {nowhere + "/work.ast", nowhere + "/work.ans"};
    send(menuEvent(kMenuSave));
    send(menuEvent(kMenuExport));
    ASSERT_EQ(requesters.messages.size(), 2u);
    EXPECT_EQ(requesters.messages[0].first, "save");
    EXPECT_THAT(requesters.messages[0].second, HasSubstr("Cannot save " + nowhere + "/work.ast: "));
    EXPECT_EQ(requesters.messages[1].first, "export");
    EXPECT_THAT(requesters.messages[1].second,
                HasSubstr("Cannot export " + nowhere + "/work.ans: "));
    EXPECT_TRUE(folder.empty());
}

// A file of the other kind is replaced only when the user says so: "cancel" writes nothing and
// leaves the painting, its history and the file as they were. A new name, an empty file and a
// file of the same kind are replaced without a question.
TEST_F(FileCommands, OneKindOfFileReplacesTheOtherOnlyWhenAsked) {
    const std::vector<std::uint8_t> project(kProjectFileSize, 7);
    auto keptGrid = makeCellGrid();
    keptGrid->kept[CellGrid::keptIndex({1, 1})] = 0xDF;
    const std::vector<std::uint8_t> keptProject = encodeProject(*keptGrid);
    // A grid's size and more, but what follows is no trailer of kept characters.
    std::vector<std::uint8_t> longer(kProjectFileSize + 40, 7);
    const std::vector<std::uint8_t> art = {0x1B, '[', '0', 'm', 0xB1};
    struct Case {
        const char* what;
        std::int32_t command;
        std::vector<std::uint8_t> old;  // empty with exists false: a new name
        bool exists;
        const char* question;  // the question's second line, or nullptr for none
    };
    const Case cases[] = {
        {"export over a project", kMenuExport, project, true, "Replace it with the ANSI export?"},
        {"export over a project with kept characters", kMenuExport, keptProject, true,
         "Replace it with the ANSI export?"},
        {"save over a longer file", kMenuSave, longer, true, "Replace it with the project?"},
        {"save over ANSI art", kMenuSave, art, true, "Replace it with the project?"},
        {"save over a picture",
         kMenuSave,
         {0x89, 'P', 'N', 'G'},
         true,
         "Replace it with the project?"},
        {"export over ANSI art", kMenuExport, art, true, nullptr},
        {"save over a project", kMenuSave, project, true, nullptr},
        {"save over a project with kept characters", kMenuSave, keptProject, true, nullptr},
        {"export over an empty file", kMenuExport, {}, true, nullptr},
        {"save over an empty file", kMenuSave, {}, true, nullptr},
        {"export to a new name", kMenuExport, {}, false, nullptr},
    };
    paintSomeCells();
    const auto painted = copyOf(*state.grid);
    for (const Case& c : cases) {
        for (const bool replace : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (replace ? ", replace" : ", cancel"));
            const std::string target = folder / "target";
            std::filesystem::remove(target);
            if (c.exists) writeBytes(target, c.old);
            requesters.questions.clear();
            requesters.saveAnswers = {target};
            if (c.question) requesters.questionAnswers = {replace};
            const std::int64_t coveredBefore = state.coveredEdits;
            send(menuEvent(c.command));

            const auto expectedNew =
                c.command == kMenuSave ? encodeProject(*painted) : encodeAnsi(*painted);
            if (c.question == nullptr) {
                EXPECT_TRUE(requesters.questions.empty());
                EXPECT_EQ(readBytes(target), expectedNew);
                continue;
            }
            ASSERT_EQ(requesters.questions.size(), 1u);
            const auto& question = requesters.questions[0];
            EXPECT_EQ(question.title, c.command == kMenuSave ? "save" : "export");
            EXPECT_EQ(question.text, target +
                                         (c.command == kMenuSave ? " is not a telvar project.\r"
                                                                 : " holds a telvar project.\r") +
                                         c.question);
            EXPECT_EQ(question.acceptText, "replace");
            EXPECT_EQ(question.cancelText, "cancel");
            EXPECT_EQ(readBytes(target), replace ? expectedNew : c.old);
            EXPECT_TRUE(sameCells(*state.grid, *painted));
            if (c.command == kMenuSave) {
                // Only a save that wrote counts as covering the painting.
                EXPECT_EQ(state.coveredEdits == state.edits, replace);
            }
            if (!replace) {
                EXPECT_EQ(state.coveredEdits, coveredBefore);
            }
            state.coveredEdits = 0;
        }
    }
    EXPECT_TRUE(requesters.messages.empty());
}

// A name that turns out to be a folder cannot be replaced: the user is told, the folder keeps
// what it holds and no temporary file is left behind.
TEST_F(FileCommands, SaveOntoAFolderLeavesItAsItWas) {
    const std::string target = folder / "work.ast";
    std::filesystem::create_directories(target);
    writeBytes(target + "/old.ast", {1, 2, 3});
    requesters.saveAnswers = {target};
    send(menuEvent(kMenuSave));
    ASSERT_EQ(requesters.messages.size(), 1u);
    EXPECT_THAT(requesters.messages[0].second, HasSubstr("Cannot save " + target + ": "));
    EXPECT_EQ(readBytes(target + "/old.ast"), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / ""),
                            std::filesystem::directory_iterator()),
              1);
}

// A failure before the new file takes the name keeps the old file; a failed flush of the
// folder after it leaves the new one, which may not survive a power cut. Each says so.
TEST(FileCommandsMessages, SayWhatAFailedWriteLeft) {
    EXPECT_EQ(writeFailureMessage("save", "/art/work.ast",
                                  WriteResult::notWritten("No space left on device")),
              "Cannot save /art/work.ast: No space left on device");
    EXPECT_EQ(writeFailureMessage(
                  "export", "/art/work.ans",
                  WriteResult::folderNotFlushed("/art could not be flushed: Input/output error")),
              "/art/work.ans was written, but /art could not be flushed: Input/output error; the "
              "new content may not survive a power cut");
}

TEST(FileCommandsAbout, ShowsTitleVersionAndWhatTheToolDoes) {
    // The title keeps the build's own version text; the release's version is the line after it.
    const std::string release = std::string("telvar ") + kTelvarVersion + "\r";
    const std::pair<BuildConstants, std::string> builds[] = {
        {windowsBuild(),
         "TELVAR: ANSI shader tool (Vintra 2014 Edition) v0.140708\r" + release +
             "Shading tool for text-mode art: four block shades, 16 colours, ANSI export.\r"
             "Ctrl+Z undo, Ctrl+Y redo."},
        {macBuild(),
         "TELVAR: Glimmerwork: ANSI shader tool  v0.140410 Beta   \r" + release +
             "Shading tool for text-mode art: four block shades, 16 colours, ANSI export.\r"
             "Ctrl+Z undo, Ctrl+Y redo."},
    };
    for (const auto& [constants, text] : builds) {
        NullWindowSystem windows;
        testing_support::ScriptedRequesters requesters;
        windows.setRequesters(&requesters);
        AppState state(constants);
        startUp(state, windows);
        EXPECT_FALSE(handleEvent(state, windows, menuEvent(kMenuAbout)));
        ASSERT_EQ(requesters.messages.size(), 1u);
        EXPECT_EQ(requesters.messages[0].first, "about");
        EXPECT_EQ(requesters.messages[0].second, text);
    }
}

}  // namespace
}  // namespace telvar
