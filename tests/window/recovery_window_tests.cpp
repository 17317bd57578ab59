// The window program as main runs it (runProgram), on the real Qt window system (offscreen), in a
// child process with its own state folder: a stroke painted through the canvas widget survives
// "quit" and a kill -9.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "app/recovery.h"
#include "app/run_program.h"
#include "formats/ansi_export.h"
#include "formats/project_file.h"
#include "qt/qt_window_parts.h"
#include "support/temp_folder.h"

namespace telvar {
namespace {

using testing_support::controlOf;
using testing_support::mainWindowOf;
using testing_support::TempFolder;

enum class Ending { Quit, Wait };

// The stroke along row 0 from column 0 to 9, through the canvas widget, and "quit" after it.
void strokeAndEnd(QtWindowSystem& windows, Ending ending) {
    QWidget* canvas = controlOf(windows, kCanvas);
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(4, 8));
    for (int column = 1; column < 10; ++column) {
        QTest::mouseMove(canvas, QPoint(column * kCellWidth + 4, 8));
    }
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(9 * kCellWidth + 4, 8));
    if (ending == Ending::Quit) {
        for (QAction* action :
             mainWindowOf(windows)->menuBar()->actions().front()->menu()->actions()) {
            if (action->text() == "quit") QTimer::singleShot(0, action, &QAction::trigger);
        }
    }
}

// The child: telvar's main, with the stroke once the program has started its recovery file
// (the last step before its loop), then "quit" or a wait for the kill. Never returns.
[[noreturn]] void runChild(const std::filesystem::path& stateHome, Ending ending) {
    ::setenv("XDG_STATE_HOME", stateHome.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "telvar";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    AppState state(windowsBuild());
    QtWindowSystem windows;
    // Qt may run timers while the window opens: until the recovery file is kept, look again.
    std::function<void()> whenLooping = [&] {
        if (!state.recovery) {
            QTimer::singleShot(1, whenLooping);
            return;
        }
        strokeAndEnd(windows, ending);
    };
    QTimer::singleShot(0, whenLooping);
    ::_exit(runProgram(state, windows, {}));
}

// The painting the child leaves: levels 1 in row 0, columns 0 to 9, nothing else.
bool holdsTheStroke(const CellGrid& grid) {
    for (std::int32_t row = 0; row < kGridRows; ++row) {
        for (std::int32_t column = 0; column < kGridColumns; ++column) {
            const std::int32_t level = row == 0 && column < 10 ? 1 : 0;
            if (grid.at({column, row}).level != level) return false;
        }
    }
    return true;
}

std::unique_ptr<CellGrid> loadWhole(const std::filesystem::path& file) {
    Result<ProjectRead> read = readProject(Input::file(file));
    if (!read.ok() || !read.value().complete()) return nullptr;
    return std::move(read.value().grid);
}

TEST(RecoveryWindow, QuitWritesThePaintingAndAKillKeepsIt) {
    for (const Ending ending : {Ending::Quit, Ending::Wait}) {
        TempFolder stateHome;
        const std::filesystem::path file = stateHome.path() / "telvar" / "recovery.ast";
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) runChild(stateHome.path(), ending);
        int status = 0;
        if (ending == Ending::Wait) {
            // The kill comes once the stroke is on disk, within a generous limit.
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            std::unique_ptr<CellGrid> grid;
            while (!(grid = loadWhole(file)) || !holdsTheStroke(*grid)) {
                if (std::chrono::steady_clock::now() > limit) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            ::kill(child, SIGKILL);
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFSIGNALED(status));
        } else {
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 0);
        }
        // "quit" gives the file its name among the earlier runs; a kill leaves it in the slot.
        const std::vector<std::filesystem::path> earlier = earlierRuns(file.parent_path());
        ASSERT_EQ(earlier.size(), ending == Ending::Quit ? 1u : 0u);
        const std::unique_ptr<CellGrid> grid =
            loadWhole(ending == Ending::Quit ? earlier.front() : file);
        ASSERT_NE(grid, nullptr) << (ending == Ending::Quit ? "quit" : "kill");
        EXPECT_TRUE(holdsTheStroke(*grid));
    }
}

// A restart after the kill: the window asks first; Enter in the real box takes "restore", and
// the program then exports what its canvas holds and quits. Never returns.
[[noreturn]] void runRestoringChild(const std::filesystem::path& stateHome,
                                    const std::filesystem::path& exported,
                                    const std::filesystem::path& asked) {
    ::setenv("XDG_STATE_HOME", stateHome.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "telvar";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    AppState state(windowsBuild());
    QtWindowSystem windows;
    std::function<void()> answer = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(1, answer);
            return;
        }
        std::string seen = box->text().toStdString();
        if (box->defaultButton()) {
            seen += "|default ";
            seen += box->defaultButton()->text().toStdString();
        }
        for (QAbstractButton* button : box->buttons()) {
            seen += '|';
            seen += button->text().toStdString();
        }
        testing_support::writeBytes(asked, {seen.begin(), seen.end()});
        QTest::keyClick(box, Qt::Key_Return);
    };
    std::function<void()> whenLooping = [&] {
        if (!state.recovery) {
            QTimer::singleShot(1, whenLooping);
            return;
        }
        if (!writeExport(Output::file(exported), *state.grid).complete()) ::_exit(3);
        for (QAction* action :
             mainWindowOf(windows)->menuBar()->actions().front()->menu()->actions()) {
            if (action->text() == "quit") QTimer::singleShot(0, action, &QAction::trigger);
        }
    };
    QTimer::singleShot(0, answer);
    QTimer::singleShot(0, whenLooping);
    ::_exit(runProgram(state, windows, {}));
}

TEST(RecoveryWindow, AfterAKillTheRestartRestoresTheWorkExactly) {
    TempFolder stateHome;
    const std::filesystem::path file = stateHome.path() / "telvar" / "recovery.ast";
    const pid_t killed = ::fork();
    ASSERT_GE(killed, 0);
    if (killed == 0) runChild(stateHome.path(), Ending::Wait);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::unique_ptr<CellGrid> grid;
    while (!(grid = loadWhole(file)) || !holdsTheStroke(*grid)) {
        if (std::chrono::steady_clock::now() > limit) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(killed, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(killed, &status, 0), killed);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(writeExport(Output::file(stateHome / "killed.ans"), *grid).complete());

    const pid_t restarted = ::fork();
    ASSERT_GE(restarted, 0);
    if (restarted == 0) {
        runRestoringChild(stateHome.path(), stateHome / "restored.ans", stateHome / "asked.txt");
    }
    ASSERT_EQ(::waitpid(restarted, &status, 0), restarted);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::vector<std::uint8_t> asked = testing_support::readBytes(stateHome / "asked.txt");
    const std::string question(asked.begin(), asked.end());
    EXPECT_EQ(question.rfind("The last run ended with unsaved changes (", 0), 0u) << question;
    EXPECT_NE(question.find(").\nRestore them?|"), std::string::npos) << question;
    EXPECT_NE(question.find("|default restore|"), std::string::npos) << question;
    EXPECT_NE(question.find("|restore"), std::string::npos) << question;
    EXPECT_NE(question.find("|start empty"), std::string::npos) << question;
    const std::vector<std::uint8_t> restored =
        testing_support::readBytes(stateHome / "restored.ans");
    EXPECT_EQ(restored.size(), 1200000u);  // the exact export
    EXPECT_TRUE(restored == testing_support::readBytes(stateHome / "killed.ans"));
    // Restored and unsaved at "quit": the work is kept among the earlier runs, the slot empty.
    EXPECT_FALSE(std::filesystem::exists(file));
    const std::vector<std::filesystem::path> earlier = earlierRuns(file.parent_path());
    ASSERT_EQ(earlier.size(), 1u);
    const std::unique_ptr<CellGrid> kept = loadWhole(earlier.front());
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(holdsTheStroke(*kept));
}

}  // namespace
}  // namespace telvar
