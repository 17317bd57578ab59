// The "file" menu commands: open, save, export, quit and about.
#pragma once

#include <cstddef>
#include <filesystem>

#include "app/app_state.h"
#include "io/file_io.h"
#include "platform/window_system.h"

namespace telvar {

// The largest picture file "open" reads: the largest picture taken in (kLargestPicturePixels) as
// an uncompressed 8-bit RGBA PNG fits, so any real PNG or JPEG of it does. A larger file is
// refused before it is read into memory.
inline constexpr std::size_t kLargestPictureFileSize = std::size_t{256} * 1024 * 1024;
inline constexpr const char* kLargestPictureFileText = "256 MB";

FileRequest openProjectRequest();
FileRequest saveProjectRequest();
FileRequest exportAnsiRequest();

// The about box's text: title, version, a line on what the tool does, the undo keys, and, when
// there is a recovery file, the folder unsaved work is kept in and how many earlier runs' files
// it holds.
std::string aboutText(const BuildConstants& constants, const RecoveryKeeper* recovery = nullptr);

// Loads a project into the grid, redraws the canvas and clears the undo history. A file that
// cannot be read, or is not a regular file, leaves everything as it was and says why. A file of
// another size than a project file's is loaded by the reader's rules (missing values read as 0,
// extra bytes are ignored) only when the user says so in a question box. ANSI art (as
// looksLikeAnsiArt tells it) is imported in place of the painting when the user says so; what
// the grid could not hold of it is shown in a message box afterwards. A PNG or JPEG that is no
// project is, when the user says so, decoded by the window system's picture reader and shaded
// on the pickers' ramp with ordered dithering in place of the painting; it becomes the picture
// "show picture" shows, and the rows a taller picture leaves out are told in a message box.
// Opening a project or ANSI art leaves the picture as it is.
void openProjectFile(AppState& state, WindowSystem& windows, const std::filesystem::path& path);

// The message box text for a "save" or "export" of the named file that did not end well: why
// the old file was kept, or that the new one took the name but may not survive a power cut.
std::string writeFailureMessage(const std::string& command, const std::string& name,
                                const WriteResult& written);

// Runs the command of a menu item; items no command uses are ignored.
void handleMenuEvent(AppState& state, WindowSystem& windows, std::int32_t item);

}  // namespace telvar
