// The recovery file: a copy of the painting kept on disk while it holds changes that no save or
// open covers, so that a crash, a kill or a "quit" loses at most the stroke in progress. It is a
// project file like any other. Each running program claims its own file through a lock held for
// the whole run: recovery.ast, then recovery-2.ast, recovery-3.ast and so on.
//
// A file in a slot is there only while its run has work that no save covers: a save that covers
// what the file holds removes it, and a run that ends with work unsaved, or whose unsaved work an
// "open" replaces, gives its file a name of the earlier runs, with the date and time of its last
// write (recovery-2026-12-19-160533.ast). So a file still in a slot when a run claims it is the
// work of a run that was killed or crashed, and the new run offers it back.
//
// The loop never waits for the disk: it tells the keeper when it starts and ends each event, and
// a worker thread copies the grid between two events and writes the newest copy with the safe
// writer.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "io/file_io.h"
#include "model/cell_grid.h"

namespace telvar {

#ifndef _WIN32
// The folder recovery files go in, from the environment as the XDG rules read it:
// $XDG_STATE_HOME/telvar when that is an absolute path, else HOME/.local/state/telvar. Empty
// when neither gives an absolute path.
std::filesystem::path recoveryFolderFor(const char* xdgStateHome, const char* home);
#endif
// The same for this process: the XDG rule on Linux, %LOCALAPPDATA%\telvar on Windows.
std::filesystem::path recoveryFolder();

// The recovery file of slot 1 is recovery.ast, of slot n recovery-n.ast.
std::filesystem::path recoveryFileName(std::int32_t slot);

// A slot claimed for this run: its lock file stays open and locked until the claim is dropped.
class RecoveryClaim {
  public:
    RecoveryClaim() = default;
    RecoveryClaim(std::filesystem::path file, std::intptr_t lockHandle)
        : file_(std::move(file)), lock_(lockHandle) {}
    RecoveryClaim(RecoveryClaim&& other) noexcept;
    RecoveryClaim& operator=(RecoveryClaim&& other) noexcept;
    RecoveryClaim(const RecoveryClaim&) = delete;
    RecoveryClaim& operator=(const RecoveryClaim&) = delete;
    ~RecoveryClaim();

    const std::filesystem::path& file() const { return file_; }
    std::filesystem::path folder() const { return file_.parent_path(); }

  private:
    std::filesystem::path file_;
    std::intptr_t lock_ = -1;  // a file descriptor, or a Windows file handle
};

// Creates the folder (0700 on Linux, each missing level) and claims the first slot whose lock no
// other running program holds: a lock on the file recovery.lock (recovery-n.lock), kept open.
Result<RecoveryClaim> claimRecoveryFile(const std::filesystem::path& folder);

// How many files of earlier runs the folder keeps: the newest; keeping one more removes the
// oldest.
inline constexpr std::size_t kEarlierRunsKept = 10;

// A local date and time, to the second.
struct LocalTime {
    std::int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// The local time of a moment.
LocalTime localTimeOf(std::time_t seconds);
// The local time of a file's last write; none when it cannot be read.
std::optional<LocalTime> modificationTime(const std::filesystem::path& file);
// "2026-12-19 16:05", as the messages show it.
std::string dateTimeText(const LocalTime& time);

// The name a run's file takes among the earlier runs: recovery-2026-12-19-160533.ast, and
// recovery-2026-12-19-160533-2.ast and so on when that is taken (two runs ending in one second).
std::filesystem::path earlierRunName(const LocalTime& time, std::int32_t copy = 1);
// The files of earlier runs in the folder, newest first (by the time in their names).
std::vector<std::filesystem::path> earlierRuns(const std::filesystem::path& folder);

// Renames a file unless the new name is taken, in one step: an existing file is never replaced.
struct RenameResult {
    bool done = false;
    bool nameTaken = false;  // not done because the new name exists
    std::string reason;      // why, when not done
};
RenameResult renameWithoutReplacing(const std::filesystem::path& from,
                                    const std::filesystem::path& to);

// Gives a run's file a name among the earlier runs of its folder, from the time of its last
// write, and removes the oldest beyond kEarlierRunsKept. The file's new name, or why it could
// not move (it stays where it is, untouched).
Result<std::filesystem::path> keepAmongEarlierRuns(const std::filesystem::path& file);

// The work an earlier run left in a claimed slot: a whole project file, its painting and the
// time of its last write. None when the slot holds no file, or one that is not a whole project
// (startRecovery keeps that among the earlier runs too, without offering it).
struct LeftWork {
    std::unique_ptr<CellGrid> grid;
    LocalTime written;
};
std::optional<LeftWork> workLeftIn(const RecoveryClaim& claim);

// The painting as the loop leaves it after an event: what the keeper copies.
struct PaintingView {
    const CellGrid* grid = nullptr;
    std::uint64_t edits = 0;         // the changes to the grid so far
    std::uint64_t coveredEdits = 0;  // how many of them the last save or open covers
};

// Keeps the recovery file of a claimed slot. The loop calls beforeEvent and afterEvent around
// each event it handles; the grid changes only between the two. Changes no copy holds and no
// save or open covers become due for a copy when the event that made them ends with no stroke
// held, or once they are kHeldStrokeAge old while a stroke is held (a still pointer sends no
// events). The worker makes a due copy while the loop is between two events, so that the loop
// never copies for it, and a run of strokes during a write costs one copy, after the write.
// Once a save or an open covers the painting, the worker removes the file when a save covered
// what it holds, or keeps it among the earlier runs when an open replaced work no save covers.
class RecoveryKeeper {
  public:
    using Clock = std::chrono::steady_clock;
    // How old the changes of a stroke still held may get before the worker copies the grid.
    static constexpr Clock::duration kHeldStrokeAge = std::chrono::seconds(3);

    // Starts the worker. `restoredEdits`, when given, says that the slot's file already holds
    // the painting as it is after that many edits (work restored from it). `writer` writes the
    // file: the safe writer unless a test puts a failing one in its place.
    explicit RecoveryKeeper(RecoveryClaim claim,
                            std::optional<std::uint64_t> restoredEdits = std::nullopt,
                            FileWriter writer = {});
    // Writes the copy handed to the worker if it is not written yet, and stops the worker.
    // Changes no copy holds are not copied, and the file stays in its slot: finishing the loop
    // copies them and gives the file its name among the earlier runs (finish).
    ~RecoveryKeeper();
    RecoveryKeeper(const RecoveryKeeper&) = delete;
    RecoveryKeeper& operator=(const RecoveryKeeper&) = delete;

    const std::filesystem::path& file() const { return claim_.file(); }
    std::filesystem::path folder() const { return claim_.folder(); }

    // The loop starts an event: until afterEvent the grid may change, and the worker copies
    // nothing. Waits while the worker makes a copy.
    void beforeEvent();
    // The loop has handled the event and leaves the painting as `painting` shows it. The grid
    // must stay as it is, and alive, until the next beforeEvent.
    void afterEvent(const PaintingView& painting, bool strokeHeld);
    // Copies the grid now, on the loop's thread, if it has changes no copy holds and no save or
    // open covers: before a command that may wait on the user, and at exit.
    void copyNow(const PaintingView& painting);

    // Waits until the worker has written every copy handed to it and every change due for a
    // copy, and has removed or kept the file as a save or an open asks. Not between beforeEvent
    // and afterEvent, where the worker could not copy.
    void waitUntilWritten();

    // The run ends (the loop has stopped): copies what the file lacks and waits for it to be
    // written; then, when the painting has work no save covers, the file takes its name among
    // the earlier runs, and the slot is left empty. The file's new name, none when there was
    // nothing to keep, or why it could not move.
    Result<std::optional<std::filesystem::path>> finish(const PaintingView& painting);

    // A failed write not yet told to the user: given once for a run of failures; a write that
    // succeeds starts a new run.
    std::optional<WriteResult> takeFailure();
    // How many writes the worker has done, failed ones included.
    std::int64_t writes();

  private:
    void work();
    bool uncopied(const PaintingView& painting) const;
    void queueCopy(const PaintingView& painting);    // mutex held, the grid still
    void noteCovered(const PaintingView& painting);  // mutex held
    bool copyDueNow() const;
    bool fileStepDue() const;
    void noteFailure(const WriteResult& written);  // mutex held

    RecoveryClaim claim_;
    FileWriter writer_;

    // One mutex guards everything below, and one condition variable wakes the worker (a copy to
    // write, a copy due, an event ended) and waitUntilWritten (a write done). The loop does not
    // hold the mutex while it handles an event, so that the worker writes while a command waits
    // on the user in a box; `handling_` says it is inside one.
    std::mutex mutex_;
    std::condition_variable wake_;
    bool handling_ = false;          // between beforeEvent and afterEvent
    PaintingView painting_;          // as the last afterEvent left it
    std::uint64_t copiedEdits_ = 0;  // the grid's edit count in the newest copy
    // When the changes no copy holds are due for a copy (Clock::time_point::min(): at once);
    // none while there are none.
    std::optional<Clock::time_point> copyDue_;
    bool workerAwaitsEventEnd_ = false;  // a copy is due and the worker waits for afterEvent
    std::unique_ptr<CellGrid> newest_;   // the copy the worker writes next
    std::uint64_t newestEdits_ = 0;      // its edit count
    std::unique_ptr<CellGrid> spare_;    // a written copy, reused for the next one
    bool writing_ = false;  // at the disk: writing a copy, or removing or renaming the file
    // The file in the slot holds work (written by this run, or restored from it), and the
    // edit count of that work.
    bool fileHoldsWork_ = false;
    std::uint64_t fileEdits_ = 0;
    // The edit count a save or an open covers, while the painting has no other changes.
    std::optional<std::uint64_t> covered_;
    bool stop_ = false;
    std::int64_t writes_ = 0;
    bool failing_ = false;
    std::optional<WriteResult> unreported_;
    std::thread worker_;
};

// The message for a recovery write that failed, the name written out (printable).
std::string recoveryFailureMessage(const std::filesystem::path& file, const WriteResult& written);
// The message for a run that keeps no recovery file, and why.
std::string noRecoveryFileMessage(const std::string& reason);

// A file in the claimed slot is work a run killed or crashed did not save. This run's first
// write would replace it, so it joins the earlier runs first; when it cannot, the reason, and the
// run must keep no recovery file rather than lose it.
Status keepWhatIsLeft(const RecoveryClaim& claim);

// Claims a recovery file in the folder and starts its keeper. What an earlier run left in the
// slot is kept among the earlier runs first, unasked; when it cannot move, this run keeps no
// recovery file rather than replace it. On failure, the reason (the program runs on without a
// recovery file).
Result<std::unique_ptr<RecoveryKeeper>> startRecovery(const std::filesystem::path& folder);

}  // namespace telvar
