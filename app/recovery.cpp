#include "app/recovery.h"

#include <utility>

#include "app/app_state.h"
#include "app/event_loop.h"
#include "base/utf.h"
#include "formats/project_file.h"

namespace telvar {

std::filesystem::path recoveryFileName(std::int32_t slot) {
    return slot <= 1 ? "recovery.ast" : "recovery-" + std::to_string(slot) + ".ast";
}

RecoveryClaim::RecoveryClaim(RecoveryClaim&& other) noexcept
    : file_(std::move(other.file_)), lock_(other.lock_) {
    other.lock_ = -1;
}

RecoveryClaim& RecoveryClaim::operator=(RecoveryClaim&& other) noexcept {
    if (this != &other) {
        RecoveryClaim dropped(std::move(*this));
        file_ = std::move(other.file_);
        lock_ = other.lock_;
        other.lock_ = -1;
    }
    return *this;
}

RecoveryKeeper::RecoveryKeeper(RecoveryClaim claim, const AppState& state)
    : claim_(std::move(claim)), state_(state) {
    copiedEdits_ = state_.coveredEdits;
    worker_ = std::thread([this] { work(); });
}

RecoveryKeeper::~RecoveryKeeper() {
    {
        std::scoped_lock locks(gridLock_, mutex_);
        if (state_.edits != copiedEdits_ && state_.edits != state_.coveredEdits) queueCopy();
        stop_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void RecoveryKeeper::queueCopy() {
    std::unique_ptr<CellGrid> copy = std::move(spare_);
    if (!copy) copy = std::make_unique<CellGrid>();
    *copy = *state_.grid;
    newest_ = std::move(copy);
    copiedEdits_ = state_.edits;
    heldSince_.reset();
    copyWhenFree_ = false;
}

void RecoveryKeeper::afterEvent(bool strokeHeld) {
    // The worker is woken only when there is something for it: most events of a stroke are not,
    // and waking it for each would cost the loop a system call and a thread switch an event.
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        wake = busyPass_ == loopPasses_;  // it waits for this event to end to take the grid lock
        ++loopPasses_;
        const bool uncopied = state_.edits != copiedEdits_ && state_.edits != state_.coveredEdits;
        if (!uncopied) {
            heldSince_.reset();
            copyWhenFree_ = false;
        } else if (!strokeHeld) {
            if (writing_ || newest_) {
                copyWhenFree_ = true;  // looked at when the write ends
            } else {
                queueCopy();
                wake = true;
            }
        } else if (!heldSince_) {
            heldSince_ = Clock::now();
            wake = true;
        }
    }
    if (wake) wake_.notify_all();
}

void RecoveryKeeper::copyNow() {
    {
        std::lock_guard lock(mutex_);
        if (state_.edits != copiedEdits_ && state_.edits != state_.coveredEdits) queueCopy();
    }
    wake_.notify_all();
}

void RecoveryKeeper::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (newest_) {
            std::unique_ptr<CellGrid> copy = std::move(newest_);
            writing_ = true;
            lock.unlock();
            const WriteResult written = writeProject(Output::file(file()), *copy);
            lock.lock();
            writing_ = false;
            ++writes_;
            spare_ = std::move(copy);
            // A copy whose folder could not be flushed may not survive a power cut: said too.
            if (written.complete()) {
                failing_ = false;
                unreported_.reset();
            } else if (!failing_) {
                failing_ = true;
                unreported_ = written;
            }
            written_.notify_all();
            continue;
        }
        if (stop_) return;
        const bool lockFree = busyPass_ != loopPasses_;
        const bool copyDue =
            copyWhenFree_ || (heldSince_ && Clock::now() >= *heldSince_ + kHeldStrokeAge);
        if (copyDue && lockFree) {
            // Changes the loop left to the worker, or a held stroke's changes that are old
            // enough: copy them between two events of the loop.
            lock.unlock();
            std::unique_lock grid(gridLock_, std::try_to_lock);
            lock.lock();
            if (!grid.owns_lock()) {
                busyPass_ = loopPasses_;  // wait for the loop to finish its event
            } else if (copyWhenFree_ || heldSince_) {
                queueCopy();
            }
            continue;
        }
        if (heldSince_ && lockFree) {
            wake_.wait_until(lock, *heldSince_ + kHeldStrokeAge);
        } else {
            wake_.wait(lock);
        }
    }
}

void RecoveryKeeper::waitUntilWritten() {
    std::unique_lock lock(mutex_);
    written_.wait(lock, [this] { return !newest_ && !writing_ && !copyWhenFree_; });
}

std::optional<WriteResult> RecoveryKeeper::takeFailure() {
    std::lock_guard lock(mutex_);
    return std::exchange(unreported_, std::nullopt);
}

std::int64_t RecoveryKeeper::writes() {
    std::lock_guard lock(mutex_);
    return writes_;
}

std::string recoveryFailureMessage(const std::filesystem::path& file, const WriteResult& written) {
    const std::string name = utf8Of(file);
    if (written.holdsNewContent()) return unflushedMessage(name, written);
    return "Cannot keep unsaved work in " + name + ": " + written.reason;
}

std::filesystem::path earlierRecoveryFile(const std::filesystem::path& file) {
    std::filesystem::path earlier = file;
    earlier.replace_filename(file.stem().native() + std::filesystem::path("-earlier.ast").native());
    return earlier;
}

Status startRecovery(AppState& state, const std::filesystem::path& folder) {
    Result<RecoveryClaim> claimed = claimRecoveryFile(folder);
    if (!claimed.ok()) return claimed.status();
    // A file in the slot is work an earlier run did not save (it ended by "quit", a crash or a
    // kill). This run's first write would replace it, so it moves aside first; when it cannot,
    // this run keeps no recovery file rather than lose it.
    const std::filesystem::path& file = claimed.value().file();
    std::error_code error;
    const std::filesystem::file_status left = std::filesystem::symlink_status(file, error);
    if (left.type() != std::filesystem::file_type::not_found) {
        if (error) return Status::failure(utf8Of(file) + ": " + error.message());
        const std::filesystem::path earlier = earlierRecoveryFile(file);
        std::filesystem::rename(file, earlier, error);
        if (error) {
            return Status::failure(utf8Of(file) + " cannot move to " + utf8Of(earlier) + ": " +
                                   error.message());
        }
    }
    state.recovery = std::make_unique<RecoveryKeeper>(std::move(claimed).value(), state);
    return Status::success();
}

void keepRecoveryFile(AppState& state, WindowSystem& windows) {
    const Status status = startRecovery(state, recoveryFolder());
    if (!status.ok) {
        windows.requesters().message("recovery", "Cannot keep unsaved work: " + status.message);
    }
}

namespace {

void reportFailure(RecoveryKeeper& keeper, WindowSystem& windows) {
    if (const std::optional<WriteResult> failure = keeper.takeFailure()) {
        windows.requesters().message("recovery", recoveryFailureMessage(keeper.file(), *failure));
    }
}

}  // namespace

bool handleEventKeepingRecovery(AppState& state, WindowSystem& windows, const Event& event) {
    if (!state.recovery) return handleEvent(state, windows, event);
    RecoveryKeeper& keeper = *state.recovery;
    bool stop = false;
    {
        std::lock_guard grid(keeper.gridLock());
        // A menu command may wait on the user in a box for long: copy what is there first.
        if (event.kind == EventKind::Menu) keeper.copyNow();
        stop = handleEvent(state, windows, event);
        const bool strokeHeld =
            event.kind == EventKind::Control && event.number == kCanvas && event.buttons != 0;
        keeper.afterEvent(strokeHeld);
    }
    if (!stop) reportFailure(keeper, windows);
    return stop;
}

void finishRecovery(AppState& state, WindowSystem& windows) {
    if (!state.recovery) return;
    RecoveryKeeper& keeper = *state.recovery;
    {
        std::lock_guard grid(keeper.gridLock());
        keeper.copyNow();
    }
    keeper.waitUntilWritten();
    reportFailure(keeper, windows);
}

}  // namespace telvar
