#include "app/recovery.h"

#include <utility>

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

namespace {

constexpr RecoveryKeeper::Clock::time_point kAtOnce = RecoveryKeeper::Clock::time_point::min();

}  // namespace

RecoveryKeeper::RecoveryKeeper(RecoveryClaim claim) : claim_(std::move(claim)) {
    worker_ = std::thread([this] { work(); });
}

RecoveryKeeper::~RecoveryKeeper() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

bool RecoveryKeeper::uncopied(const PaintingView& painting) const {
    return painting.edits != copiedEdits_ && painting.edits != painting.coveredEdits;
}

void RecoveryKeeper::queueCopy(const PaintingView& painting) {
    // A copy not written yet is replaced by the newer one: its memory is reused.
    std::unique_ptr<CellGrid> copy = newest_ ? std::move(newest_) : std::move(spare_);
    if (!copy) copy = std::make_unique<CellGrid>();
    *copy = *painting.grid;
    newest_ = std::move(copy);
    copiedEdits_ = painting.edits;
    copyDue_.reset();
}

bool RecoveryKeeper::copyDueNow() const { return copyDue_ && Clock::now() >= *copyDue_; }

void RecoveryKeeper::beforeEvent() {
    std::lock_guard lock(mutex_);
    handling_ = true;
}

void RecoveryKeeper::afterEvent(const PaintingView& painting, bool strokeHeld) {
    // The worker is woken only when there is something for it: most events of a stroke are not,
    // and waking it for each would cost the loop a system call and a thread switch an event. A
    // worker that is writing looks at what is due when its write ends.
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        handling_ = false;
        painting_ = painting;
        wake = std::exchange(workerAwaitsEventEnd_, false);
        if (!uncopied(painting)) {
            copyDue_.reset();
        } else if (!strokeHeld) {
            if (copyDue_ != kAtOnce) {
                copyDue_ = kAtOnce;
                wake = wake || !writing_;
            }
        } else if (!copyDue_) {
            copyDue_ = Clock::now() + kHeldStrokeAge;
            wake = wake || !writing_;
        }
    }
    if (wake) wake_.notify_all();
}

void RecoveryKeeper::copyNow(const PaintingView& painting) {
    {
        std::lock_guard lock(mutex_);
        if (!uncopied(painting)) return;
        queueCopy(painting);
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
            wake_.notify_all();
            continue;
        }
        if (stop_) return;
        const bool due = copyDueNow();
        if (due && !handling_) {
            // The loop is between two events, and cannot start the next while the mutex is
            // held: the grid is still.
            queueCopy(painting_);
            continue;
        }
        workerAwaitsEventEnd_ = due;
        if (copyDue_ && !due) {
            wake_.wait_until(lock, *copyDue_);
        } else {
            wake_.wait(lock);
        }
    }
}

void RecoveryKeeper::waitUntilWritten() {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return !newest_ && !writing_ && !copyDueNow(); });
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

Result<std::unique_ptr<RecoveryKeeper>> startRecovery(const std::filesystem::path& folder) {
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
    return std::make_unique<RecoveryKeeper>(std::move(claimed).value());
}

}  // namespace telvar
