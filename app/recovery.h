// The recovery file: a copy of the painting kept on disk while it holds changes that no save or
// open covers, so that a crash, a kill or a "quit" loses nothing. It is a project file like any
// other. Each running program claims its own file through a lock held for the whole run:
// recovery.ast, then recovery-2.ast, recovery-3.ast and so on.
//
// The loop never waits for the disk: it copies the grid at the end of each change (a stroke
// with no button held any more, undo, redo) and a worker thread writes the newest copy with the
// safe writer. A stroke still held with a still pointer sends no events, so the worker copies
// the grid itself once such changes are a few seconds old, between two events of the loop (the
// loop holds the grid lock while it handles an event).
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
#include "platform/window_system.h"

namespace telvar {

struct AppState;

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

class RecoveryKeeper {
  public:
    using Clock = std::chrono::steady_clock;
    // How old the changes of a stroke still held may get before the worker copies the grid.
    static constexpr Clock::duration kHeldStrokeAge = std::chrono::seconds(3);

    // Starts the worker. `state` must outlive the keeper.
    RecoveryKeeper(RecoveryClaim claim, const AppState& state);
    // Writes the changes the newest copy does not hold yet, and stops the worker.
    ~RecoveryKeeper();
    RecoveryKeeper(const RecoveryKeeper&) = delete;
    RecoveryKeeper& operator=(const RecoveryKeeper&) = delete;

    const std::filesystem::path& file() const { return claim_.file(); }

    // Held by the loop while it handles an event, so the worker only copies a still grid.
    std::mutex& gridLock() { return gridLock_; }

    // After an event, with the grid lock held: copies the grid for the worker when it has
    // changes no copy holds and no save or open covers, unless a stroke is still held. While the
    // worker is still writing, the loop does not copy: the worker copies the grid itself between
    // two events once it is free, so that a run of strokes costs one copy a write.
    void afterEvent(bool strokeHeld);
    // Copies the grid now if it has changes no copy holds (before a command that may wait on the
    // user, and at exit). Grid lock held.
    void copyNow();

    // Waits until the worker has written every copy handed to it, and the changes left to it to
    // copy. The grid lock must not be held.
    void waitUntilWritten();

    // A failed write not yet told to the user: given once for a run of failures; a write that
    // succeeds starts a new run.
    std::optional<WriteResult> takeFailure();
    // How many writes the worker has done, failed ones included.
    std::int64_t writes();

  private:
    void work();
    void queueCopy();  // keeper mutex held, grid still

    RecoveryClaim claim_;
    const AppState& state_;
    std::mutex gridLock_;

    // Below: guarded by mutex_. Lock order: the grid lock before mutex_.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable written_;
    std::unique_ptr<CellGrid> newest_;            // the copy the worker writes next
    std::unique_ptr<CellGrid> spare_;             // a written copy, reused for the next one
    std::uint64_t copiedEdits_ = 0;               // the grid's edit count in the newest copy
    std::optional<Clock::time_point> heldSince_;  // changes of a held stroke no copy holds
    bool copyWhenFree_ = false;     // changes the loop left for the worker to copy after its write
    std::uint64_t loopPasses_ = 0;  // events the loop has handled
    std::optional<std::uint64_t> busyPass_;  // the pass the worker found the grid lock held in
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

// Claims a recovery file, moves an earlier run's file in it aside, and starts its keeper in the
// state; on failure the state has none and
// the reason is returned (the program runs on without a recovery file).
Status startRecovery(AppState& state, const std::filesystem::path& folder);

// The program's start: claims a recovery file in the recovery folder of this system and says
// once, in a message box, why when that fails.
void keepRecoveryFile(AppState& state, WindowSystem& windows);

// One pass of the loop: handles the event with the grid lock held, keeps the recovery file, and
// tells the user of a failed recovery write once. True when the loop must stop.
bool handleEventKeepingRecovery(AppState& state, WindowSystem& windows, const Event& event);

// At exit: writes what the recovery file lacks, waits for the worker, tells of a failure.
void finishRecovery(AppState& state, WindowSystem& windows);

}  // namespace telvar
