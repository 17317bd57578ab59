// How a step that can fail says so: success, or failure with the message for the user.
#pragma once

#include <string>
#include <utility>

namespace telvar {

struct [[nodiscard]] Status {
    bool ok = true;
    std::string message;  // what went wrong, e.g. "No such file or directory"; empty when ok

    static Status success() { return {}; }
    static Status failure(std::string message) { return {false, std::move(message)}; }
};

}  // namespace telvar
