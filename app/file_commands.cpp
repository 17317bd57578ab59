#include "app/file_commands.h"

#include <algorithm>
#include <memory>
#include <string>

#include "base/utf.h"
#include "base/version.h"
#include "formats/ansi_export.h"
#include "formats/ansi_import.h"
#include "formats/picture_kind.h"
#include "formats/picture_shading.h"
#include "formats/project_file.h"
#include "render/canvas_redraw.h"

namespace telvar {

// "open" shows projects first; ANSI art, which it offers to import, is the second choice, and
// pictures, which it offers to shade, the third.
FileRequest openProjectRequest() {
    return {"open file", "*.ast", {"*.ast", "*.ans", "*.png *.jpg *.jpeg"}, 0};
}
FileRequest saveProjectRequest() { return {"save file", "*.ast", {"*.ast"}, 0}; }
FileRequest exportAnsiRequest() { return {"export ANSI file", "*.ans", {"*.ans"}, 0}; }

std::string aboutText(const BuildConstants& constants, const RecoveryKeeper* recovery) {
    std::string text = windowTitle(constants) + "\r" + "telvar " + kTelvarVersion + "\r" +
                       "Shading tool for text-mode art: four block shades, 16 colours, ANSI "
                       "export.\r" +
                       "Ctrl+Z undo, Ctrl+Y redo.";
    if (!recovery) return text;
    // Counted when the box opens: other running programs add theirs too.
    const std::size_t earlier = earlierRuns(recovery->folder()).size();
    text += "\rUnsaved work is kept in " + printable(utf8Of(recovery->folder())) +
            " (this run: " + printable(utf8Of(recovery->file().filename())) + ").";
    if (earlier == 0) return text + "\rIt holds no earlier run's unsaved work.";
    return text + "\rIt holds the unsaved work of " + std::to_string(earlier) +
           (earlier == 1 ? " earlier run" : " earlier runs") + "; \"open\" opens any of them.";
}

namespace {

// Whether a file of that size holds a project: a project's size, or a grid followed by a trailer
// of kept characters.
bool holdsProject(const std::filesystem::path& path, std::uintmax_t size) {
    if (size == kProjectFileSize) return true;
    if (size <= kProjectFileSize || size > kLargestProjectFileSize) return false;
    const Result<InputStart> start = readInput(Input::file(path), kProjectFileSize + 4);
    return start.ok() && hasKeptTrailer(start.value().bytes);
}

// The painting gives way to a grid read from a file: the canvas shows it and a new history
// starts, since no step of the old one applies to it.
void replacePainting(AppState& state, std::unique_ptr<CellGrid> grid) {
    state.grid = std::move(grid);
    state.stroke = {};
    clearHistory(state.history);
    ++state.edits;
    redrawCanvas(*state.grid, state.canvas);
}

void reportOpenFailure(WindowSystem& windows, const std::string& name, const Status& status) {
    windows.requesters().message("open", "Cannot open " + name + ": " + printable(status.message));
}

// ANSI art is not a project, but the user may take it in as the painting.
void importArtFile(AppState& state, WindowSystem& windows, const std::filesystem::path& path) {
    // Names are shown with their control characters written out (printable).
    const std::string name = printable(utf8Of(path));
    if (!windows.requesters().question(
            "open file",
            ansiArtNotAProjectText(name) + ".\rImport it? The painting will be replaced.", "import",
            "cancel")) {
        return;
    }
    Result<AnsiArtRead> read = readAnsiArt(Input::file(path), name);
    if (!read.ok()) {
        reportOpenFailure(windows, name, read.status());
        return;
    }
    AnsiArtRead& art = read.value();
    if (!art.grid) return;  // it became a project's size since it was looked at: nothing to import
    std::string warnings = art.import.warnings;
    if (art.cutShort) {
        warnings.insert(0, name + ": more than " + kLargestAnsiArtText + "; only the first " +
                               kLargestAnsiArtText + " were read\n");
    }
    // The imported painting is no project file yet: like a stroke, it is a change that only a
    // save covers, and the recovery file keeps it until then.
    replacePainting(state, std::move(art.grid));
    if (warnings.empty()) return;
    warnings.pop_back();  // the last line's end
    std::replace(warnings.begin(), warnings.end(), '\n', '\r');
    windows.requesters().message("import", warnings);
}

// A PNG or JPEG, as its first bytes tell, that is no project: a project's size, or a grid with
// its kept characters, is opened as a project whatever its first bytes are.
bool isPictureFile(const std::filesystem::path& path) {
    const std::optional<std::uintmax_t> size = regularFileSize(path);
    if (!size || holdsProject(path, *size)) return false;
    const Result<InputStart> start = readInput(Input::file(path), kPictureSignatureSize);
    return start.ok() && pictureKindOf(start.value().bytes) != PictureKind::None;
}

// A picture is not a project, but the user may have it shaded as the painting, on the ramp the
// pickers show, with ordered dithering. It becomes the picture "show picture" shows.
void shadePictureFile(AppState& state, WindowSystem& windows, const std::filesystem::path& path,
                      const std::string& name) {
    if (!windows.requesters().question(
            "open file",
            name + " is a picture.\rShade it with the current ramp? The painting will be replaced.",
            "shade", "cancel")) {
        return;
    }
    const Result<InputStart> read = readInput(Input::file(path), kLargestPictureFileSize);
    if (!read.ok()) {
        reportOpenFailure(windows, name, read.status());
        return;
    }
    if (read.value().goesOn) {
        reportOpenFailure(
            windows, name,
            Status::failure(std::string("the file is larger than ") + kLargestPictureFileText +
                            ", more than a picture may be"));
        return;
    }
    const Result<Picture> picture = windows.pictureReader().read(read.value().bytes);
    if (!picture.ok()) {
        reportOpenFailure(windows, name, picture.status());
        return;
    }
    PictureShading shading =
        shadePicture(picture.value(), state.tileCache.ramp, Dithering::Ordered);
    // The shown picture gives way to the new one before the old one's pixels go.
    windows.setCanvasOverlay(kCanvas, nullptr);
    state.picture = scaledPicture(picture.value());
    // Like an imported painting, it is a change that only a save covers, and the recovery file
    // keeps it until then.
    replacePainting(state, std::move(shading.grid));
    if (state.showPicture) windows.setCanvasOverlay(kCanvas, &state.picture);
    if (shading.rowsLeftOut > 0) {
        windows.requesters().message(
            "import", name + ": the picture is taller than the painting's " +
                          std::to_string(kShownRows) + " rows; its lowest " +
                          std::to_string(shading.rowsLeftOut) +
                          (shading.rowsLeftOut == 1 ? " row was" : " rows were") + " left out.");
    }
}

}  // namespace

void openProjectFile(AppState& state, WindowSystem& windows, const std::filesystem::path& path) {
    // Names are shown with their control characters written out (printable).
    const std::string name = printable(utf8Of(path));
    if (isPictureFile(path)) {
        shadePictureFile(state, windows, path, name);
        return;
    }
    Result<ProjectRead> read = readProject(Input::file(path));
    if (!read.ok()) {
        reportOpenFailure(windows, name, read.status());
        return;
    }
    ProjectRead& project = read.value();
    if (!project.grid) {
        importArtFile(state, windows, path);
        return;
    }
    // Any file can be read as a project, but one of another size is most likely the wrong file.
    // It was read into a grid of its own: if the user decides not to open it after all, the work
    // in hand stays untouched.
    const std::string projectSize = byteCountText(kProjectFileSize);  // "1,621,620 bytes"
    if (!project.complete() &&
        !windows.requesters().question("open file",
                                       name + " has " + readSizeText(project.size) +
                                           "; a project file has " +
                                           projectSize.substr(0, projectSize.find(' ')) +
                                           ".\rOpen it anyway? The painting will be replaced.",
                                       "open", "cancel")) {
        return;
    }
    replacePainting(state, std::move(project.grid));
    state.coveredEdits = state.edits;  // the file holds the painting as it now is
    if (project.trailer == KeptTrailer::kDamaged) {
        // The grid opened whole; only the characters kept over it are gone, and the user must
        // know before a save writes the project without them.
        windows.requesters().message("open", keptCharactersDamagedText(name));
    }
}

std::string writeFailureMessage(const std::string& command, const std::string& name,
                                const WriteResult& written) {
    // The name and the folder in the reason are shown with their control characters written out.
    const std::string shownName = printable(name);
    const std::string reason = printable(written.reason);
    if (written.holdsNewContent()) return unflushedMessage(shownName, reason);
    return "Cannot " + command + " " + shownName + ": " + reason;
}

namespace {

void openCommand(AppState& state, WindowSystem& windows) {
    const std::string name = windows.requesters().openFile(openProjectRequest());
    if (name.empty()) return;
    openProjectFile(state, windows, pathFromUtf8(name));
}

WriteResult saveGrid(const std::filesystem::path& path, const CellGrid& grid) {
    return writeProject(Output::file(path), grid);
}

WriteResult exportGrid(const std::filesystem::path& path, const CellGrid& grid) {
    return writeExport(Output::file(path), grid);
}

using GridWriter = WriteResult (*)(const std::filesystem::path&, const CellGrid&);

// A file of the other kind is most likely not the one the user means to replace: an export over
// a project loses the ramps its cells were painted with, a save over ANSI art the art. A new
// name, an empty file or a file of the same kind is replaced without a question.
bool mayReplace(WindowSystem& windows, const std::string& command, const std::string& name,
                const std::filesystem::path& path, bool writesProject) {
    const std::optional<std::uintmax_t> size = regularFileSize(path);
    if (!size || *size == 0 || holdsProject(path, *size) == writesProject) return true;
    const std::string text =
        writesProject ? name + " is not a telvar project.\rReplace it with the project?"
                      : name + " holds a telvar project.\rReplace it with the ANSI export?";
    return windows.requesters().question(command, text, "replace", "cancel");
}

// "save" and "export": ask for a name, write the grid safely, and say why when that fails.
// True when the file holds the grid afterwards.
bool writeCommand(AppState& state, WindowSystem& windows, const FileRequest& request,
                  GridWriter write, const std::string& command, bool writesProject) {
    const std::string name = windows.requesters().saveFile(request);
    if (name.empty()) return false;
    const std::filesystem::path path = pathFromUtf8(name);
    if (!mayReplace(windows, command, printable(name), path, writesProject)) return false;
    const WriteResult written = write(path, *state.grid);
    if (!written.complete()) {
        windows.requesters().message(command, writeFailureMessage(command, name, written));
    }
    return written.holdsNewContent();
}

}  // namespace

void handleMenuEvent(AppState& state, WindowSystem& windows, std::int32_t item) {
    switch (item) {
        case kMenuOpen:
            openCommand(state, windows);
            break;
        case kMenuSave:
            if (writeCommand(state, windows, saveProjectRequest(), saveGrid, "save", true)) {
                state.coveredEdits = state.edits;
            }
            break;
        case kMenuExport:
            writeCommand(state, windows, exportAnsiRequest(), exportGrid, "export", false);
            break;
        case kMenuQuit:
            state.quit = true;
            break;
        case kMenuAbout:
            windows.requesters().message("about", aboutText(state.constants, state.recovery.get()));
            break;
        default:
            break;
    }
}

}  // namespace telvar
