// The converter's commands, apart from the process: arguments in, messages and exit code out.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "formats/sauce.h"
#include "io/file_io.h"

namespace telvar {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// Runs `telvar-cli` with the arguments after the program name; usage goes to out, errors
// and warnings to err, an output named "-" to standard output. Returns the process's exit code.
int runConverter(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

// The same with the date a SAUCE record carries given, rather than today's.
int runConverter(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                 SauceDate today);

// The same with output files written by the given writer.
int runConverter(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                 SauceDate today, const FileWriter& writeFile);

// Today's date where the converter runs.
SauceDate localToday();

}  // namespace telvar
