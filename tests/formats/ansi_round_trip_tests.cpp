// Art made the way ANSI editors write it, imported and exported: a real ANSI viewer (ansilove)
// shows the export cell for cell as it shows the original, within the grid's 80 columns.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "formats/ansi_export.h"
#include "formats/ansi_import.h"
#include "support/art_pieces.h"
#include "support/png_reader.h"
#include "support/temp_folder.h"

namespace telvar {
namespace {

using testing_support::readBytes;
using testing_support::TempFolder;
using testing_support::writeBytes;

// The viewer's picture of the file; blink is a bright background when iceColours, and otherwise
// as the file's SAUCE record says (-S), the way the import reads it.
testing::DecodedPng render(const std::filesystem::path& art, const std::string& options) {
    const std::filesystem::path png = art.string() + ".png";
    const std::string command =
        "ansilove -q " + options + " -o '" + png.string() + "' '" + art.string() + "' > /dev/null";
    if (std::system(command.c_str()) != 0) return {};
    return testing::decodePng(readBytes(png));
}

// The view options that read blink as the import reads the piece: a record's iCE flag where it
// has one, bright backgrounds where it has none.
std::string viewOptions(const testing::ArtPiece& piece) { return piece.sauce ? "-S" : "-i"; }

TEST(AnsiRoundTrip, AViewerShowsTheExportCellForCellAsTheOriginal) {
    if (std::system("command -v ansilove > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "ansilove is not installed";
    }
    TempFolder folder;
    for (const testing::ArtPiece& piece : testing::artPieces()) {
        SCOPED_TRACE(piece.name);
        auto grid = makeCellGrid();
        const AnsiImport read = importAnsi(piece.bytes, piece.name, *grid);
        // Everything lies within the grid: nothing is left out, and the kept cells are said.
        EXPECT_LT(read.lastColumn, kShownColumns);
        EXPECT_EQ(read.lastRow, piece.rows - 1);
        EXPECT_EQ(read.warnings.find("left out"), std::string::npos) << read.warnings;
        EXPECT_GT(read.keptHalfBlocks + read.keptOther, 0);

        const std::filesystem::path original = folder.path() / piece.name;
        const std::filesystem::path exported = folder.path() / ("export-" + piece.name);
        writeBytes(original, piece.bytes);
        writeBytes(exported, encodeAnsi(*grid));
        const testing::DecodedPng shown = render(original, viewOptions(piece));
        // The export has no record; its blink always means a bright background.
        const testing::DecodedPng again = render(exported, "-i");
        ASSERT_TRUE(shown.ok && again.ok);
        ASSERT_EQ(shown.width, 640u);
        ASSERT_EQ(again.width, 640u);
        const auto height = static_cast<std::uint32_t>(piece.rows * kCellHeight);
        ASSERT_GE(shown.height, height);
        ASSERT_GE(again.height, height);

        int differing = 0;
        std::string firstDifferences;
        std::set<Colour> colours;
        for (int row = 0; row < piece.rows; ++row) {
            for (int column = 0; column < kShownColumns; ++column) {
                bool same = true;
                for (int y = row * kCellHeight; y < (row + 1) * kCellHeight; ++y) {
                    for (int x = column * kCellWidth; x < (column + 1) * kCellWidth; ++x) {
                        const std::size_t at = static_cast<std::size_t>(y) * 640 + x;
                        same = same && shown.pixels[at] == again.pixels[at];
                        colours.insert(shown.pixels[at]);
                    }
                }
                if (same) continue;
                if (++differing <= 5) {
                    // Appended piece by piece: GCC 12 takes " " + std::string for an overlap.
                    firstDifferences += ' ';
                    firstDifferences += std::to_string(column);
                    firstDifferences += ',';
                    firstDifferences += std::to_string(row);
                }
            }
        }
        std::printf("%s: %d of %d cells differ\n", piece.name.c_str(), differing,
                    piece.rows * kShownColumns);
        EXPECT_EQ(differing, 0) << "first at" << firstDifferences;
        // A picture of many colours, not an empty one compared with another.
        EXPECT_GE(colours.size(), 6u);
    }
}

}  // namespace
}  // namespace telvar
