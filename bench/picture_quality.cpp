// The quality of pictures turned into shading beside chafa's, on the three greyscale pictures of
// picture_quality.h. bench/picture_quality.sh runs it:
//
//   telvar-picture-quality pictures DIR   writes DIR/radial.png, DIR/noisy.png, DIR/drawing.png
//   telvar-picture-quality report DIR     shades them with each dithering, reads chafa's output
//                                         DIR/NAME.chafa-DITHER.txt back cell by cell, and prints
//                                         every tone error
#include "bench/picture_quality.h"

#include <png.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "formats/picture_shading.h"
#include "model/palette.h"

namespace telvar {
namespace {

// Writes the picture through libpng's simplified API, which takes the whole image in one call.
// `rgba` must hold width * height * 4 bytes. On failure the reason goes to stderr after the path
// and the caller gets false.
bool writePng(const std::string& path, const Picture& picture) {
    // The braces zero the structure, `opaque` included, which libpng requires along with `version`
    // before the call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGBA;
    // The first 0 keeps the samples as 8-bit, the second lets libpng take the row stride from the
    // width, as the rows are packed without padding, and nullptr stands for no colour map.
    if (!png_image_write_to_file(&image, path.c_str(), 0, picture.rgba.data(), 0, nullptr)) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), image.message);
        return false;
    }
    return true;
}

// xterm's 16 colours in SGR order (its default resources), as Colours (red in bits 0-7).
AnsiPalette xtermPalette() {
    const std::array<Colour, 16> rgb{0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD,
                                     0x00CDCD, 0xE5E5E5, 0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00,
                                     0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    AnsiPalette palette;
    for (std::size_t i = 0; i < rgb.size(); ++i) {
        const Colour c = rgb[i];
        // Swaps the outer bytes, since the table above is written red first: 0xCD0000 becomes
        // 0x0000CD and 0x5C5CFF becomes 0xFF5C5C. Green stays in the middle.
        palette[i] = (c >> 16 & 0xFF) | (c & 0xFF00) | (c & 0xFF) << 16;
    }
    return palette;
}

// A cell of chafa's output: its colours as SGR numbers 0-15 (-1 for the terminal's default) and
// its character's share of ink.
struct TextCell {
    int foreground = -1;
    int background = -1;
    double ink = 0;
};

// What readTerminalText gives back. A non-empty `problem` means that reading stopped early and
// `rows` holds only the cells before that point, so it has to be tested before the rows are used.
// `defaultColours` counts cells and is only reported, not treated as an error.
struct TextRead {
    std::vector<std::vector<TextCell>> rows;
    std::int32_t defaultColours = 0;
    std::string problem;
};

// The share of a cell that the foreground covers. Any other character gives nullopt rather than a
// guess, so that a file with other symbols is refused instead of being measured wrongly.
std::optional<double> inkOf(std::uint32_t character) {
    switch (character) {
        case 0x20:
            return 0.0;
        case 0x2591:
            return 0.25;
        case 0x2592:
            return 0.5;
        case 0x2593:
            return 0.75;
        case 0x2588:
            return 1.0;
        default:
            return std::nullopt;
    }
}

// Reads text with SGR colours (30-37, 90-97, 40-47, 100-107, 39, 49, 0, 7 and 27) and the five
// block characters in UTF-8, a line per row. Other control sequences are passed over.
TextRead readTerminalText(const std::string& text) {
    // Walks the bytes once, keeping the current colours and the reverse flag as a terminal would.
    // They carry over from cell to cell and across line ends until another code changes them.
    TextRead read;
    // The first row exists before any line end is seen, so `rows.back()` is valid for the first
    // cell. Each line end opens another, and the empty rows this leaves at the end are dropped
    // before returning. An empty row in the middle stays and fails the width check in report.
    read.rows.emplace_back();
    int foreground = -1;
    int background = -1;
    bool reverse = false;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == 0x1B) {
            if (i + 1 < text.size() && text[i + 1] == '[') {
                // A control sequence runs up to its final byte, 0x40 to 0x7E. Only the final byte
                // 'm' sets colours. A sequence cut off by the end of the text ends the reading,
                // with the cells so far kept.
                std::size_t end = i + 2;
                while (end < text.size() && (text[end] < 0x40 || text[end] > 0x7E)) ++end;
                if (end >= text.size()) break;
                if (text[end] == 'm') {
                    std::string parameters = text.substr(i + 2, end - i - 2);
                    std::size_t from = 0;
                    // Splits at the semicolons. "0;31" gives 0 and then 31, a reset followed by
                    // red. The test is <= so that an empty list still makes one pass: an empty
                    // parameter counts as 0, which makes ESC[m a full reset.
                    while (from <= parameters.size()) {
                        std::size_t to = parameters.find(';', from);
                        if (to == std::string::npos) to = parameters.size();
                        const int n =
                            to == from ? 0 : std::stoi(parameters.substr(from, to - from));
                        if (n == 0) {
                            foreground = background = -1;
                            reverse = false;
                        } else if (n == 7) {
                            reverse = true;
                        } else if (n == 27) {
                            reverse = false;
                        } else if (n >= 30 && n <= 37) {
                            foreground = n - 30;
                        } else if (n >= 90 && n <= 97) {
                            foreground = n - 90 + 8;
                        } else if (n == 39) {
                            foreground = -1;
                        } else if (n >= 40 && n <= 47) {
                            background = n - 40;
                        } else if (n >= 100 && n <= 107) {
                            background = n - 100 + 8;
                        } else if (n == 49) {
                            background = -1;
                        } else {
                            // Codes outside the list stop the reading. That covers 38 and 48 too,
                            // whose following numbers would otherwise be taken for codes of their
                            // own.
                            read.problem = "an SGR code it does not know: " + std::to_string(n);
                            return read;
                        }
                        from = to + 1;
                    }
                }
                i = end + 1;
            } else {
                i += 2;  // a two-byte escape
            }
            continue;
        }
        if (byte == '\n') {
            read.rows.emplace_back();
            ++i;
            continue;
        }
        if (byte == '\r') {
            ++i;
            continue;
        }
        std::uint32_t character = byte;
        std::size_t length = 1;
        // Decodes a three-byte UTF-8 sequence, the length of the four block characters: E2 96 88
        // gives 0x2000 | 0x580 | 0x08 = 0x2588. Other bytes stand for themselves, and inkOf
        // accepts only the space among them.
        if (byte >= 0xE0 && i + 2 < text.size()) {
            character = (byte & 0x0Fu) << 12 |
                        (static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6 |
                        (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
            length = 3;
        }
        const std::optional<double> ink = inkOf(character);
        if (!ink) {
            read.problem = "a character it does not know: U+" + std::to_string(character);
            return read;
        }
        // The swap is made on the cell's copy and not on the running colours, so that 27 undoes it
        // and a colour set during reverse still goes to the side its code names.
        TextCell cell{reverse ? background : foreground, reverse ? foreground : background, *ink};
        // Counts a cell only where a default colour shows: a space hides its foreground and a full
        // block its background. A space on a set background is therefore not counted, whatever its
        // foreground.
        if ((cell.foreground < 0 && cell.ink > 0) || (cell.background < 0 && cell.ink < 1)) {
            ++read.defaultColours;
        }
        read.rows.back().push_back(cell);
        i += length;
    }
    while (!read.rows.empty() && read.rows.back().empty()) read.rows.pop_back();
    return read;
}

// The lightness of each cell read, with the terminal's default colours taken as SGR 7 on SGR 0
// (light grey on black).
std::vector<double> textLightness(const TextRead& read, const AnsiPalette& palette) {
    std::vector<double> lightness;
    for (const std::vector<TextCell>& row : read.rows) {
        for (const TextCell& cell : row) {
            const Colour fg = palette[std::size_t(cell.foreground < 0 ? 7 : cell.foreground)];
            const Colour bg = palette[std::size_t(cell.background < 0 ? 0 : cell.background)];
            lightness.push_back(quality::mixLightness(bg, fg, cell.ink));
        }
    }
    return lightness;
}

// Binary mode keeps the bytes as they are on disk for the parser. nullopt means the file could not
// be opened; an empty file gives an empty string, which later fails the row count.
std::optional<std::string> readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Returns 0 if the goal is met for each picture, 2 if it is missed for at least one, and 1 as soon
// as a file of chafa's can't be read, parsed or matched to the picture's size.
int report(const std::string& folder) {
    const Palette pc = buildPalette();
    const Ramp greys{pc[0], pc[8], pc[7], pc[15]};
    const AnsiPalette pcAnsi = buildAnsiPalette(pc);
    const AnsiPalette xterm = xtermPalette();
    std::printf("Tone error on black, dark grey, light grey, white (chafa: any of 16 colours)\n");
    std::printf("%-8s %8s %8s %9s | %-18s %8s %8s | %7s %s\n", "picture", "ordered", "none",
                "diffusion", "chafa", "PC", "xterm", "best", "ours (ordered) / best");
    int status = 0;
    for (const quality::NamedPicture& named : quality::greyPictures()) {
        const std::vector<double> wanted = quality::pictureLightness(named.picture);
        // The row count follows from the number of lightnesses: with 80 columns, 2400 values make
        // 30 rows. Chafa's text must have the same count.
        const auto rows = static_cast<std::int32_t>(wanted.size() / kShownColumns);
        // Indexed by the value of Dithering: 0 ordered, 1 none, 2 diffusion. It has room for
        // three, so it has to grow with kDitheringNames.
        double ours[3];
        for (std::size_t d = 0; d < kDitheringNames.size(); ++d) {
            const PictureShading shading =
                shadePicture(named.picture, greys, static_cast<Dithering>(d));
            ours[d] = quality::toneError(wanted, quality::gridLightness(*shading.grid, rows));
        }
        double best = 1e9;
        std::string bestName;
        std::vector<std::string> lines;
        for (const char* dither : {"none", "ordered", "diffusion"}) {
            const std::string path = folder + "/" + named.name + ".chafa-" + dither + ".txt";
            const std::optional<std::string> text = readText(path);
            if (!text) {
                std::fprintf(stderr, "%s: cannot be read\n", path.c_str());
                return 1;
            }
            const TextRead read = readTerminalText(*text);
            if (!read.problem.empty()) {
                std::fprintf(stderr, "%s: %s\n", path.c_str(), read.problem.c_str());
                return 1;
            }
            bool whole = static_cast<std::int32_t>(read.rows.size()) == rows;
            for (const std::vector<TextCell>& row : read.rows) whole = whole && row.size() == 80;
            if (!whole) {
                std::fprintf(stderr, "%s: not %d rows of 80 cells (%zu rows)\n", path.c_str(), rows,
                             read.rows.size());
                return 1;
            }
            // SGR numbers name a colour only through a terminal's palette, so the same text is
            // measured under both.
            const double onPc = quality::toneError(wanted, textLightness(read, pcAnsi));
            const double onXterm = quality::toneError(wanted, textLightness(read, xterm));
            for (auto [error, palette] : {std::pair{onPc, "PC"}, std::pair{onXterm, "xterm"}}) {
                // Keeps the lowest of chafa's six errors, so ours is held against its most
                // favourable case. On a tie the earlier one keeps its name.
                if (error < best) {
                    best = error;
                    bestName = std::string(dither) + ", " + palette;
                }
            }
            char line[160];
            // Without the note at its end this is 36 characters, 18 for the option and 9 for each
            // number with its space, which matches the header's columns and the %-36s below.
            std::snprintf(line, sizeof line, "--dither %-9s %8.4f %8.4f%s", dither, onPc, onXterm,
                          read.defaultColours ? " (default colours in some cells)" : "");
            lines.push_back(line);
        }
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i == 0) {
                std::printf("%-8s %8.4f %8.4f %9.4f | %-36s | %7.4f %.2f (%s)\n",
                            named.name.c_str(), ours[0], ours[1], ours[2], lines[i].c_str(), best,
                            ours[0] / best, bestName.c_str());
            } else {
                std::printf("%-8s %8s %8s %9s | %s\n", "", "", "", "", lines[i].c_str());
            }
        }
        // Both limits have to hold, and one miss marks the whole run. With a best of 0.02, an
        // error of 0.011 passes the first but misses the second, as it is above 0.01.
        if (ours[0] > 0.012 || ours[0] > best / 2) status = 2;
    }
    std::printf(status == 0 ? "goal met: ours (ordered) <= 0.012 and <= half of chafa's best\n"
                            : "goal missed: ours (ordered) > 0.012 or > half of chafa's best\n");
    return status;
}

// Writes the pictures under the names report later looks for, and prints each one's name, width
// and height. The folder must already exist. The first failed write ends the run with 1.
int writePictures(const std::string& folder) {
    for (const quality::NamedPicture& named : quality::greyPictures()) {
        if (!writePng(folder + "/" + named.name + ".png", named.picture)) return 1;
        std::printf("%s %d %d\n", named.name.c_str(), named.picture.width, named.picture.height);
    }
    return 0;
}

}  // namespace
}  // namespace telvar

int main(int argc, char** argv) {
    // With a wrong number of arguments the command stays empty and matches neither name, so
    // argv[2] is read only when it was given.
    const std::string command = argc == 3 ? argv[1] : "";
    if (command == "pictures") return telvar::writePictures(argv[2]);
    if (command == "report") return telvar::report(argv[2]);
    std::fprintf(stderr, "usage: telvar-picture-quality pictures|report FOLDER\n");
    return 2;
}
