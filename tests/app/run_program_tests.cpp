#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/recovery.h"
#include "app/run_program.h"
#include "formats/project_file.h"
#include "platform/null/null_window_system.h"
#include "support/scripted_requesters.h"
#include "support/temp_folder.h"

#ifndef _WIN32
#include <sys/mount.h>

#include <cerrno>
#endif

namespace telvar {
namespace {

using testing_support::TempFolder;

// The recovery folder of this system points into a test's folder while the test runs.
class StateFolderIn {
  public:
    explicit StateFolderIn(const std::filesystem::path& folder) {
        if (const char* value = std::getenv(kName)) before_ = value;
        set(folder.string().c_str());
    }
    ~StateFolderIn() { set(before_ ? before_->c_str() : nullptr); }
    StateFolderIn(const StateFolderIn&) = delete;
    StateFolderIn& operator=(const StateFolderIn&) = delete;

  private:
#ifdef _WIN32
    static constexpr const char* kName = "LOCALAPPDATA";
    static void set(const char* value) { _putenv_s(kName, value ? value : ""); }
#else
    static constexpr const char* kName = "XDG_STATE_HOME";
    static void set(const char* value) {
        if (value) {
            ::setenv(kName, value, 1);
        } else {
            ::unsetenv(kName);
        }
    }
#endif
    std::optional<std::string> before_;
};

// The program as each main runs it: the window, the project the first argument names, the
// recovery file, the loop until "quit", exit code 0.
class RunProgram : public ::testing::Test {
  protected:
    RunProgram() { windows.setRequesters(&requesters); }

    TempFolder folder;
    StateFolderIn stateFolder{folder.path()};
    // Declared first so that it outlives the window showing its canvas.
    AppState state{windowsBuild()};
    NullWindowSystem windows;
    testing_support::ScriptedRequesters requesters;
};

TEST_F(RunProgram, OpensTheFirstArgumentAndKeepsItsChangesInTheRecoveryFile) {
    std::unique_ptr<CellGrid> project = makeCellGrid();
    project->at({7, 3}) = makeCell(9, {0x0000AB, 0x57FFFF, 0xFFFFFF, 0xFFFFFF});
    ASSERT_TRUE(writeProject(Output::file(folder / "art.ast"), *project).complete());
    windows.whenWaiting([this] {
        EXPECT_EQ(state.grid->at({7, 3}).level, 9);  // opened before the first event
        windows.pointerTo(kCanvas, 4, 4);
        windows.press(MouseButton::Left);
        windows.release(MouseButton::Left);
        windows.chooseMenuEntry(kMenuQuit);
    });
    EXPECT_EQ(runProgram(state, windows, {folder / "art.ast", folder / "ignored.ast"}), 0);
    EXPECT_TRUE(requesters.messages.empty());
    ASSERT_NE(state.recovery, nullptr);
    EXPECT_EQ(state.recovery->file(), folder.path() / "telvar" / "recovery.ast");
    // The run ended with the click unsaved: its file is among the earlier runs, the slot empty.
    EXPECT_FALSE(std::filesystem::exists(state.recovery->file()));
    const std::vector<std::filesystem::path> earlier = earlierRuns(folder.path() / "telvar");
    ASSERT_EQ(earlier.size(), 1u);

    Result<ProjectRead> recovered = readProject(Input::file(earlier[0]));
    ASSERT_TRUE(recovered.ok() && recovered.value().complete()) << recovered.message();
    project->at({0, 0}) = state.grid->at({0, 0});
    EXPECT_EQ(recovered.value().grid->at({0, 0}).level, 1);
    EXPECT_TRUE(recovered.value().grid->cells == project->cells);
}

TEST_F(RunProgram, AnArgumentThatCannotBeOpenedIsToldAndTheProgramRunsOn) {
    windows.useCloseBox();
    EXPECT_EQ(runProgram(state, windows, {folder / "missing.ast"}), 0);
    ASSERT_EQ(requesters.messages.size(), 1u);
    EXPECT_EQ(requesters.messages[0].first, "open");
    EXPECT_EQ(requesters.messages[0].second.rfind(
                  "Cannot open " + (folder / "missing.ast").string() + ": ", 0),
              0u)
        << requesters.messages[0].second;
    EXPECT_NE(state.recovery, nullptr);
}

// --- Runs after runs: crashes, restarts, saves and quits in any order ---------------------------

// One run of the program in a scenario: the question it must ask (and the answer), what the user
// does, and how it ends.
enum class Offer { None, Restore, StartEmpty };
struct RunSteps {
    Offer offer = Offer::None;
    bool project = false;  // a project named on the command line
    int clicks = 0;        // cells clicked in a row of the run's own
    bool save = false;     // "save" after them
    int clicksAfter = 0;   // cells clicked after the save
    bool crash = false;    // killed instead of "quit"
};

struct Killed {};  // thrown from the loop's wait: the run ends as a kill would end it

// What a run left: its painting at the end, and whether it held work no save covered.
struct RunEnd {
    std::unique_ptr<CellGrid> painting;
    bool unsaved = false;
};

class RunProgramAfterRuns : public ::testing::Test {
  protected:
    std::filesystem::path slot() const { return folder.path() / "telvar" / "recovery.ast"; }

    RunEnd runOnce(const RunSteps& run, std::int32_t row, const CellGrid* lastEnd) {
        AppState state{windowsBuild()};
        NullWindowSystem windows;
        testing_support::ScriptedRequesters requesters;
        windows.setRequesters(&requesters);
        if (run.offer != Offer::None) requesters.questionAnswers = {run.offer == Offer::Restore};
        const std::optional<LocalTime> left = modificationTime(slot());
        RunEnd end;
        const auto click = [&](std::int32_t column) {
            windows.pointerTo(kCanvas, column * kCellWidth + 2, row * kCellHeight + 2);
            windows.press(MouseButton::Left);
            windows.release(MouseButton::Left);
        };
        windows.whenWaiting([&] {
            if (run.offer == Offer::Restore && lastEnd) {
                EXPECT_TRUE(state.grid->cells == lastEnd->cells) << "restored, row " << row;
            }
            for (std::int32_t column = 0; column < run.clicks; ++column) click(column);
            if (run.save) {
                requesters.saveAnswers = {folder / "art.ast"};
                windows.chooseMenuEntry(kMenuSave);
            }
        });
        windows.whenWaiting([&] {
            for (std::int32_t column = 40; column < 40 + run.clicksAfter; ++column) click(column);
        });
        windows.whenWaiting([&] {
            end.painting = std::make_unique<CellGrid>(*state.grid);
            end.unsaved = state.edits != state.coveredEdits;
            if (run.crash) {
                state.recovery->waitUntilWritten();  // the kill comes once the work is on disk
                throw Killed{};
            }
            windows.chooseMenuEntry(kMenuQuit);
        });
        std::vector<std::filesystem::path> arguments;
        if (run.project) arguments.push_back(folder / "art.ast");
        try {
            EXPECT_EQ(runProgram(state, windows, arguments), 0);
        } catch (const Killed&) {
        }
        EXPECT_TRUE(requesters.messages.empty()) << requesters.messages[0].second;
        EXPECT_TRUE(requesters.questionAnswers.empty()) << "row " << row << ": not asked";
        if (run.offer != Offer::None && !requesters.questions.empty() && left) {
            const auto& asked = requesters.questions[0];
            EXPECT_EQ(asked.text, "The last run ended with unsaved changes (" +
                                      dateTimeText(*left) + ").\rRestore them?");
            EXPECT_EQ(asked.acceptText, "restore");
            EXPECT_EQ(asked.cancelText, "start empty");
            EXPECT_EQ(asked.enter, EnterKey::Accepts);
        }
        return end;
    }

    // The painting, in some project file of the recovery folder.
    bool kept(const CellGrid& painting) const {
        for (const auto& entry : std::filesystem::directory_iterator(folder.path() / "telvar")) {
            const std::filesystem::path& file = entry.path();
            if (file.extension() != ".ast") continue;
            Result<ProjectRead> read = readProject(Input::file(file));
            if (read.ok() && read.value().grid && read.value().grid->cells == painting.cells) {
                return true;
            }
        }
        return false;
    }

    TempFolder folder;
    StateFolderIn stateFolder{folder.path()};
};

TEST_F(RunProgramAfterRuns, NoRunLosesAnotherRunsUnsavedWork) {
    const RunSteps crashed{.clicks = 3, .crash = true};
    const RunSteps quitEmpty{};
    const struct {
        const char* name;
        std::vector<RunSteps> runs;
        std::size_t earlierRuns;  // files among the earlier runs at the end
        bool slotLeft;            // the slot still holds a file
    } scenarios[] = {
        {"crash, start empty, click, quit, start",
         {crashed, {.offer = Offer::StartEmpty, .clicks = 1}, quitEmpty},
         2,
         false},
        {"crash, restore, click, quit, start",
         {crashed, {.offer = Offer::Restore, .clicks = 1}, quitEmpty},
         1,
         false},
        {"crash, restore, save, quit, start",
         {crashed, {.offer = Offer::Restore, .save = true}, quitEmpty},
         0,
         false},
        {"crash, restore, quit at once", {crashed, {.offer = Offer::Restore}, quitEmpty}, 1, false},
        {"crash, restore, click, crash, restore, quit",
         {crashed,
          {.offer = Offer::Restore, .clicks = 2, .crash = true},
          {.offer = Offer::Restore},
          quitEmpty},
         1,
         false},
        {"crash, restore, crash, start empty",
         {crashed, {.offer = Offer::Restore, .crash = true}, {.offer = Offer::StartEmpty}},
         1,
         false},
        {"crash, start with a project named", {crashed, {.project = true}, quitEmpty}, 1, false},
        {"crash, start with a project named, click, crash",
         {crashed, {.project = true, .clicks = 2, .crash = true}},
         1,
         true},
        {"crash, start empty, crash, start empty",
         {crashed,
          {.offer = Offer::StartEmpty, .clicks = 1, .crash = true},
          {.offer = Offer::StartEmpty}},
         2,
         false},
        {"save, quit", {{.clicks = 3, .save = true}, quitEmpty}, 0, false},
        {"save, click, crash, start empty",
         {{.clicks = 3, .save = true, .clicksAfter = 2, .crash = true},
          {.offer = Offer::StartEmpty}},
         1,
         false},
        {"save, crash: nothing to offer",
         {{.clicks = 3, .save = true, .crash = true}, quitEmpty},
         0,
         false},
        {"nothing painted, quit", {quitEmpty, quitEmpty}, 0, false},
        {"nothing painted, crash", {{.crash = true}, quitEmpty}, 0, false},
        {"click, quit, click, quit", {{.clicks = 1}, {.clicks = 2}, quitEmpty}, 2, false},
    };
    for (const auto& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        std::filesystem::remove_all(folder.path() / "telvar");
        std::unique_ptr<CellGrid> empty = makeCellGrid();
        ASSERT_TRUE(writeProject(Output::file(folder / "art.ast"), *empty).complete());
        std::vector<RunEnd> ends;
        for (std::size_t i = 0; i < scenario.runs.size(); ++i) {
            ends.push_back(runOnce(scenario.runs[i], static_cast<std::int32_t>(i),
                                   ends.empty() ? nullptr : ends.back().painting.get()));
        }
        // Work a run restored goes on in that run's painting, and is looked for there.
        for (std::size_t i = 0; i < ends.size(); ++i) {
            const bool restored =
                i + 1 < ends.size() && scenario.runs[i + 1].offer == Offer::Restore;
            if (ends[i].unsaved && !restored) {
                EXPECT_TRUE(kept(*ends[i].painting)) << "run " << i << " lost";
            }
        }
        EXPECT_EQ(earlierRuns(folder.path() / "telvar").size(), scenario.earlierRuns);
        EXPECT_EQ(std::filesystem::exists(slot()), scenario.slotLeft);
    }
}

// What is in the slot but not a whole project (a file cut short by hand, say) is not offered:
// it joins the earlier runs as it is, and the program starts as always.
TEST_F(RunProgramAfterRuns, ALeftFileThatIsNoWholeProjectIsKeptUnasked) {
    std::filesystem::create_directories(slot().parent_path());
    testing_support::writeBytes(slot(), {1, 2, 3});
    const RunEnd run = runOnce({.clicks = 1}, 0, nullptr);
    EXPECT_TRUE(kept(*run.painting));
    std::vector<std::vector<std::uint8_t>> contents;
    for (const std::filesystem::path& file : earlierRuns(slot().parent_path())) {
        contents.push_back(testing_support::readBytes(file));
    }
    ASSERT_EQ(contents.size(), 2u);
    EXPECT_EQ(contents[0].size() == 3 ? contents[0] : contents[1],
              (std::vector<std::uint8_t>{1, 2, 3}));
}

// Two programs at once: each keeps its own file, and the second neither asks about nor moves
// the first's live file.
TEST_F(RunProgramAfterRuns, ASecondProgramLeavesTheFirstsLiveFileAlone) {
    Result<std::unique_ptr<RecoveryKeeper>> first = startRecovery(folder.path() / "telvar");
    ASSERT_TRUE(first.ok()) << first.message();
    std::unique_ptr<CellGrid> painting = makeCellGrid();
    painting->at({1, 1}).level = 5;
    first.value()->beforeEvent();
    first.value()->afterEvent({painting.get(), 1, 0}, false);
    first.value()->waitUntilWritten();
    const std::vector<std::uint8_t> live = testing_support::readBytes(slot());
    const RunEnd second = runOnce({.clicks = 2}, 3, nullptr);
    const RunEnd third = runOnce({.clicks = 1, .crash = true}, 4, nullptr);
    EXPECT_EQ(testing_support::readBytes(slot()), live);
    EXPECT_TRUE(kept(*second.painting));
    EXPECT_TRUE(kept(*third.painting));
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "telvar" / "recovery-2.ast"));
    EXPECT_EQ(earlierRuns(folder.path() / "telvar").size(), 1u);
}

// --- A recovery folder that cannot be made or written -------------------------------------------

// The program painting while the recovery folder refuses: the strokes land, and a box says once
// that no recovery file is kept, and why.
class RecoveryRefused : public ::testing::Test {
  protected:
    RecoveryRefused() { windows.setRequesters(&requesters); }

    void paintAndQuit() {
        windows.whenWaiting([this] {
            for (std::int32_t column = 0; column < 4; ++column) {
                windows.pointerTo(kCanvas, column * kCellWidth * 10 + 2, 2);
                windows.press(MouseButton::Left);
                windows.release(MouseButton::Left);
            }
        });
        windows.whenWaiting([this] { windows.chooseMenuEntry(kMenuQuit); });
        EXPECT_EQ(runProgram(state, windows, {}), 0);
        for (std::int32_t column = 0; column < 4; ++column) {
            EXPECT_EQ(state.grid->at({column * 10, 0}).level, 1) << column;
        }
    }
    // The one box said, or an empty text when there was none or more.
    std::string theOneMessage() const {
        EXPECT_EQ(requesters.messages.size(), 1u);
        if (requesters.messages.size() != 1) return {};
        EXPECT_EQ(requesters.messages[0].first, "recovery");
        return requesters.messages[0].second;
    }

    TempFolder folder;
    AppState state{windowsBuild()};
    NullWindowSystem windows;
    testing_support::ScriptedRequesters requesters;
};

#ifndef _WIN32
// A file system of its own mounted on a folder (root only): read-only, or this small.
class Mounted {
  public:
    Mounted(const std::filesystem::path& where, const char* options) : where_(where) {
        std::filesystem::create_directories(where);
        mounted_ = ::mount("tmpfs", where.c_str(), "tmpfs", 0, options) == 0;
        if (!mounted_) why_ = std::strerror(errno);
    }
    ~Mounted() {
        if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
    }
    Mounted(const Mounted&) = delete;
    Mounted& operator=(const Mounted&) = delete;
    bool ok() const { return mounted_; }
    bool makeReadOnly() {
        return ::mount(nullptr, where_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    const std::string& why() const { return why_; }

  private:
    std::filesystem::path where_;
    bool mounted_ = false;
    std::string why_;
};

TEST_F(RecoveryRefused, AReadOnlyFolder) {
    Mounted state(folder.path() / "state", "size=4m");
    if (!state.ok()) GTEST_SKIP() << "cannot mount a tmpfs here: " << state.why();
    std::filesystem::create_directories(folder.path() / "state" / "telvar");
    ASSERT_TRUE(state.makeReadOnly());
    StateFolderIn stateFolder{folder.path() / "state"};
    paintAndQuit();
    EXPECT_EQ(theOneMessage(), "No recovery file is kept, so a crash loses unsaved work: " +
                                   (folder.path() / "state" / "telvar" / "recovery.lock").string() +
                                   ": Read-only file system");
    EXPECT_EQ(this->state.recovery, nullptr);
}

TEST_F(RecoveryRefused, AFullFolder) {
    Mounted state(folder.path() / "state", "size=64k");
    if (!state.ok()) GTEST_SKIP() << "cannot mount a tmpfs here: " << state.why();
    StateFolderIn stateFolder{folder.path() / "state"};
    paintAndQuit();
    // The lock file fits; the first copy of the painting does not.
    EXPECT_EQ(theOneMessage(), "Cannot keep unsaved work in " +
                                   (folder.path() / "state" / "telvar" / "recovery.ast").string() +
                                   ": No space left on device");
}

TEST_F(RecoveryRefused, AFileWhereTheFolderShouldBe) {
    testing_support::writeBytes(folder / "home", {1});
    StateFolderIn stateFolder{folder / "home"};
    paintAndQuit();
    EXPECT_EQ(theOneMessage(), "No recovery file is kept, so a crash loses unsaved work: " +
                                   (folder.path() / "home" / "telvar").string() +
                                   ": Not a directory");
    EXPECT_EQ(state.recovery, nullptr);
}
#endif

// No home folder at all: the claim says so (the folder is empty when neither the environment nor
// the account names one).
TEST(RecoveryRefusedClaim, NoFolderAtAll) {
    const Result<RecoveryClaim> claimed = claimRecoveryFile({});
    ASSERT_FALSE(claimed.ok());
    EXPECT_FALSE(claimed.message().empty());
}

// A disk that fills while the program runs, through the writer seam: told once for the run of
// failures, the painting goes on, and the next write that succeeds keeps the work again.
TEST(RecoveryRefusedWrites, AFullDiskIsToldOnceAndTheWorkIsKeptWhenThereIsRoomAgain) {
    TempFolder folder;
    Result<RecoveryClaim> claimed = claimRecoveryFile(folder.path());
    ASSERT_TRUE(claimed.ok()) << claimed.message();
    bool full = true;
    RecoveryKeeper keeper(std::move(claimed).value(), std::nullopt,
                          [&full](const std::filesystem::path& path, ByteParts parts) {
                              if (full) return WriteResult::notWritten("No space left on device");
                              return writeFileSafely(path, parts);
                          });
    std::unique_ptr<CellGrid> grid = makeCellGrid();
    std::vector<std::string> told;
    for (std::uint64_t edits = 1; edits <= 6; ++edits) {
        if (edits == 5) full = false;
        keeper.beforeEvent();
        grid->at({static_cast<std::int32_t>(edits), 0}).level = 1;
        keeper.afterEvent({grid.get(), edits, 0}, false);
        keeper.waitUntilWritten();
        if (const std::optional<WriteResult> failure = keeper.takeFailure()) {
            told.push_back(recoveryFailureMessage(keeper.file(), *failure));
        }
    }
    EXPECT_EQ(told, std::vector<std::string>{"Cannot keep unsaved work in " +
                                             keeper.file().string() + ": No space left on device"});
    Result<ProjectRead> read = readProject(Input::file(keeper.file()));
    ASSERT_TRUE(read.ok() && read.value().complete()) << read.message();
    EXPECT_TRUE(read.value().grid->cells == grid->cells);
}

}  // namespace
}  // namespace telvar
