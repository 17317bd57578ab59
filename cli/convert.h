// The converter's commands, apart from the process: arguments in, messages and exit code out.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace telvar {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// Runs `telvar-cli` with the arguments after the program name; usage goes to out, errors
// and warnings to err. Returns the process's exit code.
int runConverter(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace telvar
