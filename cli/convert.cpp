/*
 * Turns a command line into one conversion between project files, ANSI art, terminal text and
 * images, and its outcome into messages and an exit code. runWithDate recognises the command,
 * parseConversion sorts and checks the arguments without touching a file, and convert then takes
 * the import, export or render path. Each path has its complete result in memory, as a grid or PNG
 * bytes, before it writes, so an input that cannot be read or decoded leaves the output alone.
 * Failures travel up as Status or Result values and are printed by runWithDate, while warnings go
 * straight to err through say. The date source and the file writer are handed down from the
 * runConverter overloads.
 */
#include "cli/convert.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <system_error>

#include "base/utf.h"
#include "base/version.h"
#include "formats/ansi_export.h"
#include "formats/ansi_import.h"
#include "formats/grid_png.h"
#include "formats/picture_file.h"
#include "formats/picture_kind.h"
#include "formats/picture_shading.h"
#include "formats/project_file.h"
#include "formats/terminal_export.h"
#include "model/palette.h"

namespace telvar {
namespace {

// The sizes, text limits, colour names and defaults stand here as plain text, while the code takes
// its own from constants such as kProjectFileSize, kSauceTitleSize, kColourNames and kDefaultRamp.
// A change to one of those needs this text changed by hand.
constexpr const char* kUsage =
    "usage: telvar-cli export [--sauce [--title T] [--author A] [--group G]] [--trim] PROJECT.ast "
    "OUT.ans\n"
    "       telvar-cli export --terminal [--trim] PROJECT.ast OUT.txt\n"
    "       telvar-cli render PROJECT.ast OUT.png\n"
    "       telvar-cli import ART.ans OUT.ast\n"
    "       telvar-cli import [--ramp C1,C2,C3,C4 | --ramp auto] [--dither D] PICTURE OUT.ast\n"
    "       telvar-cli --help\n"
    "       telvar-cli --version\n"
    "\n"
    "  export  write the project's 80 x 1000 cells as an ANSI art file (1,200,000 bytes)\n"
    "  render  write the project's 640 x 16000 canvas, as a full redraw paints it, as a PNG\n"
    "  import  read ANSI art into a project, each cell as the export would have written it;\n"
    "          or shade a PNG or JPEG picture on a ramp of four colours, 640 pixels wide,\n"
    "          at most 1000 rows (told by the file's content, not its name)\n"
    "\n"
    "  --sauce       follow the ANSI data with an end-of-file byte and a SAUCE record, so that\n"
    "                viewers show bright backgrounds instead of blinking\n"
    "  --title T     the record's title: at most 35 printable ASCII characters\n"
    "  --author A    its author: at most 20\n"
    "  --group G     its group: at most 20\n"
    "  --terminal    write UTF-8 text for terminals and less -R instead: a line per row, colour\n"
    "                codes any terminal shows, characters as Unicode (shades U+2591 to U+2593)\n"
    "  --trim        leave out the rows after the last one that shows anything\n"
    "  --ramp R      a picture's ramp, darkest first: four palette colours by number (0-15)\n"
    "                or name, e.g. 0,8,7,15 or black,dark-grey,light-grey,white (the default);\n"
    "                auto picks the ramp that fits the picture best and says which\n"
    "  --dither D    how a picture's cells take their levels: ordered (the default), none\n"
    "                (the nearest level) or diffusion (error diffusion)\n"
    "  --            ends the options: the names after it may start with -\n"
    "\n"
    "PROJECT and ART may be a named pipe or a device, and - reads standard input. OUT - writes\n"
    "standard output; a named pipe or a device is written straight; a symbolic link is followed\n"
    "and stays. Any other output is replaced safely: a failure leaves the old file as it was,\n"
    "except a failed flush of its folder once the new file holds the name, which is said.\n"
    "The colours' names: black, blue, green, cyan, red, magenta, brown, light-grey,\n"
    "dark-grey, light-blue, light-green, light-cyan, light-red, light-magenta, yellow, white.\n"
    "A project file of another size than 1,621,620 bytes is still converted: missing values\n"
    "read as zero and extra bytes are ignored, with a warning.\n";

// Compared with the whole name, so a file that is really called "-" can still be reached as "./-".
constexpr const char* kStandardStream = "-";

// A new command needs its word in runWithDate's test and in parseConversion, which takes any word
// other than export and render as Import.
enum class Command { Export, Render, Import };

using RampIndices = std::array<std::int32_t, 4>;  // palette indices, PC order

// black, dark-grey, light-grey, white.
constexpr RampIndices kDefaultRamp = {0, 8, 7, 15};

// How an imported picture is shaded.
struct PictureOptions {
    std::optional<RampIndices> ramp = kDefaultRamp;  // none: the best ramp for the picture
    Dithering dithering = Dithering::Ordered;
    const char* given = nullptr;  // the first of --ramp and --dither given, for the usage error
};

// Filled by parseConversion and only read after that. The export options stay at their defaults
// for render and import, and the picture options for export and render, because the parser refuses
// an option given to a command that does not take it.
struct Conversion {
    Command command = Command::Export;
    std::string input;
    std::string output;
    ExportOptions options;  // the SAUCE date is filled in when the export is written
    PictureOptions picture;
};

// The arguments as a conversion, or the usage error to report before the usage: its message is
// the problem, empty for a bare usage.
using Parsed = Result<Conversion>;

Parsed usageError(std::string problem) { return Status::failure(std::move(problem)); }

// The value of an option given as "--name VALUE" or "--name=VALUE" at arguments[i], stepping i
// past it; none when the argument is not that option. A missing value is the usage error.
std::optional<Result<std::string>> optionValue(const std::vector<std::string>& arguments,
                                               std::size_t& i, const std::string& name,
                                               const char* needs) {
    const std::string& argument = arguments[i];
    if (argument == name) {
        // Tested before i moves, so that the step below cannot run past the last argument.
        if (i + 1 == arguments.size()) return Status::failure(name + " needs " + needs);
        // The next argument is the value whatever it looks like, even when it starts with a dash.
        // i is left on the value, and the caller's loop then steps to the argument after it.
        return arguments[++i];
    }
    // Searching backwards from position 0 can match only at the front, so this is a "starts with"
    // test. For "--ramp=auto" the name has 6 characters and the value starts at 7; "--ramp=" gives
    // an empty value, not a missing one.
    if (argument.rfind(name + "=", 0) == 0) return argument.substr(name.size() + 1);
    return std::nullopt;
}

// "0,8,7,15", "black,dark-grey,light-grey,white" or a mix, as palette indices; "auto" as none.
Result<std::optional<RampIndices>> parseRamp(const std::string& text) {
    // A successful result that holds no ramp, which importPicture later takes as the order to
    // choose one.
    if (text == "auto") return std::optional<RampIndices>();
    std::vector<std::string> colours;
    // Splits at each comma and keeps empty pieces, so that they are counted and refused below:
    // "0,8,7,15," makes five pieces, and an empty text makes one.
    for (std::size_t start = 0;;) {
        const std::size_t comma = text.find(',', start);
        // For the last piece comma is npos, and npos - start is still far longer than the text, so
        // substr stops at its end.
        colours.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // Must come before the loop below, which uses the piece's number as an index into the
    // four-element ramp.
    if (colours.size() != 4) {
        return Status::failure("--ramp: " + text + " is " + std::to_string(colours.size()) +
                               (colours.size() == 1 ? " colour" : " colours") +
                               "; a ramp is four, or auto");
    }
    RampIndices ramp{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const std::string& colour = colours[i];
        // A name's position in kColourNames is its palette index, so the order of that table
        // matters. The match is exact, capitals included.
        const auto named = std::find(kColourNames.begin(), kColourNames.end(), colour);
        if (named != kColourNames.end()) {
            ramp[i] = static_cast<std::int32_t>(named - kColourNames.begin());
        } else if (!colour.empty() && colour.size() <= 2 &&
                   std::all_of(colour.begin(), colour.end(),
                               [](char c) { return c >= '0' && c <= '9'; }) &&
                   std::stoi(colour) < static_cast<int>(kColourNames.size())) {
            // The tests above leave one or two digits, so std::stoi can neither throw nor
            // overflow. "07" is read as 7, and a number equal to or above the count of names is
            // refused. The colours stay in the order given, repeats included.
            ramp[i] = std::stoi(colour);
        } else {
            return Status::failure("--ramp: \"" + colour +
                                   "\" is not a colour: a number 0-15 or a name such as dark-grey");
        }
    }
    return std::optional<RampIndices>(ramp);
}

// One of kDitheringNames.
Result<Dithering> parseDithering(const std::string& text) {
    if (const std::optional<Dithering> dithering = ditheringNamed(text)) return *dithering;
    return Status::failure("--dither: \"" + text + "\" is not ordered, none or diffusion");
}

// Whether arguments[i] is --ramp or --dither; a value they cannot take is the usage error.
std::optional<Status> parsePictureOption(const std::vector<std::string>& arguments, std::size_t& i,
                                         PictureOptions& options) {
    // There are three outcomes: none means the argument is something else and i has not moved,
    // success means the option and its value are used up, and a failure carries the message for
    // the usage error.
    if (std::optional<Result<std::string>> value =
            optionValue(arguments, i, "--ramp", "four colours or auto")) {
        if (!value->ok()) return value->status();
        Result<std::optional<RampIndices>> ramp = parseRamp(value->value());
        if (!ramp.ok()) return ramp.status();
        // Replaces the default ramp, or an earlier --ramp, so the last one given counts. With auto
        // this empties the field.
        options.ramp = ramp.value();
        // Both fields have defaults, so their values cannot show whether the user asked for
        // anything; this pointer can. importInput needs it to refuse picture options given with
        // ANSI art.
        if (options.given == nullptr) options.given = "--ramp";
        return Status::success();
    }
    if (std::optional<Result<std::string>> value =
            optionValue(arguments, i, "--dither", "ordered, none or diffusion")) {
        if (!value->ok()) return value->status();
        Result<Dithering> dithering = parseDithering(value->value());
        if (!dithering.ok()) return dithering.status();
        options.dithering = dithering.value();
        if (options.given == nullptr) options.given = "--dither";
        return Status::success();
    }
    return std::nullopt;
}

// Goes through the arguments once, sorting them into names and options in whatever order they
// come, and then checks the rules that need the whole line. The caller must have made sure that
// arguments[0] exists and is one of the three commands.
Parsed parseConversion(const std::vector<std::string>& arguments) {
    Conversion conversion;
    conversion.command = arguments[0] == "export"   ? Command::Export
                         : arguments[0] == "render" ? Command::Render
                                                    : Command::Import;
    // One row for each option that takes a text. text points into the local conversion, so an
    // accepted value is stored in its place directly.
    struct TextOption {
        const char* name;
        std::string* text;
        std::size_t fieldSize;
        // Kept apart from the text, since an empty text alone would not show whether the option
        // was there.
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
        // Tried for import only; under another command --ramp and --dither fall through to the
        // unknown option error.
        if (conversion.command == Command::Import) {
            if (const std::optional<Status> picture =
                    parsePictureOption(arguments, i, conversion.picture)) {
                if (!picture->ok) return picture.value();
                continue;
            }
        }
        if (conversion.command == Command::Export) {
            // Flags are matched as whole words, so "--trim=1" is not one and ends as an unknown
            // option.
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
        // argument stays bound to the option word even after i has moved to the value, so the
        // remaining candidates are still compared with the option and not with the user's text.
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
        // The text options are matched for every command, so this also refuses --title under
        // render or import.
        if (option == nullptr || conversion.command != Command::Export) {
            return usageError("unknown option " + argument);
        }
        // Checked here so that a text that does not fit its field stops the run before a file is
        // opened. The returned message completes the sentence begun with the option's name.
        if (const Status fits = checkSauceField(value, option->fieldSize); !fits.ok) {
            return usageError(std::string(option->name) + ": the text " + fits.message);
        }
        *option->text = value;
        option->given = true;
    }
    // Has to wait until the loop is over, because --sauce may follow the option that depends on
    // it: "--title T --sauce" is valid.
    for (const TextOption& option : textOptions) {
        if (option.given && !conversion.options.sauce) {
            return usageError(std::string(option.name) + " goes with --sauce");
        }
    }
    // A --title, --author or --group given with --terminal and no --sauce has already been refused
    // above.
    if (conversion.options.terminal && conversion.options.sauce) {
        return usageError("--sauce goes with the ANSI file, not with --terminal");
    }
    // Too few or too many names give an empty problem, which makes runWithDate print the usage
    // with no message before it.
    if (names.size() != 2) return usageError({});
    conversion.input = names[0];
    conversion.output = names[1];
    return conversion;
}

// For messages only; inputOf and outputOf need the name as it was given.
std::string displayName(const std::string& name, const char* stream) {
    return name == kStandardStream ? stream : name;
}

// The name as one word for a shell command line: quoted when it holds anything but the
// characters names usually have.
std::string shellWord(const std::string& name) {
    // The cast matters where char is signed: std::isalnum takes no negative values other than EOF.
    // An empty name does not count as plain, as it would vanish from the suggested command.
    const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("._/+-,=:@%", c);
    });
    if (plain) return name;
    // say passes the message through printable, which would rewrite such a name inside ordinary
    // quotes, and the copied command would then name another file.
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
                // Both hex digits are always written, so a letter or digit after them is not read
                // as part of the byte: 0x1B becomes \x1b, from the high half 1 and the low half b.
                quoted += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
            } else {
                quoted += c;
            }
        }
        return quoted + "'";
    }
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes, so a quote in the name closes them, adds an
    // escaped quote and opens them again: it's becomes 'it'\''s'.
    for (const char c : name) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// One line of the converter's error output. Names in it come from the user and the system:
// their control characters are shown written out, so that they cannot act on the terminal.
void say(std::ostream& err, std::string_view line) {
    // The line break is added after printable has run, so the one that ends the message stays
    // real.
    err << "telvar-cli: " << printable(line) << '\n';
}

Input inputOf(const std::string& file) {
    return file == kStandardStream ? Input::standardInputStream()
                                   : Input::file(file, FileKinds::AnyReadable);
}

// The writer serves named outputs only; standard output does not go through it.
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
    // A read that succeeded without a grid has found ANSI art. The suggested command is built from
    // file and not from name, so that "-" stays "-" instead of becoming "standard input".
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
    // project refers into the local read, and a unique_ptr cannot be copied, so the grid has to be
    // moved out explicitly.
    return std::move(project.grid);
}

// A write that failed, or whose new file may not survive a power cut, is no success.
Status statusOfWrite(const std::string& file, const WriteResult& written) {
    const std::string name = displayName(file, "standard output");
    // There is no default case, which lets the compiler warn when an outcome is added and not
    // handled. kNotWritten leaves the switch for the failure below it.
    switch (written.outcome) {
        case WriteResult::Outcome::kWritten:
            return Status::success();
        // The new file is already in place here, yet the run still ends with kExitFailure and a
        // message of its own.
        case WriteResult::Outcome::kWrittenFolderNotFlushed:
            return Status::failure(unflushedMessage(name, written.reason));
        case WriteResult::Outcome::kNotWritten:
            break;
    }
    return Status::failure(name + ": " + written.reason);
}

// How a conversion ended: its status, and whether a failure is a usage error, which only the
// input's content showed (a picture's options given with ANSI art).
struct Converted {
    Status status;
    // When set, runWithDate prints the usage after the message and returns kExitUsage instead of
    // kExitFailure.
    bool usage = false;
};

// "1,204": thousands set apart by commas.
std::string countText(std::int64_t count) {
    std::string digits = std::to_string(count);
    // Works from the right, so an inserted comma does not shift the places still to come: 1234567
    // has 7 digits and gets commas at 4 and then 1, giving 1,234,567. The position is signed
    // because it ends at or below zero. The count must not be negative, as a minus sign would be
    // taken for a digit.
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<std::size_t>(at), 1, ',');
    }
    return digits;
}

// Writes the form parseRamp reads, so a ramp reported for auto can be given back to --ramp. Each
// index must lie within kColourNames; it is not checked here.
std::string rampText(const RampIndices& ramp) {
    std::string text;
    for (const std::int32_t index : ramp) {
        if (!text.empty()) text += ',';
        text += kColourNames[static_cast<std::size_t>(index)];
    }
    return text;
}

// A picture file of this size at most is read.
constexpr const char* kLargestPictureFileText = kLargestAnsiArtText;

// A JPEG is decoded at a reduced scale (PictureDecoding) down to one and a half times the 640
// pixels the conversion scales it to: a 1920-pixel photograph at 1/2, one of 4000 at 1/4. The
// shading of the smaller decoding differs from the whole one's in a few cells at most.
constexpr std::int32_t kLeastPictureWidth = 960;

Status importPicture(const Conversion& conversion, const InputStart& start,
                     const FileWriter& writeFile, std::ostream& out, std::ostream& err) {
    const std::string name = displayName(conversion.input, "standard input");
    // The beginning of a picture is not enough to convert, so a file over the limit fails here,
    // while importInput converts the first part of ANSI art that is too long and warns.
    if (start.goesOn) {
        return Status::failure(name + ": the picture file is more than " + kLargestPictureFileText +
                               "; at most " + kLargestPictureFileText + " are read");
    }
    const Result<Picture> picture = decodePicture(start.bytes, name, {kLeastPictureWidth});
    if (!picture.ok()) return picture.status();
    const RampIndices indices =
        conversion.picture.ramp ? *conversion.picture.ramp : bestRamp(picture.value());
    // Only a ramp the user did not choose is reported. That happens before shading and writing, so
    // the line appears even if the write then fails.
    if (!conversion.picture.ramp) {
        // Standard output may be the project itself.
        (conversion.output == kStandardStream ? err : out) << "ramp: " << rampText(indices) << '\n';
    }
    // Built on the first picture import and kept for the rest of the process.
    static const Palette palette = buildPalette();
    Ramp ramp{};
    for (std::size_t i = 0; i < ramp.size(); ++i) {
        // Up to here the ramp is palette indices, which have names to report; shadePicture takes
        // the colours themselves.
        ramp[i] = palette[static_cast<std::size_t>(indices[i])];
    }
    const PictureShading shading =
        shadePicture(picture.value(), ramp, conversion.picture.dithering);
    // Rows that do not fit the grid cost a warning, not the conversion: 1204 of them are reported
    // as "1,204 rows were left out".
    if (shading.rowsLeftOut > 0) {
        say(err, "warning: " + name + ": " + countText(shading.rowsLeftOut) +
                     (shading.rowsLeftOut == 1 ? " row was" : " rows were") +
                     " left out (the grid has " + std::to_string(kShownRows) + ")");
    }
    return statusOfWrite(conversion.output,
                         writeProject(outputOf(conversion.output, writeFile), *shading.grid));
}

// ANSI art or a picture, told by its content.
Converted importInput(const Conversion& conversion, const FileWriter& writeFile, std::ostream& out,
                      std::ostream& err) {
    const std::string name = displayName(conversion.input, "standard input");
    // The input is read once and both kinds are told from the same bytes, because a pipe or
    // standard input could not be read a second time. The one limit therefore holds for pictures
    // too.
    const Result<InputStart> read = readInput(inputOf(conversion.input), kLargestAnsiArt);
    if (!read.ok()) return {Status::failure(name + ": " + read.message())};
    // Pictures are picked out first, so ansiArtOf sees only bytes that were not recognised as one.
    if (pictureKindOf(read.value().bytes) != PictureKind::None) {
        return {importPicture(conversion, read.value(), writeFile, out, err)};
    }
    const AnsiArtRead art = ansiArtOf(read.value(), name);
    // Arguments the wrong way round would replace the art with a project made of it.
    if (!art.grid) {
        return {Status::failure(name + " is a project, not ANSI art: telvar-cli export " +
                                shellWord(conversion.input) + " OUT.ans")};
    }
    // Comes after the project test, so a project given with --ramp gets the hint about export and
    // not this usage error.
    if (conversion.picture.given != nullptr) {
        return {Status::failure(std::string(conversion.picture.given) +
                                " goes with a picture, not with ANSI art"),
                true};
    }
    if (art.cutShort) {
        say(err, "warning: " + name + " is more than " + kLargestAnsiArtText + "; only its first " +
                     kLargestAnsiArtText + " were read");
    }
    // The warnings arrive as one text with a line for each. They are split because say puts its
    // prefix before a single line and would write out the breaks inside it.
    std::istringstream warnings(art.import.warnings);
    for (std::string line; std::getline(warnings, line);) {
        say(err, "warning: " + line);
    }
    return {statusOfWrite(conversion.output,
                          writeProject(outputOf(conversion.output, writeFile), *art.grid))};
}

// The date is asked for only when a SAUCE record needs it.
Converted convert(const Conversion& conversion, const std::function<SauceDate()>& today,
                  const FileWriter& writeFile, std::ostream& out, std::ostream& err) {
    // Comes first for all three commands, before the input is read, since writing would replace
    // the very file being converted. It counts as an ordinary failure, so the usage is not shown.
    if (sameFile(inputOf(conversion.input), outputOf(conversion.output, writeFile))) {
        return {Status::failure(displayName(conversion.output, "standard output") +
                                ": input and output are the same file")};
    }
    if (conversion.command == Command::Import) {
        return importInput(conversion, writeFile, out, err);
    }
    // Export and render share this step; import has already returned.
    const Result<std::unique_ptr<CellGrid>> grid = readProjectToConvert(conversion.input, err);
    if (!grid.ok()) return {grid.status()};
    if (conversion.command == Command::Export) {
        // A copy, because the conversion is const and the date still has to be filled in.
        ExportOptions options = conversion.options;
        if (options.sauce) options.date = today();
        return {statusOfWrite(conversion.output, writeExport(outputOf(conversion.output, writeFile),
                                                             *grid.value(), options))};
    }
    // The PNG is finished in memory before the output is written, so a failed encoding leaves an
    // existing file as it was.
    const Result<std::vector<std::uint8_t>> png = encodeGridPng(*grid.value());
    if (!png.ok()) {
        return {Status::failure(displayName(conversion.output, "standard output") + ": " +
                                png.message())};
    }
    return {statusOfWrite(conversion.output,
                          writeOutput(outputOf(conversion.output, writeFile), png.value()))};
}

}  // namespace

// The C library counts years from 1900 and months from 0, so tm_year 100 means 2000 and tm_mon 0
// becomes 1; tm_mday already starts at 1. localtime_r fills the caller's struct and not a shared
// one.
SauceDate localToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

namespace {

// The common body of the runConverter overloads, which differ only in where the date and the
// writer come from. Each path through it ends in one of the three exit codes.
int runWithDate(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                const std::function<SauceDate()>& today, const FileWriter& writeFile) {
    // Help is recognised only as the sole argument; after a command, parseConversion refuses it as
    // an unknown option.
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
        out << kUsage;
        return kExitOk;
    }
    if (arguments.size() == 1 && arguments[0] == "--version") {
        out << "telvar-cli " << kTelvarVersion << '\n';
        return kExitOk;
    }
    // Guarantees what parseConversion relies on: a first argument that is one of the three
    // commands.
    if (!arguments.empty() &&
        (arguments[0] == "export" || arguments[0] == "render" || arguments[0] == "import")) {
        const Parsed parsed = parseConversion(arguments);
        if (parsed.ok()) {
            const Converted converted = convert(parsed.value(), today, writeFile, out, err);
            if (converted.status.ok) return kExitOk;
            say(err, converted.status.message);
            // A usage error found during the conversion does not return here but goes on to the
            // usage text, as a parsing error does.
            if (!converted.usage) return kExitFailure;
        } else if (!parsed.message().empty()) {
            say(err, parsed.message());
        }
    }
    // Reached with no arguments, an unknown command, or a usage error whose message, if it has
    // one, is already printed. The usage goes to err here, whereas --help writes it to out.
    err << kUsage;
    return kExitUsage;
}

}  // namespace

// localToday is passed as a function and not called, so the clock is read only if a SAUCE record
// is written. The empty writer means the caller supplies none of its own.
int runConverter(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    return runWithDate(arguments, out, err, localToday, {});
}

// The lambda holds its own copy of the date and returns it whenever it is asked.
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
