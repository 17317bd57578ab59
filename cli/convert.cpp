#include "cli/convert.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <system_error>

#include "base/utf.h"
#include "base/version.h"
#include "formats/ansi_export.h"
#include "formats/ansi_import.h"
#include "formats/grid_png.h"
#include "formats/project_file.h"
#include "formats/terminal_export.h"

namespace telvar {
namespace {

constexpr const char* kUsage =
    "usage: telvar-cli export [--sauce [--title T] [--author A] [--group G]] [--trim] PROJECT.ast "
    "OUT.ans\n"
    "       telvar-cli export --terminal [--trim] PROJECT.ast OUT.txt\n"
    "       telvar-cli render PROJECT.ast OUT.png\n"
    "       telvar-cli import ART.ans OUT.ast\n"
    "       telvar-cli --help\n"
    "       telvar-cli --version\n"
    "\n"
    "  export  write the project's 80 x 1000 cells as an ANSI art file (1,200,000 bytes)\n"
    "  render  write the project's 640 x 16000 canvas, as a full redraw paints it, as a PNG\n"
    "  import  read ANSI art into a project, each cell as the export would have written it\n"
    "\n"
    "  --sauce       follow the ANSI data with an end-of-file byte and a SAUCE record, so that\n"
    "                viewers show bright backgrounds instead of blinking\n"
    "  --title T     the record's title: at most 35 printable ASCII characters\n"
    "  --author A    its author: at most 20\n"
    "  --group G     its group: at most 20\n"
    "  --terminal    write UTF-8 text for terminals and less -R instead: a line per row, colour\n"
    "                codes any terminal shows, characters as Unicode (shades U+2591 to U+2593)\n"
    "  --trim        leave out the rows after the last one that shows anything\n"
    "  --            ends the options: the names after it may start with -\n"
    "\n"
    "PROJECT and ART may be a named pipe or a device, and - reads standard input. OUT - writes\n"
    "standard output; a named pipe or a device is written straight; a symbolic link is followed\n"
    "and stays. Any other output is replaced safely: a failure leaves the old file as it was,\n"
    "except a failed flush of its folder once the new file holds the name, which is said.\n"
    "A project file of another size than 1,621,620 bytes is still converted: missing values\n"
    "read as zero and extra bytes are ignored, with a warning.\n";

constexpr const char* kStandardStream = "-";

enum class Command { Export, Render, Import };

struct Conversion {
    Command command = Command::Export;
    std::string input;
    std::string output;
    ExportOptions options;  // the SAUCE date is filled in when the export is written
};

// The arguments as a conversion, or the usage error to report before the usage: its message is
// the problem, empty for a bare usage.
using Parsed = Result<Conversion>;

Parsed usageError(std::string problem) { return Status::failure(std::move(problem)); }

Parsed parseConversion(const std::vector<std::string>& arguments) {
    Conversion conversion;
    conversion.command = arguments[0] == "export"   ? Command::Export
                         : arguments[0] == "render" ? Command::Render
                                                    : Command::Import;
    struct TextOption {
        const char* name;
        std::string* text;
        std::size_t fieldSize;
        bool given = false;
    };
    std::array<TextOption, 3> textOptions{{
        {"--title", &conversion.options.sauceText.title, kSauceTitleSize},
        {"--author", &conversion.options.sauceText.author, kSauceAuthorSize},
        {"--group", &conversion.options.sauceText.group, kSauceGroupSize},
    }};
    std::vector<std::string> names;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // "-" is standard input or output; after "--" every argument is a name.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            names.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (conversion.command == Command::Export) {
            bool* flag = argument == "--sauce"      ? &conversion.options.sauce
                         : argument == "--terminal" ? &conversion.options.terminal
                         : argument == "--trim"     ? &conversion.options.trim
                                                    : nullptr;
            if (flag != nullptr) {
                *flag = true;
                continue;
            }
        }
        TextOption* option = nullptr;
        std::string value;
        for (TextOption& candidate : textOptions) {
            const std::string name = candidate.name;
            if (argument == name) {
                if (i + 1 == arguments.size()) return usageError(name + " needs a text");
                option = &candidate;
                value = arguments[++i];
            } else if (argument.rfind(name + "=", 0) == 0) {
                option = &candidate;
                value = argument.substr(name.size() + 1);
            }
        }
        if (option == nullptr || conversion.command != Command::Export) {
            return usageError("unknown option " + argument);
        }
        if (const Status fits = checkSauceField(value, option->fieldSize); !fits.ok) {
            return usageError(std::string(option->name) + ": the text " + fits.message);
        }
        *option->text = value;
        option->given = true;
    }
    for (const TextOption& option : textOptions) {
        if (option.given && !conversion.options.sauce) {
            return usageError(std::string(option.name) + " goes with --sauce");
        }
    }
    if (conversion.options.terminal && conversion.options.sauce) {
        return usageError("--sauce goes with the ANSI file, not with --terminal");
    }
    if (names.size() != 2) return usageError({});
    conversion.input = names[0];
    conversion.output = names[1];
    return conversion;
}

std::string displayName(const std::string& name, const char* stream) {
    return name == kStandardStream ? stream : name;
}

// The name as one word for a shell command line: quoted when it holds anything but the
// characters names usually have.
std::string shellWord(const std::string& name) {
    const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("._/+-,=:@%", c);
    });
    if (plain) return name;
    if (printable(name) != name) {
        // With control characters, the shell's $'...' form, every byte beyond printable ASCII
        // written out.
        static constexpr char kHex[] = "0123456789abcdef";
        std::string quoted = "$'";
        for (const char c : name) {
            const auto byte = static_cast<unsigned char>(c);
            if (c == '\'' || c == '\\') {
                quoted += {'\\', c};
            } else if (byte < 0x20 || byte >= 0x7F) {
                quoted += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
            } else {
                quoted += c;
            }
        }
        return quoted + "'";
    }
    std::string quoted = "'";
    for (const char c : name) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// One line of the converter's error output. Names in it come from the user and the system:
// their control characters are shown written out, so that they cannot act on the terminal.
void say(std::ostream& err, std::string_view line) {
    err << "telvar-cli: " << printable(line) << '\n';
}

Input inputOf(const std::string& file) {
    return file == kStandardStream ? Input::standardInputStream()
                                   : Input::file(file, FileKinds::AnyReadable);
}

Output outputOf(const std::string& file, const FileWriter& writeFile) {
    return file == kStandardStream ? Output::standardOutputStream() : Output::file(file, writeFile);
}

// The grid of the project named, or why it cannot be converted: it cannot be read, or it is ANSI
// art. A project of another size is converted, with a warning; so is one whose kept characters
// are damaged, without them.
Result<std::unique_ptr<CellGrid>> readProjectToConvert(const std::string& file, std::ostream& err) {
    const std::string name = displayName(file, "standard input");
    Result<ProjectRead> read = readProject(inputOf(file));
    if (!read.ok()) return Status::failure(name + ": " + read.message());
    ProjectRead& project = read.value();
    if (!project.grid) {
        return Status::failure(ansiArtNotAProjectText(name) + ": telvar-cli import " +
                               shellWord(file) + " OUT.ast");
    }
    if (!project.complete()) {
        say(err, "warning: " + name + " is " + readSizeText(project.size) +
                     ", not a complete project file (" + byteCountText(kProjectFileSize) +
                     "); missing values read as zero, extra bytes are ignored");
    }
    if (project.trailer == KeptTrailer::kDamaged) {
        say(err, "warning: " + keptCharactersDamagedText(name));
    }
    return std::move(project.grid);
}

// A write that failed, or whose new file may not survive a power cut, is no success.
Status statusOfWrite(const std::string& file, const WriteResult& written) {
    const std::string name = displayName(file, "standard output");
    switch (written.outcome) {
        case WriteResult::Outcome::kWritten:
            return Status::success();
        case WriteResult::Outcome::kWrittenFolderNotFlushed:
            return Status::failure(unflushedMessage(name, written.reason));
        case WriteResult::Outcome::kNotWritten:
            break;
    }
    return Status::failure(name + ": " + written.reason);
}

Status importArt(const Conversion& conversion, const FileWriter& writeFile, std::ostream& err) {
    const std::string name = displayName(conversion.input, "standard input");
    const Result<AnsiArtRead> read = readAnsiArt(inputOf(conversion.input), name);
    if (!read.ok()) return Status::failure(name + ": " + read.message());
    const AnsiArtRead& art = read.value();
    // Arguments the wrong way round would replace the art with a project made of it.
    if (!art.grid) {
        return Status::failure(name + " is a project, not ANSI art: telvar-cli export " +
                               shellWord(conversion.input) + " OUT.ans");
    }
    if (art.cutShort) {
        say(err, "warning: " + name + " is more than " + kLargestAnsiArtText + "; only its first " +
                     kLargestAnsiArtText + " were read");
    }
    std::istringstream warnings(art.import.warnings);
    for (std::string line; std::getline(warnings, line);) {
        say(err, "warning: " + line);
    }
    return statusOfWrite(conversion.output,
                         writeProject(outputOf(conversion.output, writeFile), *art.grid));
}

// The date is asked for only when a SAUCE record needs it.
Status convert(const Conversion& conversion, const std::function<SauceDate()>& today,
               const FileWriter& writeFile, std::ostream& err) {
    if (sameFile(inputOf(conversion.input), outputOf(conversion.output, writeFile))) {
        return Status::failure(displayName(conversion.output, "standard output") +
                               ": input and output are the same file");
    }
    if (conversion.command == Command::Import) return importArt(conversion, writeFile, err);
    const Result<std::unique_ptr<CellGrid>> grid = readProjectToConvert(conversion.input, err);
    if (!grid.ok()) return grid.status();
    if (conversion.command == Command::Export) {
        ExportOptions options = conversion.options;
        if (options.sauce) options.date = today();
        return statusOfWrite(conversion.output, writeExport(outputOf(conversion.output, writeFile),
                                                            *grid.value(), options));
    }
    const Result<std::vector<std::uint8_t>> png = encodeGridPng(*grid.value());
    if (!png.ok()) {
        return Status::failure(displayName(conversion.output, "standard output") + ": " +
                               png.message());
    }
    return statusOfWrite(conversion.output,
                         writeOutput(outputOf(conversion.output, writeFile), png.value()));
}

}  // namespace

SauceDate localToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

namespace {

int runWithDate(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                const std::function<SauceDate()>& today, const FileWriter& writeFile) {
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
        out << kUsage;
        return kExitOk;
    }
    if (arguments.size() == 1 && arguments[0] == "--version") {
        out << "telvar-cli " << kTelvarVersion << '\n';
        return kExitOk;
    }
    if (!arguments.empty() &&
        (arguments[0] == "export" || arguments[0] == "render" || arguments[0] == "import")) {
        const Parsed parsed = parseConversion(arguments);
        if (parsed.ok()) {
            const Status converted = convert(parsed.value(), today, writeFile, err);
            if (converted.ok) return kExitOk;
            say(err, converted.message);
            return kExitFailure;
        }
        if (!parsed.message().empty()) say(err, parsed.message());
    }
    err << kUsage;
    return kExitUsage;
}

}  // namespace

int runConverter(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    return runWithDate(arguments, out, err, localToday, {});
}

int runConverter(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                 SauceDate today) {
    return runWithDate(arguments, out, err, [today] { return today; }, {});
}

int runConverter(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                 SauceDate today, const FileWriter& writeFile) {
    return runWithDate(
        arguments, out, err, [today] { return today; }, writeFile);
}

}  // namespace telvar
