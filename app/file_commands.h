// The "file" menu commands: open, save, export, quit and about.
#pragma once

#include <filesystem>

#include "app/app_state.h"
#include "platform/window_system.h"

namespace telvar {

FileRequest openProjectRequest();
FileRequest saveProjectRequest();
FileRequest exportAnsiRequest();

// The about box's text: title, version, and a line on what the tool does.
std::string aboutText(const BuildConstants& constants);

// Loads a project into the grid and redraws the canvas. A file that cannot be read leaves the
// grid and canvas as they were and says why; a file of the wrong size is loaded by the reader's
// rules (missing values read as 0, extra bytes are ignored) and then reported with its size.
void openProjectFile(AppState& state, WindowSystem& windows, const std::filesystem::path& path);

// Runs the command of a menu item; items no command uses are ignored.
void handleMenuEvent(AppState& state, WindowSystem& windows, std::int32_t item);

}  // namespace telvar
