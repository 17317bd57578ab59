// The recovery file: a copy of the painting kept on disk while it holds changes that no save or
// open covers, so that a crash, a kill or a "quit" loses at most the stroke in progress. It is a
// project file like any other. Each running program claims its own file through a lock held for
// the whole run: recovery.ast, then recovery-2.ast, recovery-3.ast and so on.
//
// The loop never waits for the disk: it tells the keeper when it starts and ends each event, and
// a worker thread copies the grid between two events and writes the newest copy with the safe
// writer.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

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

  private:
    std::filesystem::path file_;
    std::intptr_t lock_ = -1;  // a file descriptor, or a Windows file handle
};

// Creates the folder (0700 on Linux, each missing level) and claims the first slot whose lock no
// other running program holds: a lock on the file recovery.lock (recovery-n.lock), kept open.
Result<RecoveryClaim> claimRecoveryFile(const std::filesystem::path& folder);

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
class RecoveryKeeper {
  public:
    using Clock = std::chrono::steady_clock;
    // How old the changes of a stroke still held may get before the worker copies the grid.
    static constexpr Clock::duration kHeldStrokeAge = std::chrono::seconds(3);

    // Starts the worker.
    explicit RecoveryKeeper(RecoveryClaim claim);
    // Writes the copy handed to the worker if it is not written yet, and stops the worker.
    // Changes no copy holds are not copied: finishing the loop does that (copyNow).
    ~RecoveryKeeper();
    RecoveryKeeper(const RecoveryKeeper&) = delete;
    RecoveryKeeper& operator=(const RecoveryKeeper&) = delete;

    const std::filesystem::path& file() const { return claim_.file(); }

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
    // copy. Not between beforeEvent and afterEvent, where the worker could not copy.
    void waitUntilWritten();

    // A failed write not yet told to the user: given once for a run of failures; a write that
    // succeeds starts a new run.
    std::optional<WriteResult> takeFailure();
    // How many writes the worker has done, failed ones included.
    std::int64_t writes();

  private:
    void work();
    bool uncopied(const PaintingView& painting) const;
    void queueCopy(const PaintingView& painting);  // mutex held, the grid still
    bool copyDueNow() const;

    RecoveryClaim claim_;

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
    std::unique_ptr<CellGrid> spare_;    // a written copy, reused for the next one
    bool writing_ = false;
    bool stop_ = false;
    std::int64_t writes_ = 0;
    bool failing_ = false;
    std::optional<WriteResult> unreported_;
    std::thread worker_;
};

// The message for a recovery write that failed.
std::string recoveryFailureMessage(const std::filesystem::path& file, const WriteResult& written);

// Where startRecovery moves what an earlier run left in a slot: recovery-earlier.ast for
// recovery.ast, recovery-n-earlier.ast for recovery-n.ast. One earlier run's work is kept.
std::filesystem::path earlierRecoveryFile(const std::filesystem::path& file);

// Claims a recovery file in the folder, moves an earlier run's file in it aside, and starts its
// keeper; on failure, the reason (the program runs on without a recovery file).
Result<std::unique_ptr<RecoveryKeeper>> startRecovery(const std::filesystem::path& folder);

}  // namespace telvar
