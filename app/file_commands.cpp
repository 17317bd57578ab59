#include "app/file_commands.h"

#include <string>

#include "model/ansi_export.h"
#include "model/project_file.h"
#include "model/utf8_path.h"
#include "render/canvas_redraw.h"

namespace telvar {

FileRequest openProjectRequest() { return {"open file", "*.ast", "*.ast", 0}; }
FileRequest saveProjectRequest() { return {"save file", "*.ast", "*.ast", 0}; }
FileRequest exportAnsiRequest() { return {"export ANSI file", "*.ans", "*.ans", 0}; }

std::string aboutText(const BuildConstants& constants, const RecoveryKeeper* recovery) {
    return windowTitle(constants) + "\r" +
           "Shading tool for text-mode art: four block shades, 16 colours, ANSI export.\r" +
           "Ctrl+Z undo, Ctrl+Y redo." +
           (recovery ? "\rUnsaved work is kept in " + utf8Of(recovery->file()) + "." : "");
}

void openProjectFile(AppState& state, WindowSystem& windows, const std::filesystem::path& path) {
    // Read into a grid of its own: a file that fails part way, or that the user decides not to
    // open after all, leaves the work in hand untouched.
    std::unique_ptr<CellGrid> loaded = makeCellGrid();
    const ProjectLoad load = loadProject(path, *loaded);
    if (!load.status.ok) {
        windows.requesters().message("open",
                                     "Cannot open " + utf8Of(path) + ": " + load.status.reason);
        return;
    }
    // Any file can be read as a project, but one of another size is most likely the wrong file.
    const std::string projectSize = projectSizeText(kProjectFileSize);  // "1,621,620 bytes"
    if (!load.complete() &&
        !windows.requesters().question("open file",
                                       utf8Of(path) + " has " + projectSizeText(load.fileSize) +
                                           "; a project file has " +
                                           projectSize.substr(0, projectSize.find(' ')) +
                                           ".\rOpen it anyway? The painting will be replaced.",
                                       "open", "cancel")) {
        return;
    }
    state.grid = std::move(loaded);
    state.stroke = {};
    clearHistory(state.history);
    state.coveredEdits = ++state.edits;
    redrawCanvas(*state.grid, state.canvas);
}

std::string writeFailureMessage(const std::string& command, const std::string& name,
                                const FileStatus& status) {
    if (!status.unflushedFolder.empty()) return unflushedMessage(name, status);
    return "Cannot " + command + " " + name + ": " + status.reason;
}

namespace {

void openCommand(AppState& state, WindowSystem& windows) {
    const std::string name = windows.requesters().openFile(openProjectRequest());
    if (name.empty()) return;
    openProjectFile(state, windows, pathFromUtf8(name));
}

using GridWriter = FileStatus (*)(const std::filesystem::path&, const CellGrid&);

// "save" and "export": ask for a name, write the grid safely, and say why when that fails.
// True when the file holds the grid afterwards.
bool writeCommand(AppState& state, WindowSystem& windows, const FileRequest& request,
                  GridWriter write, const std::string& command) {
    const std::string name = windows.requesters().saveFile(request);
    if (name.empty()) return false;
    const FileStatus status = write(pathFromUtf8(name), *state.grid);
    if (!status.ok)
        windows.requesters().message(command, writeFailureMessage(command, name, status));
    return status.ok || !status.unflushedFolder.empty();
}

}  // namespace

void handleMenuEvent(AppState& state, WindowSystem& windows, std::int32_t item) {
    switch (item) {
        case kMenuOpen:
            openCommand(state, windows);
            break;
        case kMenuSave:
            if (writeCommand(state, windows, saveProjectRequest(), saveProject, "save")) {
                state.coveredEdits = state.edits;
            }
            break;
        case kMenuExport:
            writeCommand(state, windows, exportAnsiRequest(), exportAnsi, "export");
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
