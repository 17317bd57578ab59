// Test helper: small pieces of ANSI art made here, in the ways ANSI editors write them: half-block
// pixel art (upper and lower half blocks in turn, bright colours through bold and iCE blink), a
// box-drawing frame with text inside, lines ended by CR LF before column 80 and lines that wrap
// at 80, cursor-forward runs, and SAUCE records with and without the iCE colours flag.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/sauce.h"

namespace telvar::testing {

struct ArtPiece {
    std::string name;
    std::vector<std::uint8_t> bytes;
    int rows = 0;             // the rows the art fills, from the top
    bool sauce = false;       // ends in a SAUCE record
    bool iceColours = false;  // blink is a bright background, as the import reads the piece
};

namespace art_pieces {

inline const std::string kEsc = "\x1B";

// The pen an editor writes with, and the SGR sequence it writes when the next cell needs
// another: only the codes that change, or a reset first when bold or blink must go off.
struct Pen {
    int foreground = 7;  // 0-15: 8-15 through bold
    int background = 0;  // 0-15: 8-15 through blink
    friend bool operator==(const Pen&, const Pen&) = default;
};

inline std::string sgrFor(const Pen& from, const Pen& to) {
    if (from == to) return "";
    const bool reset =
        (from.foreground >= 8 && to.foreground < 8) || (from.background >= 8 && to.background < 8);
    std::string codes;
    // Appended piece by piece: GCC 12 takes "x" + std::string for an overlapping copy.
    auto add = [&codes](int code) {
        if (!codes.empty()) codes += ';';
        codes += std::to_string(code);
    };
    const Pen base = reset ? Pen{} : from;
    if (reset) add(0);
    if (to.foreground >= 8 && base.foreground < 8) add(1);
    if (to.background >= 8 && base.background < 8) add(5);
    if ((to.foreground & 7) != (base.foreground & 7)) add(30 + (to.foreground & 7));
    if ((to.background & 7) != (base.background & 7)) add(40 + (to.background & 7));
    return kEsc + "[" + codes + "m";
}

// Writes characters in pens, as an editor saves them.
struct Writer {
    std::string text;
    Pen pen;
    void put(const Pen& next, std::uint8_t character) {
        text += sgrFor(pen, next);
        pen = next;
        text += static_cast<char>(character);
    }
    void put(const Pen& next, const std::string& characters) {
        for (const char character : characters) put(next, static_cast<std::uint8_t>(character));
    }
    // The pen back to the default and the line ended, as editors end a line.
    void endLine() {
        text += sgrFor(pen, Pen{});
        pen = Pen{};
        text += "\r\n";
    }
    void forward(int columns) { text += kEsc + "[" + std::to_string(columns) + "C"; }
};

// A SAUCE record after the text (0x1A first) for 80 columns and the rows given, its iCE flag
// set or not.
inline void addSauce(std::vector<std::uint8_t>& bytes, int rows, bool iceColours) {
    std::vector<std::uint8_t> trailer =
        sauceTrailer({"Piece", "telvar tests", ""}, {2025, 3, 1}, rows);
    trailer[1 + 105] = iceColours ? 0x01 : 0x00;
    bytes.insert(bytes.end(), trailer.begin(), trailer.end());
}

// Pixel art two pixels a cell, 80 x rows cells: rings and stripes in all 16 colours (in 8 where
// the background cannot be bright). Each cell with two colours is an upper half block in the
// upper pixel's colour over the lower one's, or a lower half block the other way, in turn; a cell
// of one colour a full block or a blank. The rows run on from column 80 with no line end.
inline ArtPiece halfBlockPixels(const std::string& name, int rows, bool sauce, bool iceColours) {
    auto pixel = [&](int x, int y) {
        const int dx = x - 40, dy = y - rows;
        const int ring = (dx * dx + dy * dy * 4) / 90;
        const int colour = (ring + (x + y) / 11) % 16;
        return colour;
    };
    Writer writer;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < 80; ++column) {
            const int upper = pixel(column, row * 2);
            int lower = pixel(column, row * 2 + 1);
            // Without iCE colours a bright colour can only be the foreground.
            const bool brightBackgrounds = iceColours;
            if (upper == lower) {
                if ((column + row) % 2 == 0 || (!brightBackgrounds && upper >= 8)) {
                    writer.put({upper, writer.pen.background}, 0xDB);
                } else {
                    writer.put({writer.pen.foreground, upper}, ' ');
                }
                continue;
            }
            bool upperHalf = (column + row) % 2 == 0;
            if (!brightBackgrounds) {
                if (upper >= 8 && lower >= 8) lower &= 7;
                if (upper >= 8) upperHalf = true;
                if (lower >= 8) upperHalf = false;
            }
            if (upperHalf) {
                writer.put({upper, lower}, 0xDF);
            } else {
                writer.put({lower, upper}, 0xDC);
            }
        }
    }
    // Without iCE colours, blink only blinks: a few blinking cells show a dark background.
    if (!iceColours) {
        writer.text += kEsc + "[1;1H" + kEsc + "[5;1;33;44m" + "\xDF\xDC\xDB";
        writer.pen = {11, 12};
    }
    writer.text += kEsc + "[" + std::to_string(rows + 1) + ";1H";
    writer.endLine();
    std::vector<std::uint8_t> bytes(writer.text.begin(), writer.text.end());
    if (sauce) addSauce(bytes, rows, iceColours);
    return {name, bytes, rows, sauce, iceColours || !sauce};
}

// A double-line frame 60 wide, indented by a cursor-forward run, with a title bar, lines of text
// in colours and a shaded bar inside; each line ends with CR LF well before column 80. Blanks
// inside are cursor-forward runs, as editors save them.
inline ArtPiece frame(const std::string& name, bool sauce, bool iceColours) {
    Writer writer;
    const Pen border{11, 1}, text{15, 1}, dim{7, 1}, title{14, iceColours ? 12 : 4};
    const int width = 60, indent = 10;
    auto line = [&](std::uint8_t left, std::string middle, std::uint8_t right, const Pen& pen) {
        middle.resize(width - 2, ' ');
        writer.forward(indent);
        writer.put(border, left);
        writer.put(pen, middle);
        writer.put(border, right);
        writer.endLine();
    };
    writer.endLine();
    line(0xC9, std::string(width - 2, '\xCD'), 0xBB, border);
    line(0xBA, "  telvar  \xB3  kept characters  \xB3  a frame in a frame  ", 0xBA, title);
    line(0xCC, std::string(width - 2, '\xCD'), 0xB9, border);
    const char* texts[] = {
        "Half blocks, box drawing and letters stay as they are.",
        "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF  \x10 arrows \x11, \x03 suits \x04 \x05 \x06",
        "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9  accents: caf\x82 na\x8Fve \x9B\x9C\x9D",
        "Shades: \xB0\xB0\xB1\xB1\xB2\xB2\xDB\xDB and halves \xDC\xDF\xDD\xDE"};
    for (const char* words : texts) {
        std::string inside = std::string("  ") + words;
        inside.resize(width - 2, ' ');
        // Trailing blanks inside the frame go as one cursor-forward run.
        const std::size_t used = inside.find_last_not_of(' ') + 1;
        writer.forward(indent);
        writer.put(border, 0xBA);
        writer.put(words[0] == 'S' ? dim : text, inside.substr(0, used));
        if (used < inside.size()) writer.forward(static_cast<int>(inside.size() - used));
        writer.put(border, 0xBA);
        writer.endLine();
    }
    line(0xC8, std::string(width - 2, '\xCD'), 0xBC, border);
    std::vector<std::uint8_t> bytes(writer.text.begin(), writer.text.end());
    const int rows = 9;  // the empty first line, the frame's 3 lines, 4 of text, its last
    if (sauce) addSauce(bytes, rows, iceColours);
    return {name, bytes, rows, sauce, iceColours || !sauce};
}

// Lines of exactly 80 characters that wrap with no line end (letters, box drawing, half blocks
// and shades), between lines ended early by CR LF, with cursor-forward runs inside both.
inline ArtPiece wrappedLines(const std::string& name) {
    Writer writer;
    const std::string alphabet =
        "The quick brown fox jumps over the lazy dog \xC4\xCD\xB3\xBA\xDA\xBF\xC0\xD9\xC5\xCE "
        "\xDC\xDF\xDD\xDE\xB0\xB1\xB2\xDB 0123456789 !?#@&%";
    int rows = 0;
    for (int line = 0; line < 12; ++line) {
        const Pen pen{(line * 5 + 3) % 16, (line * 3) % 8};
        if (line % 3 == 2) {
            // An early line end after a few words and a run of blanks.
            writer.put(pen, alphabet.substr(static_cast<std::size_t>(line), 20));
            writer.forward(7 + line);
            writer.put({15 - pen.foreground, pen.background}, "\xFE end");
            writer.endLine();
        } else {
            // A full line: 40 characters, a run of 6 blanks, 34 more; the next line starts
            // right after it.
            const std::string full = alphabet + alphabet;
            writer.put(pen, full.substr(static_cast<std::size_t>(line), 40));
            writer.forward(6);
            writer.put(pen, full.substr(static_cast<std::size_t>(line) + 46, 34));
        }
        ++rows;
    }
    writer.endLine();
    return {name, std::vector<std::uint8_t>(writer.text.begin(), writer.text.end()), rows, false,
            true};
}

}  // namespace art_pieces

// Every piece: half-block pixel art with no record (read with iCE colours), with a record that
// says iCE colours and with one that does not; the frame with no record and with one without
// iCE colours; the wrapping lines.
inline std::vector<ArtPiece> artPieces() {
    return {
        art_pieces::halfBlockPixels("pixels.ans", 25, false, true),
        art_pieces::halfBlockPixels("pixels-ice.ans", 30, true, true),
        art_pieces::halfBlockPixels("pixels-no-ice.ans", 20, true, false),
        art_pieces::frame("frame.ans", false, true),
        art_pieces::frame("frame-no-ice.ans", true, false),
        art_pieces::wrappedLines("lines.ans"),
    };
}

}  // namespace telvar::testing
