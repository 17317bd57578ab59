/*
 * Keeps a disk copy of unsaved painting work through two threads that share one mutex and one
 * condition variable. The event loop reports edit counts before and after its events; the worker
 * copies the grid between events, writes the copy with the mutex released, then removes or renames
 * the file once its work is covered. Which step is due follows from comparing edit counts: those
 * of the painting, the newest copy, the file and the last save or open. The free functions below
 * name, list, prune and move the files of earlier runs, and startRecovery clears a claimed slot
 * before a keeper may write to it.
 */
#include "app/recovery.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "base/utf.h"
#include "formats/project_file.h"

namespace telvar {

// Slot 1 and below give recovery.ast, slot 2 gives recovery-2.ast. claimRecoveryFile swaps the
// extension of this name to get the lock file's name, so the two stay paired.
std::filesystem::path recoveryFileName(std::int32_t slot) {
    return slot <= 1 ? "recovery.ast" : "recovery-" + std::to_string(slot) + ".ast";
}

RecoveryClaim::RecoveryClaim(RecoveryClaim&& other) noexcept
    : file_(std::move(other.file_)), lock_(other.lock_) {
    // The destructor closes any handle that is not negative. Without this reset the moved-from
    // claim would close the handle and drop the lock the new claim relies on.
    other.lock_ = -1;
}

RecoveryClaim& RecoveryClaim::operator=(RecoveryClaim&& other) noexcept {
    if (this != &other) {
        // Takes over the old file and lock, leaving lock_ at -1, and closes the old lock at the
        // end of this block, once the new one is in place.
        RecoveryClaim dropped(std::move(*this));
        file_ = std::move(other.file_);
        lock_ = other.lock_;
        other.lock_ = -1;
    }
    return *this;
}

namespace {

// The clock is never before its minimum, so copyDueNow is true at once for this value; afterEvent
// also compares against it to see that a copy is already due.
constexpr RecoveryKeeper::Clock::time_point kAtOnce = RecoveryKeeper::Clock::time_point::min();

}  // namespace

RecoveryKeeper::RecoveryKeeper(RecoveryClaim claim, std::optional<std::uint64_t> restoredEdits,
                               FileWriter writer)
    : claim_(std::move(claim)), writer_(std::move(writer)) {
    // The slot's file already holds this state, so it counts as copied: uncopied stays false until
    // the edit count moves on, and a later save or open still deals with the file.
    if (restoredEdits) {
        copiedEdits_ = *restoredEdits;
        fileHoldsWork_ = true;
        fileEdits_ = *restoredEdits;
    }
    // Started last, because the worker reads the fields set above as soon as it runs.
    worker_ = std::thread([this] { work(); });
}

RecoveryKeeper::~RecoveryKeeper() {
    {
        // Set under the mutex so that the worker cannot check stop_, miss the change and then
        // sleep through the notification. work() looks at stop_ only after a queued copy and a due
        // file step, so those are finished before the join returns.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

// With 7 edits, 5 copied and 3 covered there is work to copy; with 7 copied or 7 covered there is
// none.
bool RecoveryKeeper::uncopied(const PaintingView& painting) const {
    return painting.edits != copiedEdits_ && painting.edits != painting.coveredEdits;
}

void RecoveryKeeper::queueCopy(const PaintingView& painting) {
    // A copy not written yet is replaced by the newer one: its memory is reused.
    std::unique_ptr<CellGrid> copy = newest_ ? std::move(newest_) : std::move(spare_);
    // Allocates only when no grid is waiting or spare. At most two grids exist here: one being
    // written, and one that is either waiting or spare.
    if (!copy) copy = std::make_unique<CellGrid>();
    *copy = *painting.grid;
    newest_ = std::move(copy);
    newestEdits_ = painting.edits;
    // Counted as copied when queued, not when written, so that events ending during the write do
    // not queue the same state again.
    copiedEdits_ = painting.edits;
    copyDue_.reset();
}

// covered_ has a value only while the painting has no changes beyond the save or open; one further
// edit clears it and so calls off a file step not yet started.
void RecoveryKeeper::noteCovered(const PaintingView& painting) {
    if (painting.edits == painting.coveredEdits) {
        covered_ = painting.edits;
    } else {
        covered_.reset();
    }
}

// A waiting copy or a running write goes first, since fileEdits_ describes the file only once they
// are done.
bool RecoveryKeeper::fileStepDue() const {
    return fileHoldsWork_ && covered_ && !newest_ && !writing_;
}

// Only the first failure of a run is stored; failing_ then silences the rest until a complete
// write. That write also clears a failure nobody has taken yet.
void RecoveryKeeper::noteFailure(const WriteResult& written) {
    // A copy whose folder could not be flushed may not survive a power cut: said too.
    if (written.complete()) {
        failing_ = false;
        unreported_.reset();
    } else if (!failing_) {
        failing_ = true;
        unreported_ = written;
    }
}

bool RecoveryKeeper::copyDueNow() const { return copyDue_ && Clock::now() >= *copyDue_; }

// The worker holds the mutex while it copies the grid, so this call blocks until such a copy is
// done; after it, the worker sees handling_ and leaves the grid alone.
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
        noteCovered(painting);
        // The exchange stands first so that the flag is cleared whatever fileStepDue answers.
        // fileStepDue relies on the covered_ that noteCovered has just set.
        wake = std::exchange(workerAwaitsEventEnd_, false) || fileStepDue();
        if (!uncopied(painting)) {
            copyDue_.reset();
        } else if (!strokeHeld) {
            if (copyDue_ != kAtOnce) {
                copyDue_ = kAtOnce;
                wake = wake || !writing_;
            }
        } else if (!copyDue_) {
            // The deadline is set once, at the first event that leaves uncopied changes during a
            // held stroke, and later events do not push it back: changes seen at second 10 are due
            // at second 13 even if the pointer keeps moving.
            copyDue_ = Clock::now() + kHeldStrokeAge;
            wake = wake || !writing_;
        }
    }
    if (wake) wake_.notify_all();
}

// Does not look at handling_: it runs on the loop's own thread, which is the one that changes the
// grid. It returns once the copy is queued, without waiting for the write.
void RecoveryKeeper::copyNow(const PaintingView& painting) {
    {
        std::lock_guard lock(mutex_);
        noteCovered(painting);
        if (!uncopied(painting)) return;
        queueCopy(painting);
    }
    wake_.notify_all();
}

// Each pass takes the first step that applies: write a queued copy, settle the file, stop, make a
// due copy, or sleep. A step ends with continue because the state may have changed while the mutex
// was released.
void RecoveryKeeper::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (newest_) {
            std::unique_ptr<CellGrid> copy = std::move(newest_);
            // Taken before unlocking, since queueCopy may set newestEdits_ for a newer copy during
            // the write.
            const std::uint64_t edits = newestEdits_;
            writing_ = true;
            lock.unlock();
            const WriteResult written = writeProject(Output::file(file(), writer_), *copy);
            lock.lock();
            writing_ = false;
            ++writes_;
            spare_ = std::move(copy);
            // If the new content did not reach the file, both fields go on describing what it held
            // before.
            if (written.holdsNewContent()) {
                fileHoldsWork_ = true;
                fileEdits_ = edits;
            }
            noteFailure(written);
            wake_.notify_all();
            continue;
        }
        if (fileStepDue()) {
            // A save or an open covers the painting. A save that covers what the file holds
            // leaves nothing to keep; work an open replaced before any save covered it joins
            // the earlier runs. Neither reads the grid, so it may happen during an event.
            const bool saved = fileEdits_ == *covered_;
            fileHoldsWork_ = false;
            writing_ = true;  // waitUntilWritten waits for this step as for a write
            lock.unlock();
            Status kept = Status::success();
            if (saved) {
                std::error_code ignored;
                std::filesystem::remove(file(), ignored);  // one left over is offered, no harm
            } else {
                kept = keepAmongEarlierRuns(file()).status();
            }
            lock.lock();
            writing_ = false;
            if (!kept.ok) {
                // The file stays in the slot and is told of; the run's next copy replaces it.
                fileHoldsWork_ = true;
                // Without this reset fileStepDue would be true again at once, and the worker would
                // retry the move in a tight loop. The next afterEvent that finds the painting
                // covered sets it again and so allows another try.
                covered_.reset();
                noteFailure(WriteResult::notWritten(kept.message));
            }
            wake_.notify_all();
            continue;
        }
        // Stands before the due check, so a stop gives up changes that are due but not yet copied.
        if (stop_) return;
        const bool due = copyDueNow();
        if (due && !handling_) {
            // The loop is between two events, and cannot start the next while the mutex is
            // held: the grid is still.
            queueCopy(painting_);
            continue;
        }
        // Reached with due true only while an event is being handled; afterEvent then knows it has
        // to wake the worker.
        workerAwaitsEventEnd_ = due;
        // A deadline already past must not be waited for: wait_until would return immediately, and
        // the worker would spin until the event ended.
        if (copyDue_ && !due) {
            wake_.wait_until(lock, *copyDue_);
        } else {
            wake_.wait(lock);
        }
    }
}

// A deadline still in the future does not hold this up, only one that has passed. The worker's
// notification after each write or file step makes the condition be checked again.
void RecoveryKeeper::waitUntilWritten() {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return !newest_ && !writing_ && !copyDueNow() && !fileStepDue(); });
}

// If the last write fails but an earlier one succeeded, fileHoldsWork_ is still true and the older
// copy is kept under the earlier runs' name.
Result<std::optional<std::filesystem::path>> RecoveryKeeper::finish(const PaintingView& painting) {
    copyNow(painting);
    waitUntilWritten();
    {
        std::lock_guard lock(mutex_);
        // The loop has stopped and the worker has nothing left to do: the file stays still.
        if (!fileHoldsWork_ || painting.edits == painting.coveredEdits) {
            return std::optional<std::filesystem::path>();
        }
        // Cleared under the mutex before the rename, so that the worker finds no file step to do
        // on a file that is being moved.
        fileHoldsWork_ = false;
    }
    Result<std::filesystem::path> kept = keepAmongEarlierRuns(file());
    if (!kept.ok()) return kept.status();
    return std::optional<std::filesystem::path>(std::move(kept).value());
}

// Leaves failing_ as it is, so that taking the failure does not cause the next one of the same run
// to be reported.
std::optional<WriteResult> RecoveryKeeper::takeFailure() {
    std::lock_guard lock(mutex_);
    return std::exchange(unreported_, std::nullopt);
}

std::int64_t RecoveryKeeper::writes() {
    std::lock_guard lock(mutex_);
    return writes_;
}

std::string recoveryFailureMessage(const std::filesystem::path& file, const WriteResult& written) {
    const std::string name = printable(utf8Of(file));
    const std::string reason = printable(written.reason);
    // Here the copy is in the file and only the flush is in doubt, so the message must not say
    // that the work was not kept.
    if (written.holdsNewContent()) return unflushedMessage(name, reason);
    return "Cannot keep unsaved work in " + name + ": " + reason;
}

std::string noRecoveryFileMessage(const std::string& reason) {
    return "No recovery file is kept, so a crash loses unsaved work: " + printable(reason);
}

namespace {

constexpr std::string_view kEarlierPrefix = "recovery-";

// The time and copy number an earlier run's name holds, to order them; none for other names.
std::optional<std::pair<std::string, std::int32_t>> earlierRunKey(const std::string& name) {
    // recovery-YYYY-MM-DD-HHMMSS.ast or recovery-YYYY-MM-DD-HHMMSS-N.ast
    constexpr std::string_view kPattern = "0000-00-00-000000";
    constexpr std::string_view kExtension = ".ast";
    // The shortest match has 9 + 17 + 4 = 30 characters, which keeps out slot files such as
    // recovery-2.ast with 14. Checking the length first also keeps the offsets below within the
    // name.
    if (name.size() < kEarlierPrefix.size() + kPattern.size() + kExtension.size() ||
        name.compare(0, kEarlierPrefix.size(), kEarlierPrefix) != 0 ||
        name.compare(name.size() - kExtension.size(), kExtension.size(), kExtension) != 0) {
        return std::nullopt;
    }
    const std::string stamp = name.substr(kEarlierPrefix.size(), kPattern.size());
    for (std::size_t i = 0; i < kPattern.size(); ++i) {
        const bool digit = stamp[i] >= '0' && stamp[i] <= '9';
        // A 0 in the pattern asks for a digit, a dash for a character that is not one. Only the
        // shape is checked, not whether the date exists.
        if (digit != (kPattern[i] == '0')) return std::nullopt;
    }
    const std::string rest =
        name.substr(kEarlierPrefix.size() + kPattern.size(),
                    name.size() - kEarlierPrefix.size() - kPattern.size() - kExtension.size());
    // earlierRunName writes no number for the first copy, so a bare time stamp reads as copy 1.
    if (rest.empty()) return std::pair{stamp, 1};
    // Accepts a dash and one to four digits without a leading zero. That covers every number up to
    // kMostCopies and cannot overflow the sum below: "-12" gives 1, then 1 * 10 + 2 = 12.
    if (rest.size() < 2 || rest.size() > 5 || rest[0] != '-' || rest[1] == '0') {
        return std::nullopt;
    }
    std::int32_t copy = 0;
    for (std::size_t i = 1; i < rest.size(); ++i) {
        if (rest[i] < '0' || rest[i] > '9') return std::nullopt;
        copy = copy * 10 + (rest[i] - '0');
    }
    return std::pair{stamp, copy};
}

constexpr std::int32_t kMostCopies = 1000;

}  // namespace

std::optional<LocalTime> modificationTime(const std::filesystem::path& file) {
    std::error_code error;
    const std::filesystem::file_time_type written = std::filesystem::last_write_time(file, error);
    if (error) return std::nullopt;
    const auto system = std::chrono::file_clock::to_sys(written);
    // to_time_t takes only the system clock's own duration, which the converted file time need not
    // have.
    const std::time_t seconds = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(system));
    return localTimeOf(seconds);
}

std::string dateTimeText(const LocalTime& time) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", time.year, time.month, time.day,
                  time.hour, time.minute);
    return text;
}

// The zero-padded, fixed-width fields make the text order of the stamps their time order, which
// earlierRuns relies on. Copy 3 at 09:07:02 on 5 March 2026 becomes
// recovery-2026-03-05-090702-3.ast.
std::filesystem::path earlierRunName(const LocalTime& time, std::int32_t copy) {
    char text[64];
    std::snprintf(text, sizeof text, "recovery-%04d-%02d-%02d-%02d%02d%02d", time.year, time.month,
                  time.day, time.hour, time.minute, time.second);
    std::string name = text;
    if (copy > 1) {
        name += '-';
        name += std::to_string(copy);
    }
    return name + ".ast";
}

// Errors end the listing instead of throwing: a folder that cannot be read gives an empty list.
std::vector<std::filesystem::path> earlierRuns(const std::filesystem::path& folder) {
    std::vector<std::pair<std::pair<std::string, std::int32_t>, std::filesystem::path>> found;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::optional key = earlierRunKey(utf8Of(entry->path().filename()));
        if (!key) continue;
        std::error_code kindError;
        if (!entry->is_regular_file(kindError)) continue;
        found.emplace_back(*key, entry->path());
    }
    // Compares the stamp as text and then the copy as a number, so copy 10 comes before copy 9;
    // comparing whole names would put them the other way round.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a > b; });
    std::vector<std::filesystem::path> runs;
    for (auto& run : found) runs.push_back(std::move(run.second));
    return runs;
}

Result<std::filesystem::path> keepAmongEarlierRuns(const std::filesystem::path& file) {
    const std::optional<LocalTime> written = modificationTime(file);
    if (!written) return Status::failure(utf8Of(file) + ": cannot read its time");
    for (std::int32_t copy = 1; copy <= kMostCopies; ++copy) {
        const std::filesystem::path kept = file.parent_path() / earlierRunName(*written, copy);
        const RenameResult renamed = renameWithoutReplacing(file, kept);
        // Only a taken name is worth another number; any other failure ends the search. The rename
        // itself detects the clash, so no other program can take the name between a check and the
        // move.
        if (renamed.nameTaken) continue;
        if (!renamed.done) {
            return Status::failure(utf8Of(file) + " cannot move to " + utf8Of(kept) + ": " +
                                   renamed.reason);
        }
        // The oldest beyond those kept go; a file that cannot be removed just stays.
        const std::vector<std::filesystem::path> runs = earlierRuns(file.parent_path());
        // The list is newest first, so with 12 files those at indexes 10 and 11 are removed.
        for (std::size_t i = kEarlierRunsKept; i < runs.size(); ++i) {
            std::error_code ignored;
            std::filesystem::remove(runs[i], ignored);
        }
        return kept;
    }
    return Status::failure(utf8Of(file) + ": every name for it is taken");
}

// Reads the file where it lies, so it has to run before keepWhatIsLeft renames it away.
std::optional<LeftWork> workLeftIn(const RecoveryClaim& claim) {
    Result<ProjectRead> read = readProject(Input::file(claim.file()));
    if (!read.ok() || !read.value().complete() || !read.value().grid) return std::nullopt;
    const std::optional<LocalTime> written = modificationTime(claim.file());
    if (!written) return std::nullopt;
    return LeftWork{std::move(read.value().grid), *written};
}

Status keepWhatIsLeft(const RecoveryClaim& claim) {
    const std::filesystem::path& file = claim.file();
    std::error_code error;
    const std::filesystem::file_status left = std::filesystem::symlink_status(file, error);
    // Tested before error, because a missing file may set the error code too, and an empty slot is
    // a success. symlink_status does not follow links, so a link whose target is gone still counts
    // as something in the slot.
    if (left.type() == std::filesystem::file_type::not_found) return Status::success();
    if (error) return Status::failure(utf8Of(file) + ": " + error.message());
    return keepAmongEarlierRuns(file).status();
}

// The claim comes first, because its lock keeps other runs off the slot while the file is moved.
// If the move fails, the claim is destroyed on return and the slot is free again.
Result<std::unique_ptr<RecoveryKeeper>> startRecovery(const std::filesystem::path& folder) {
    Result<RecoveryClaim> claimed = claimRecoveryFile(folder);
    if (!claimed.ok()) return claimed.status();
    if (Status kept = keepWhatIsLeft(claimed.value()); !kept.ok) return kept;
    return std::make_unique<RecoveryKeeper>(std::move(claimed).value());
}

}  // namespace telvar
