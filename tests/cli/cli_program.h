// Test helper: the converter run as a program through the shell, for streams and pipes.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_folder.h"

namespace telvar::testing {

struct ProgramRun {
    int exitCode = -1;   // -1 when the shell did not exit normally
    std::string errors;  // what the command line wrote to its error output
};

// Runs a shell command line in `folder` with the program as $CLI; its error output goes
// through a file in `logs`.
inline ProgramRun runCliCommand(const std::filesystem::path& folder,
                                const std::filesystem::path& logs, const std::string& commandLine) {
    const std::filesystem::path errors = logs / "stderr";
    const std::string command = "cd '" + folder.string() +
                                "' && CLI='" TELVAR_CLI_PROGRAM "' && (" + commandLine + ") 2>'" +
                                errors.string() + "'";
    const int status = std::system(command.c_str());
    const auto bytes = testing_support::readBytes(errors);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::string(bytes.begin(), bytes.end())};
}

}  // namespace telvar::testing
