// Test helper: the converter run as a program through the shell, for streams and pipes.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/convert.h"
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

// A converter test in a folder of its own: the converter run in process or as a program, what
// it writes to its streams kept in out_ and err_.
class ConverterTest : public ::testing::Test {
  protected:
    int run(const std::vector<std::string>& arguments) {
        out_.str("");
        err_.str("");
        return runConverter(arguments, out_, err_, today_);
    }
    // Runs a shell command line in the folder with the program as $CLI; its error output lands
    // in err_.
    int runProgram(const std::string& commandLine) {
        const ProgramRun run = runCliCommand(dir_, logs_, commandLine);
        err_.str(run.errors);
        return run.exitCode;
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    testing_support::TempFolder folder_;
    const std::filesystem::path dir_ = folder_.path();
    testing_support::TempFolder logFolder_;
    const std::filesystem::path logs_ = logFolder_.path();
    std::ostringstream out_;
    std::ostringstream err_;
    // The date a SAUCE record carries.
    SauceDate today_ = localToday();
};

}  // namespace telvar::testing
