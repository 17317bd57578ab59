// How a step that can fail says so where one library calls another (a file read, bytes decoded
// or encoded, text parsed, a folder made): one type for all of them, so that no failure is a
// bare bool, an errno, an empty optional or an exception, and none can be dropped unseen
// ([[nodiscard]]). Inside the system-call code of io/ and app/, a failure travels as the
// system's error number until it is turned into a reason. A write that may succeed only in
// part has its own outcome (io/file_io.h, WriteResult).
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace telvar {

struct [[nodiscard]] Status {
    bool ok = true;
    std::string message;  // why it failed, for the user, e.g. "No such file or directory"

    static Status success() { return {}; }
    static Status failure(std::string message) { return {false, std::move(message)}; }
};

// A value, or the failed Status that says why there is none.
template <typename T>
class [[nodiscard]] Result {
  public:
    Result(T value) : value_(std::move(value)) {}
    // A failure; a Status that says ok but brings no value is one too.
    Result(Status failure) : status_(std::move(failure)) {
        if (status_.ok) status_ = Status::failure("no result");
    }

    bool ok() const { return status_.ok; }
    const Status& status() const { return status_; }
    const std::string& message() const { return status_.message; }

    // The value; asking a failure for it throws std::bad_optional_access, in every build.
    T& value() & { return value_.value(); }
    const T& value() const& { return value_.value(); }
    T&& value() && { return std::move(value_).value(); }

  private:
    Status status_;
    std::optional<T> value_;
};

}  // namespace telvar
