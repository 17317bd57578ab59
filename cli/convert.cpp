#include "cli/convert.h"

#include <filesystem>

#include "cli/png_writer.h"
#include "model/ansi_export.h"
#include "model/project_file.h"
#include "render/canvas_redraw.h"

namespace telvar {
namespace {

constexpr const char* kUsage =
    "usage: telvar-cli export PROJECT.ast OUT.ans\n"
    "       telvar-cli render PROJECT.ast OUT.png\n"
    "       telvar-cli --help\n"
    "\n"
    "  export  write the project's 80 x 1000 cells as an ANSI art file (1,200,000 bytes)\n"
    "  render  write the project's 640 x 16000 canvas, as a full redraw paints it, as a PNG\n"
    "\n"
    "A project file of another size than 1,621,620 bytes is still converted: missing values\n"
    "read as zero and extra bytes are ignored, with a warning.\n";

void reportFileError(std::ostream& err, const std::string& file, const std::string& reason) {
    err << "telvar-cli: " << file << ": " << reason << '\n';
}

// Reads the project; false (after reporting) when it cannot be opened.
bool readProjectForConversion(const std::string& file, CellGrid& grid, std::ostream& err) {
    const ProjectLoad load = loadProject(file, grid, FileKinds::AnyReadable);
    if (!load.status.ok) {
        reportFileError(err, file, load.status.reason);
        return false;
    }
    if (!load.complete()) {
        err << "telvar-cli: warning: " << file << " is " << projectSizeText(load.fileSize)
            << ", not a complete project file (1,621,620 bytes); missing values read as zero,"
               " extra bytes are ignored\n";
    }
    return true;
}

int exportCommand(const std::string& input, const std::string& output, std::ostream& err) {
    auto grid = makeCellGrid();
    if (!readProjectForConversion(input, *grid, err)) return kExitFailure;
    const FileStatus written = exportAnsi(output, *grid);
    if (!written.ok) {
        reportFileError(err, output, written.reason);
        return kExitFailure;
    }
    return kExitOk;
}

int renderCommand(const std::string& input, const std::string& output, std::ostream& err) {
    auto grid = makeCellGrid();
    if (!readProjectForConversion(input, *grid, err)) return kExitFailure;
    Surface canvas = makeSurface(kCanvasWidth, kCanvasHeight);
    redrawCanvas(*grid, canvas);
    const PngEncoding png = encodePng(canvas);
    if (!png.ok) {
        reportFileError(err, output, png.reason);
        return kExitFailure;
    }
    const FileStatus written = writeFileSafely(output, png.bytes);
    if (!written.ok) {
        reportFileError(err, output, written.reason);
        return kExitFailure;
    }
    return kExitOk;
}

}  // namespace

int runConverter(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
        out << kUsage;
        return kExitOk;
    }
    if (arguments.size() == 3 && arguments[0] == "export") {
        return exportCommand(arguments[1], arguments[2], err);
    }
    if (arguments.size() == 3 && arguments[0] == "render") {
        return renderCommand(arguments[1], arguments[2], err);
    }
    err << kUsage;
    return kExitUsage;
}

}  // namespace telvar
