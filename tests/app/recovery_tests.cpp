#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <thread>

#include "app/file_commands.h"
#include "app/recovery.h"
#include "app_fixture.h"
#include "base/utf.h"
#include "formats/project_file.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace telvar {
namespace {

using testing_support::leftMove;
using testing_support::leftPress;
using testing_support::menuEvent;
using testing_support::sameCells;
using testing_support::shortcutEvent;
using testing_support::TempFolder;

Event release(std::int32_t x, std::int32_t y) {
    return testing_support::canvasEvent(ControlEventType::Move, x, y, 0);
}

// Waits, within a generous limit, until the condition holds; false when it never did.
template <typename Condition>
bool eventually(Condition condition) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The program with its recovery file in a fresh folder, handling events as its loop does.
class Recovery : public testing_support::AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        Result<std::unique_ptr<RecoveryKeeper>> started = startRecovery(folder.path());
        ASSERT_TRUE(started.ok()) << started.message();
        state.recovery = std::move(started).value();
    }
    bool keep(const Event& event) { return runLoopPass(state, windows, event); }
    void stroke(std::int32_t row) {
        keep(leftPress(0, row * kCellHeight));
        keep(leftMove(kCellWidth * 5, row * kCellHeight));
        keep(release(kCellWidth * 5, row * kCellHeight));
    }
    RecoveryKeeper& keeper() { return *state.recovery; }
    // The grid the recovery file holds, after every copy handed to the worker is written.
    std::unique_ptr<CellGrid> recovered() {
        keeper().waitUntilWritten();
        Result<ProjectRead> read = readProject(Input::file(keeper().file()));
        EXPECT_TRUE(read.ok() && read.value().complete()) << read.message();
        if (!read.ok() || !read.value().grid) return makeCellGrid();
        return std::move(read.value().grid);
    }

    TempFolder folder;
};

TEST_F(Recovery, EachChangeIsWrittenAndTheFileOpensAsAProject) {
    EXPECT_EQ(keeper().file(), folder.path() / "recovery.ast");
    stroke(0);
    EXPECT_EQ(cell(5, 0).level, 1);
    EXPECT_TRUE(sameCells(*recovered(), *state.grid));
    keep(shortcutEvent(kShortcutUndo));
    EXPECT_TRUE(sameCells(*recovered(), *makeCellGrid()));
    keep(shortcutEvent(kShortcutRedo));
    EXPECT_TRUE(sameCells(*recovered(), *state.grid));

    // Another program's "open" reads it like any project file, without a question.
    NullWindowSystem otherWindows;
    testing_support::ScriptedRequesters otherRequesters;
    otherWindows.setRequesters(&otherRequesters);
    AppState other(windowsBuild());
    startUp(other, otherWindows);
    openProjectFile(other, otherWindows, keeper().file());
    EXPECT_TRUE(sameCells(*other.grid, *state.grid));
    EXPECT_TRUE(otherRequesters.messages.empty());
}

// Imported art's kept characters are in the recovery file as in a saved project, and a stroke
// that paints over one, and its undo, reach the file too.
TEST_F(Recovery, KeptCharactersAreKeptLikeASavedProject) {
    const std::filesystem::path art = folder.path() / "art.ans";
    testing_support::writeBytes(art, {0x1B, '[', '3', '3', 'm', 0xDF, 0xC9, 'x', 0xDC});
    requesters.questionAnswers = {true};
    openProjectFile(state, windows, art);
    keep(Event{});  // the loop's pass after the command
    ASSERT_EQ(keptCellCount(*state.grid), 4);
    EXPECT_TRUE(sameCells(*recovered(), *state.grid));

    windows.chooseMenuEntry(kMenuPaintOverKept);
    while (windows.hasPendingEvents()) keep(windows.waitEvent());
    stroke(0);
    EXPECT_EQ(keptCellCount(*state.grid), 0);
    EXPECT_TRUE(sameCells(*recovered(), *state.grid));
    keep(shortcutEvent(kShortcutUndo));
    EXPECT_EQ(keptCellCount(*state.grid), 4);
    EXPECT_TRUE(sameCells(*recovered(), *state.grid));
}

TEST_F(Recovery, NothingIsWrittenWithoutAChange) {
    windows.setSelection(kModeSelector, kModeDarken);  // the program's own change: no event
    keep({EventKind::Control, kModeSelector, ControlEventType::Changed});
    keep({EventKind::Control, kColourPickers[0], ControlEventType::Changed});
    keep(shortcutEvent(kShortcutUndo));  // nothing to undo
    keep(shortcutEvent(kShortcutRedo));  // nothing to redo
    keep(leftPress(-5, -5));             // outside the grid
    keep(release(-5, -5));
    keep(menuEvent(kMenuAbout));
    finishRecovery(state, windows);
    EXPECT_EQ(keeper().writes(), 0);
    EXPECT_FALSE(std::filesystem::exists(keeper().file()));
}

TEST_F(Recovery, ASaveOrAnOpenCoversTheChanges) {
    stroke(0);
    keeper().waitUntilWritten();
    EXPECT_EQ(keeper().writes(), 1);
    requesters.saveAnswers = {folder / "work.ast"};
    keep(menuEvent(kMenuSave));
    finishRecovery(state, windows);
    EXPECT_EQ(keeper().writes(), 1);

    // A change after the save is written again, and an open covers it.
    stroke(1);
    keeper().waitUntilWritten();
    EXPECT_EQ(keeper().writes(), 2);
    requesters.openAnswers = {folder / "work.ast"};
    keep(menuEvent(kMenuOpen));
    finishRecovery(state, windows);
    EXPECT_EQ(keeper().writes(), 2);
}

// The slot holds a file only while the run has work no save covers: a save that covers it
// removes the file, and an open over unsaved work keeps that work among the earlier runs.
TEST_F(Recovery, ASaveRemovesTheFileAndAnOpenKeepsTheWorkItReplaces) {
    stroke(0);
    keeper().waitUntilWritten();
    ASSERT_TRUE(std::filesystem::exists(keeper().file()));
    requesters.saveAnswers = {folder / "work.ast"};
    keep(menuEvent(kMenuSave));
    keeper().waitUntilWritten();
    EXPECT_FALSE(std::filesystem::exists(keeper().file()));
    EXPECT_TRUE(earlierRuns(folder.path()).empty());

    stroke(1);
    const std::unique_ptr<CellGrid> replaced = recovered();
    requesters.openAnswers = {folder / "work.ast"};
    keep(menuEvent(kMenuOpen));
    keeper().waitUntilWritten();
    EXPECT_FALSE(std::filesystem::exists(keeper().file()));
    const std::vector<std::filesystem::path> earlier = earlierRuns(folder.path());
    ASSERT_EQ(earlier.size(), 1u);
    Result<ProjectRead> kept = readProject(Input::file(earlier[0]));
    ASSERT_TRUE(kept.ok() && kept.value().complete()) << kept.message();
    EXPECT_TRUE(sameCells(*kept.value().grid, *replaced));
    EXPECT_EQ(kept.value().grid->at({5, 1}).level, 1);

    // Painting on: the slot has a file again; "quit" with nothing unsaved leaves it empty.
    stroke(2);
    EXPECT_TRUE(sameCells(*recovered(), *state.grid));
    requesters.saveAnswers = {folder / "work.ast"};
    keep(menuEvent(kMenuSave));
    finishRecovery(state, windows);
    EXPECT_FALSE(std::filesystem::exists(keeper().file()));
    EXPECT_EQ(earlierRuns(folder.path()).size(), 1u);
}

// Strokes that end while the worker is still writing leave their changes to it: the file still
// ends up with the last of them.
TEST_F(Recovery, StrokesDuringAWriteAreWrittenAfterIt) {
    for (std::int32_t row = 0; row < 20; ++row) stroke(row);
    EXPECT_TRUE(sameCells(*recovered(), *state.grid));
    EXPECT_EQ(cell(5, 19).level, 1);
}

// A stroke held with a still pointer sends no more events: the worker copies its changes.
TEST_F(Recovery, AHeldStrokeIsWrittenWithoutAnotherEvent) {
    keep(leftPress(0, 0));
    keep(leftMove(kCellWidth * 3, 0));
    EXPECT_TRUE(eventually([&] { return keeper().writes() == 1; }));
    EXPECT_TRUE(sameCells(*recovered(), *state.grid));
    EXPECT_EQ(cell(3, 0).level, 1);
}

// A command waits on the user in a box for as long as the user likes: the changes before it,
// even those of a stroke still held, reach the file while the box is open.
TEST_F(Recovery, TheWorkIsWrittenWhileACommandWaitsOnTheUser) {
    struct WaitingRequesters : testing_support::ScriptedRequesters {
        std::function<void()> whileOpen;
        std::string saveFile(const FileRequest& request) override {
            whileOpen();
            return ScriptedRequesters::saveFile(request);
        }
    } waiting;
    bool writtenWhileOpen = false;
    waiting.whileOpen = [&] {
        writtenWhileOpen = eventually([&] { return keeper().writes() == 1; });
    };
    waiting.saveAnswers = {""};  // then the user cancels
    windows.setRequesters(&waiting);
    keep(leftPress(0, 0));
    keep(leftMove(kCellWidth * 3, 0));
    keep(menuEvent(kMenuSave));
    EXPECT_TRUE(writtenWhileOpen);
    EXPECT_EQ(keeper().writes(), 1);
    EXPECT_TRUE(sameCells(*recovered(), *state.grid));
    EXPECT_EQ(cell(3, 0).level, 1);
}

TEST_F(Recovery, AFailedWriteIsToldOnceAndTriedAgainAfterTheNextChange) {
    // A folder where the file should be: every write fails.
    std::filesystem::create_directory(keeper().file());
    stroke(0);
    keeper().waitUntilWritten();
    keep({EventKind::Other});
    ASSERT_EQ(requesters.messages.size(), 1u);
    EXPECT_EQ(requesters.messages[0].first, "recovery");
    EXPECT_EQ(requesters.messages[0].second,
              "Cannot keep unsaved work in " + keeper().file().string() + ": is a folder");
    stroke(1);
    keeper().waitUntilWritten();
    keep({EventKind::Other});
    EXPECT_EQ(keeper().writes(), 2);
    EXPECT_EQ(requesters.messages.size(), 1u);

    // The next try after the folder has gone succeeds; a new failure is told again.
    std::filesystem::remove(keeper().file());
    stroke(2);
    EXPECT_TRUE(sameCells(*recovered(), *state.grid));
    std::filesystem::remove(keeper().file());
    std::filesystem::create_directory(keeper().file());
    stroke(3);
    finishRecovery(state, windows);
    EXPECT_EQ(requesters.messages.size(), 2u);
}

TEST_F(Recovery, TheAboutTextNamesTheFolderAndCountsTheEarlierRuns) {
    const std::string head = aboutText(state.constants) + "\rUnsaved work is kept in " +
                             folder.path().string() + " (this run: recovery.ast).";
    keep(menuEvent(kMenuAbout));
    testing_support::writeBytes(folder / "recovery-2026-12-19-160533.ast", {1});
    keep(menuEvent(kMenuAbout));
    testing_support::writeBytes(folder / "recovery-2026-12-19-160533-2.ast", {2});
    testing_support::writeBytes(folder / "notes.txt", {3});  // no earlier run's file
    keep(menuEvent(kMenuAbout));
    ASSERT_EQ(requesters.messages.size(), 3u);
    EXPECT_EQ(requesters.messages[0].second, head + "\rIt holds no earlier run's unsaved work.");
    EXPECT_EQ(requesters.messages[1].second,
              head + "\rIt holds the unsaved work of 1 earlier run; \"open\" opens any of them.");
    EXPECT_EQ(requesters.messages[2].second,
              head + "\rIt holds the unsaved work of 2 earlier runs; \"open\" opens any of them.");
}

#ifndef _WIN32
// A folder whose name holds control characters is shown with them written out.
TEST(RecoveryNames, TheAboutTextAndTheMessagesWriteControlCharactersOut) {
    TempFolder folder;
    const std::filesystem::path place = folder.path() / "state\x1b[2J";
    Result<std::unique_ptr<RecoveryKeeper>> started = startRecovery(place);
    ASSERT_TRUE(started.ok()) << started.message();
    const std::string about = aboutText(windowsBuild(), started.value().get());
    EXPECT_EQ(about.find('\x1b'), std::string::npos) << about;
    EXPECT_NE(about.find(printable(place.string())), std::string::npos) << about;
    const std::string failed =
        recoveryFailureMessage(started.value()->file(), WriteResult::notWritten("full\x07"));
    EXPECT_EQ(failed, "Cannot keep unsaved work in " +
                          printable((place / "recovery.ast").string()) + ": " +
                          printable("full\x07"));
    EXPECT_EQ(noRecoveryFileMessage("x\ny"),
              "No recovery file is kept, so a crash loses unsaved "
              "work: " +
                  printable("x\ny"));
}
#endif

// A file written at a known moment.
void writeAt(const std::filesystem::path& file, std::vector<std::uint8_t> bytes, std::time_t when) {
    testing_support::writeBytes(file, bytes);
    std::filesystem::last_write_time(
        file, std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(when)));
}

// A run after others that left work in its slot or among the earlier runs.
class RecoveryAfterEarlierRuns : public testing_support::AppFixture {
  protected:
    std::vector<std::string> earlierNames() {
        std::vector<std::string> names;
        for (const std::filesystem::path& run : earlierRuns(folder.path())) {
            names.push_back(run.filename().string());
        }
        return names;
    }
    TempFolder folder;
    const std::vector<std::uint8_t> lastRun{4, 5, 6};
    const std::time_t lastRunEnded = 1797696333;  // 2026-12-19 16:05:33 UTC
};

TEST_F(RecoveryAfterEarlierRuns, TheLastRunsWorkJoinsTheEarlierRunsBeforeTheFirstWrite) {
    writeAt(folder / "recovery.ast", lastRun, lastRunEnded);
    Result<std::unique_ptr<RecoveryKeeper>> started = startRecovery(folder.path());
    ASSERT_TRUE(started.ok()) << started.message();
    state.recovery = std::move(started).value();
    EXPECT_FALSE(std::filesystem::exists(folder / "recovery.ast"));
    const std::filesystem::path kept = folder.path() / earlierRunName(localTimeOf(lastRunEnded));
    EXPECT_EQ(testing_support::readBytes(kept), lastRun);
    runLoopPass(state, windows, leftPress(0, 0));
    runLoopPass(state, windows, release(0, 0));
    state.recovery->waitUntilWritten();
    EXPECT_EQ(testing_support::readBytes(kept), lastRun);
    EXPECT_EQ(testing_support::readBytes(folder / "recovery.ast").size(), kProjectFileSize);
}

// Names sort by the time they hold; a taken name gets the next copy number, and the oldest
// beyond ten go. Files of other names, the slots' files among them, are never touched.
TEST_F(RecoveryAfterEarlierRuns, TheTenNewestAreKeptAndNoNameIsReplaced) {
    const std::vector<std::string> others{"recovery-2.ast", "recovery-earlier.ast", "notes.txt",
                                          "recovery-2026-12-19-16053.ast",
                                          "recovery-2026-12-19-160533-0.ast"};
    for (const std::string& other : others) testing_support::writeBytes(folder / other, {9});
    std::vector<std::string> older;
    for (int day = 10; day <= 18; ++day) {
        older.push_back("recovery-2026-12-" + std::to_string(day) + "-120000.ast");
        testing_support::writeBytes(folder / older.back(), {static_cast<std::uint8_t>(day)});
    }
    // Two runs ending in the same second as a third kept before.
    const std::string sameSecond = earlierRunName(localTimeOf(lastRunEnded)).string();
    testing_support::writeBytes(folder / sameSecond, {1});
    writeAt(folder / "recovery.ast", lastRun, lastRunEnded);
    Result<std::filesystem::path> kept = keepAmongEarlierRuns(folder / "recovery.ast");
    ASSERT_TRUE(kept.ok()) << kept.message();
    writeAt(folder / "recovery-2.ast", {7}, lastRunEnded);
    Result<std::filesystem::path> keptToo = keepAmongEarlierRuns(folder / "recovery-2.ast");
    ASSERT_TRUE(keptToo.ok()) << keptToo.message();

    const std::string stem = sameSecond.substr(0, sameSecond.size() - 4);
    EXPECT_EQ(kept.value(), folder / (stem + "-2.ast"));
    EXPECT_EQ(keptToo.value(), folder / (stem + "-3.ast"));
    EXPECT_EQ(testing_support::readBytes(folder / sameSecond), std::vector<std::uint8_t>{1});
    EXPECT_EQ(testing_support::readBytes(kept.value()), lastRun);
    EXPECT_EQ(testing_support::readBytes(keptToo.value()), std::vector<std::uint8_t>{7});
    // 12 earlier runs: the two oldest went.
    std::vector<std::string> expected{stem + "-3.ast", stem + "-2.ast", sameSecond};
    for (auto run = older.rbegin(); run != older.rend() && expected.size() < 10; ++run) {
        expected.push_back(*run);
    }
    EXPECT_EQ(earlierNames(), expected);
    EXPECT_FALSE(std::filesystem::exists(folder / older[0]));
    EXPECT_FALSE(std::filesystem::exists(folder / older[1]));
    for (const std::string& other : others) {
        EXPECT_EQ(std::filesystem::exists(folder / other), other != "recovery-2.ast") << other;
    }
}

#ifndef _WIN32
TEST(RecoveryTimes, NamesAndMessagesShowTheLocalTime) {
    const char* before = std::getenv("TZ");
    const std::string saved = before ? before : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    const LocalTime time = localTimeOf(1797696333);
    EXPECT_EQ(dateTimeText(time), "2026-12-19 16:05");
    EXPECT_EQ(earlierRunName(time), "recovery-2026-12-19-160533.ast");
    EXPECT_EQ(earlierRunName(time, 12), "recovery-2026-12-19-160533-12.ast");
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
    EXPECT_EQ(dateTimeText(localTimeOf(1797696333)), "2026-12-19 17:05");
    if (before) {
        ::setenv("TZ", saved.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

// Work left in the slot whose time cannot be read (a link to nothing) cannot take a name among
// the earlier runs: the run keeps no recovery file rather than replace it.
TEST_F(RecoveryAfterEarlierRuns, WorkThatCannotMoveAsideIsNotReplaced) {
    std::filesystem::create_symlink(folder / "gone.ast", folder / "recovery.ast");
    const Result<std::unique_ptr<RecoveryKeeper>> started = startRecovery(folder.path());
    EXPECT_FALSE(started.ok());
    EXPECT_NE(started.message().find("recovery.ast"), std::string::npos) << started.message();
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "recovery.ast"));
}
#endif

TEST(RecoveryClaims, EachRunningProgramHasAFileOfItsOwn) {
    TempFolder folder;
    const std::filesystem::path place = folder.path() / "state" / "telvar";
    Result<RecoveryClaim> first = claimRecoveryFile(place);
    Result<RecoveryClaim> second = claimRecoveryFile(place);
    ASSERT_TRUE(first.ok()) << first.message();
    ASSERT_TRUE(second.ok()) << second.message();
    EXPECT_EQ(first.value().file(), place / "recovery.ast");
    EXPECT_EQ(second.value().file(), place / "recovery-2.ast");
#ifndef _WIN32
    EXPECT_EQ(std::filesystem::status(place).permissions(), std::filesystem::perms::owner_all);
    EXPECT_EQ(std::filesystem::status(place.parent_path()).permissions(),
              std::filesystem::perms::owner_all);
#endif
    // The first program ends: the next one takes its file.
    first.value() = RecoveryClaim();
    Result<RecoveryClaim> third = claimRecoveryFile(place);
    EXPECT_EQ(third.value().file(), place / "recovery.ast");
    Result<RecoveryClaim> fourth = claimRecoveryFile(place);
    EXPECT_EQ(fourth.value().file(), place / "recovery-3.ast");

    // A file where the folder should be.
    testing_support::writeBytes(folder / "plain", {1});
    EXPECT_FALSE(claimRecoveryFile(folder.path() / "plain" / "telvar").ok());
}

#ifndef _WIN32
TEST(RecoveryClaims, TheFolderFollowsTheXdgRules) {
    const struct {
        const char* stateHome;
        const char* home;
        const char* folder;
    } cases[] = {
        {"/var/state", "/home/ann", "/var/state/telvar"},
        {nullptr, "/home/ann", "/home/ann/.local/state/telvar"},
        {"", "/home/ann", "/home/ann/.local/state/telvar"},
        {"state", "/home/ann", "/home/ann/.local/state/telvar"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(recoveryFolderFor(c.stateHome, c.home), c.folder)
            << (c.stateHome ? c.stateHome : "(unset)");
    }
}

// A program writing its recovery file over and over, killed at varied moments: the file holds
// one whole painting, the one before or the new one.
TEST(RecoveryKill, AKillLeavesAWholeFile) {
    TempFolder folder;
    for (int round = 0; round < 12; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            std::unique_ptr<CellGrid> grid = makeCellGrid();
            Result<std::unique_ptr<RecoveryKeeper>> started = startRecovery(folder.path());
            if (!started.ok()) ::_exit(2);
            RecoveryKeeper& keeper = *started.value();
            for (std::int32_t painting = 1;; ++painting) {
                // One event of the loop that paints the whole grid.
                keeper.beforeEvent();
                for (Cell& cell : grid->cells) cell = {painting % 12, painting, 1, 2, 3};
                keeper.afterEvent({grid.get(), static_cast<std::uint64_t>(painting), 0}, false);
                // Every other painting is waited for and announced, so kills fall both during
                // and between writes.
                if (painting % 2 == 0) {
                    keeper.waitUntilWritten();
                    const char written = 1;
                    if (::write(ready[1], &written, 1) != 1) ::_exit(3);
                }
            }
        }
        ::close(ready[1]);
        // Let the child get a varied number of paintings under way, then kill it.
        char buffer[64];
        for (int seen = 0; seen < 1 + round % 5;) {
            const ssize_t got = ::read(ready[0], buffer, 1);
            ASSERT_EQ(got, 1);
            ++seen;
        }
        // A varied pause moves the kill within a write; nothing depends on its length.
        std::this_thread::sleep_for(std::chrono::microseconds(round * 700));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(ready[0]);
        ASSERT_TRUE(WIFSIGNALED(status));

        Result<ProjectRead> read = readProject(Input::file(folder.path() / "recovery.ast"));
        ASSERT_TRUE(read.ok() && read.value().complete())
            << "round " << round << ": " << read.message();
        const std::unique_ptr<CellGrid> grid = std::move(read.value().grid);
        const Cell first = grid->cells[0];
        EXPECT_GE(first.c1, 1);
        for (const Cell& cell : grid->cells) {
            if (!(cell == first)) {
                ADD_FAILURE() << "round " << round << ": two paintings in one file";
                break;
            }
        }
    }
}
#endif

}  // namespace
}  // namespace telvar
