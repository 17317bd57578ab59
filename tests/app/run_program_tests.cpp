#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/run_program.h"
#include "formats/project_file.h"
#include "platform/null/null_window_system.h"
#include "support/scripted_requesters.h"
#include "support/temp_folder.h"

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

    Result<ProjectRead> recovered = readProject(Input::file(state.recovery->file()));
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

}  // namespace
}  // namespace telvar
