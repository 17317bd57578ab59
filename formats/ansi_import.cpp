#include "formats/ansi_import.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "formats/ansi_export.h"
#include "formats/project_file.h"
#include "formats/sauce.h"
#include "model/palette.h"

namespace telvar {
namespace {

constexpr std::uint8_t kEscape = 0x1B;
constexpr std::size_t kSniffSize = 4096;

// How a character reads: the level of the grid cell it becomes, and whether it is one the grid
// cannot show, which the cell keeps.
enum CharacterKind : std::uint8_t { kShown, kHalfBlock, kOther };
struct CharacterReading {
    ShadeLevel level = 0;
    CharacterKind kind = kOther;
    bool control = false;   // not a character of the art: line ends and escapes
    std::uint8_t kept = 0;  // the character itself where the cell keeps it, else 0
};

// Level 4 is pair 1 (c2 under c3) with no shade; the import sets c3 = c2, so it shows solid c2.
constexpr ShadeLevel kSolidLevel = 4;
constexpr ShadeLevel kHalfBlockLevel = 2;  // a medium shade: half the cell in ink

constexpr std::array<CharacterReading, 256> kCharacterReadings = [] {
    std::array<CharacterReading, 256> table{};
    for (const std::uint8_t blank : {0x00, 0x20, 0xFF}) table[blank] = {0, kShown};
    table[0xB0] = {1, kShown};
    table[0xB1] = {2, kShown};
    table[0xB2] = {3, kShown};
    table[0xDB] = {kSolidLevel, kShown};
    for (const std::uint8_t half : {0xDC, 0xDD, 0xDE, 0xDF}) {
        table[half] = {kHalfBlockLevel, kHalfBlock};
    }
    for (const std::uint8_t control :
         {std::uint8_t{'\r'}, std::uint8_t{'\n'}, kEscape, kEndOfFile}) {
        table[control] = {0, kOther, true};
    }
    for (int character = 0; character < 256; ++character) {
        const auto byte = static_cast<std::uint8_t>(character);
        if (needsKeeping(byte)) table[byte].kept = byte;
    }
    return table;
}();

// The characters the grid shows and the controls are exactly those the grid does not keep: every
// other character of the art is kept whole.
constexpr bool readingsMatchKeeping() {
    for (int character = 0; character < 256; ++character) {
        const CharacterReading& reading = kCharacterReadings[static_cast<std::size_t>(character)];
        const bool keeps = reading.kind != kShown && !reading.control;
        if (keeps != needsKeeping(static_cast<std::uint8_t>(character)) ||
            (reading.kept != 0) != keeps) {
            return false;
        }
    }
    return true;
}
static_assert(readingsMatchKeeping());

constexpr bool isHalfBlock(std::uint8_t character) {
    return character >= 0xDC && character <= 0xDF;
}

// The SGR state. Colours are ANSI indices 0-15 (bit 3 set by 90-97 and 100-107); bold and
// blink brighten them when a cell is written.
struct Pen {
    int foreground = 7;
    int background = 0;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
};

// One SGR code; 38 and 48 (colours of other terminals) take arguments and are left to the caller.
constexpr Pen withCode(Pen pen, std::int32_t code) {
    if (code == 0) return Pen{};
    if (code == 1) pen.bold = true;
    if (code == 5) pen.blink = true;
    if (code == 7) pen.reverse = true;
    if (code == 22) pen.bold = false;
    if (code == 25) pen.blink = false;
    if (code == 27) pen.reverse = false;
    if (code >= 30 && code <= 37) pen.foreground = code - 30;
    if (code == 39) pen.foreground = Pen{}.foreground;
    if (code >= 40 && code <= 47) pen.background = code - 40;
    if (code == 49) pen.background = Pen{}.background;
    if (code >= 90 && code <= 97) pen.foreground = code - 90 + 8;
    if (code >= 100 && code <= 107) pen.background = code - 100 + 8;
    return pen;
}

// The export's sequence before each cell, ESC [ 0 ; P ; P ; 4 b ; 3 f m, and its character. Both
// P are one digit or a space (an empty parameter), b and f digits 0-7. It starts with a reset,
// so the colours after it follow from P, P, b and f alone, and are looked up.

// A record's bytes as two words, compared under a mask in one step: the fixed bytes exactly; a
// P byte only as far as 0x20-0x3F, a colour digit as '0'-'7', the character not at all.
using RecordWords = std::array<std::uint64_t, 2>;

struct RecordPattern {
    std::array<std::uint8_t, sizeof(RecordWords)> bytes{};
    std::array<std::uint8_t, sizeof(RecordWords)> mask{};
};

constexpr RecordPattern recordPattern(const char (&pattern)[kAnsiRecordSize + 1]) {
    RecordPattern record;
    for (std::size_t i = 0; i < kAnsiRecordSize; ++i) {
        switch (pattern[i]) {
            case 'P':  // a space or a digit, told apart by the attribute table
                record.bytes[i] = 0x20;
                record.mask[i] = 0xE0;
                break;
            case 'd':
                record.bytes[i] = '0';
                record.mask[i] = 0xF8;
                break;
            case '?':
                break;
            default:
                record.bytes[i] = static_cast<std::uint8_t>(pattern[i]);
                record.mask[i] = 0xFF;
        }
    }
    return record;
}
constexpr RecordPattern kRecordPattern = recordPattern("\x1B[0;P;P;4d;3dm?");

// Whether the 15 bytes at at are a record, as far as the pattern tells. It loads 16: a byte
// must follow the record.
bool matchesRecordPattern(const std::uint8_t* at) {
    RecordWords words;
    std::memcpy(words.data(), at, sizeof words);
    constexpr auto pattern = std::bit_cast<RecordWords>(kRecordPattern.bytes);
    constexpr auto mask = std::bit_cast<RecordWords>(kRecordPattern.mask);
    return (((words[0] ^ pattern[0]) & mask[0]) | ((words[1] ^ pattern[1]) & mask[1])) == 0;
}

// What a P byte of 0x20-0x3F means by its low five bits: the SGR code of a space (empty) or a
// digit, or not a P at all.
constexpr int kNotAParameter = -1;
constexpr std::array<int, 32> kParameterCodes = [] {
    std::array<int, 32> codes{};
    codes.fill(kNotAParameter);
    codes[' ' & 0x1F] = 0;
    for (int digit = 0; digit <= 9; ++digit) codes[('0' + digit) & 0x1F] = digit;
    return codes;
}();

// Bold, blink and reverse as a number 0-7, the setting the two P of a record leave.
constexpr int settingOf(const Pen& pen) {
    return (pen.bold ? 1 : 0) | (pen.blink ? 2 : 0) | (pen.reverse ? 4 : 0);
}
constexpr int kSettingCount = 8;

// The setting for each pair of P bytes by their low five bits, or -1 where either is not a P.
constexpr std::array<std::int8_t, 32 * 32> kRecordSettings = [] {
    std::array<std::int8_t, 32 * 32> settings{};
    for (int first = 0; first < 32; ++first) {
        for (int second = 0; second < 32; ++second) {
            const bool valid = kParameterCodes[first] != kNotAParameter &&
                               kParameterCodes[second] != kNotAParameter;
            settings[first * 32 + second] = static_cast<std::int8_t>(
                valid ? settingOf(withCode(withCode(Pen{}, kParameterCodes[first]),
                                           kParameterCodes[second]))
                      : -1);
        }
    }
    return settings;
}();

// A record's colours c1-c4 (background, then the foreground three times), per setting and
// b * 8 + f, as the general reader works them out.
using RecordColours = std::array<std::int32_t, 4>;
using RecordColourTable = std::array<std::array<RecordColours, 64>, kSettingCount>;

// The colours a pen writes in: bold brightens the foreground, blink the background where it
// means iCE colours, and reverse swaps them.
struct PenColours {
    std::int32_t foreground = 0;
    std::int32_t background = 0;
};
PenColours penColours(const Pen& pen, const AnsiPalette& palette, bool iceColours) {
    int foreground = pen.foreground | (pen.bold ? 8 : 0);
    int background = pen.background | (pen.blink && iceColours ? 8 : 0);
    if (pen.reverse) std::swap(foreground, background);
    return {static_cast<std::int32_t>(palette[static_cast<std::size_t>(foreground)]),
            static_cast<std::int32_t>(palette[static_cast<std::size_t>(background)])};
}

// The table depends only on what blink means, so each is built once, not for every import.
const RecordColourTable& recordColourTable(bool iceColours) {
    static const std::array<RecordColourTable, 2> tables = [] {
        const AnsiPalette palette = buildAnsiPalette(buildPalette());
        std::array<RecordColourTable, 2> built{};
        for (const bool ice : {false, true}) {
            for (int setting = 0; setting < kSettingCount; ++setting) {
                auto& row = built[ice ? 1 : 0][static_cast<std::size_t>(setting)];
                for (int colours = 0; colours < 64; ++colours) {
                    Pen pen = withCode(withCode(Pen{}, 40 + colours / 8), 30 + colours % 8);
                    pen.bold = (setting & 1) != 0;
                    pen.blink = (setting & 2) != 0;
                    pen.reverse = (setting & 4) != 0;
                    const PenColours written = penColours(pen, palette, ice);
                    row[static_cast<std::size_t>(colours)] = {
                        written.background, written.foreground, written.foreground,
                        written.foreground};
                }
            }
        }
        return built;
    }();
    return tables[iceColours ? 1 : 0];
}

// Limits on one control sequence, as terminals keep them: parameters past the 16th are left
// out and a value stops at 65535. Neither changes what a file made for the 80 x 1000 grid shows
// (no sequence needs more than a few parameters, and no move or repeat count more than 1000);
// they keep a damaged sequence from running on without end.
constexpr int kMaxParameters = 16;
constexpr std::int32_t kMaxParameterValue = 65535;

struct Parameters {
    std::array<std::int32_t, kMaxParameters> values{};
    int count = 1;  // "ESC[m" has one, empty

    // A missing or zero count means one, as cursor moves read it.
    std::int64_t countAt(int index) const {
        return index < count && values[index] > 0 ? values[index] : 1;
    }
};

class ArtReader {
  public:
    ArtReader(CellGrid& grid, std::int64_t width, bool iceColours)
        : grid_(grid),
          width_(width),
          iceColours_(iceColours),
          ansiPalette_(buildAnsiPalette(buildPalette())),
          recordColours_(recordColourTable(iceColours)) {
        // Every shown row starts erased to black, which is a new grid's cell; the stored column
        // and row beyond them are set here once.
        rowErased_.fill(true);
        rowFill_.fill(0);
        for (int row = 0; row < kGridRows; ++row) {
            grid_.cells[static_cast<std::size_t>(row) * kGridColumns + kShownColumns] = Cell{};
        }
        std::fill_n(&grid_.cells[static_cast<std::size_t>(kShownRows) * kGridColumns], kGridColumns,
                    Cell{});
        updateColours();
    }

    void read(std::span<const std::uint8_t> text) {
        const std::uint8_t* at = text.data();
        const std::uint8_t* const end = at + text.size();
        while (at < end) {
            const std::uint8_t byte = *at;
            if (byte == kEscape) {
                // The export's records all begin "ESC [ 0 ;"; any other sequence goes straight
                // to the general reader.
                const bool mayBeRecord = end - at > 3 && at[2] == '0' && at[3] == ';';
                const std::uint8_t* const after = mayBeRecord ? readExportRecords(at, end) : at;
                at = after != at ? after : readEscape(at, end);
            } else if (byte == '\r') {
                column_ = 0;
                ++at;
            } else if (byte == '\n') {
                // A line feed alone starts the next line too, as files saved on Unix expect.
                column_ = 0;
                ++row_;
                ++at;
            } else if (byte == kEndOfFile) {
                // DOS's end of file: what follows (a SAUCE record's comments) is not art. Every
                // sequence stops at a control character, so none takes it or what follows.
                return;
            } else {
                put(byte);
                ++at;
            }
        }
    }

    AnsiImport finish() {
        // Most art ends long before row 1000: the rows after it are still erased to black,
        // which are new cells from edge to edge, and a run of them takes one fill.
        for (std::size_t row = 0; row < kShownRows; ++row) settle(row);
        std::size_t row = 0;
        while (row < kShownRows) {
            if (!rowErased_[row] || rowFill_[row] != 0) {
                fillIfErased(row++);
                continue;
            }
            const std::size_t first = row;
            for (; row < kShownRows && rowErased_[row] && rowFill_[row] == 0; ++row) {
                rowErased_[row] = false;
            }
            // A new cell is all zero bytes, and one memset is what a fill of them should be
            // (std::fill_n stores them one by one).
            static_assert(std::is_trivially_copyable_v<Cell>);
            std::memset(static_cast<void*>(&grid_.cells[first * kGridColumns]), 0,
                        (row - first) * kGridColumns * sizeof(Cell));
        }
        // The rows that keep no character still hold what the grid kept before the import.
        AnsiImport result;
        for (std::size_t row = 0; row < kShownRows; ++row) {
            std::uint8_t* const kept = &grid_.kept[row * kShownColumns];
            if (!rowKeeps_[row]) {
                std::memset(kept, 0, kShownColumns);
                continue;
            }
            for (int column = 0; column < kShownColumns; ++column) {
                const std::uint8_t character = kept[column];
                result.keptHalfBlocks += isHalfBlock(character);
                result.keptOther += character != 0 && !isHalfBlock(character);
            }
        }
        result.lastColumn = lastColumn_;
        result.lastRow = lastRow_;
        return result;
    }

  private:
    // The export's records one after another, each read in one step with the meaning the
    // general reader gives it: most of the bytes of an export, and of nothing else. Stops at
    // anything else (a character that is a control, a cell outside the grid) and returns where;
    // the general reader takes it from there.
    const std::uint8_t* readExportRecords(const std::uint8_t* at, const std::uint8_t* end) {
        if (column_ >= kShownColumns || row_ >= kShownRows) return at;
        const std::uint8_t* const start = at;
        // The cells to the row's end, or to the grid's edge when the art is wider.
        const std::int64_t rowEnd = std::min<std::int64_t>(width_, kShownColumns);
        while (row_ < kShownRows) {
            const auto row = static_cast<std::size_t>(row_);
            // A byte must follow each record (see matchesRecordPattern); the last record of
            // the text is left to the general reader.
            const std::int64_t room = std::min<std::int64_t>(
                rowEnd - column_, (end - at - 1) / static_cast<std::ptrdiff_t>(kAnsiRecordSize));
            // Most escapes that start no record are the art's own sequences: leave them to the
            // general reader before looking at the row.
            if (room <= 0 || !matchesRecordPattern(at)) break;
            // An erased row is filled only around the records written into it.
            settle(row);
            const std::int64_t read = readRowRecords(at, row, column_, room);
            if (read > 0) {
                lastColumn_ = std::max(lastColumn_, column_ + read - 1);
                lastRow_ = std::max(lastRow_, row_);
                if (rowErased_[row]) {
                    rowErased_[row] = false;
                    // A narrower art leaves the rest of the grid's row blank, and records that
                    // stop within it the rest still erased.
                    fillCells(row, 0, column_, rowFill_[row]);
                    fillCells(row, column_ + read, kShownColumns, rowFill_[row]);
                }
            }
            at += read * kAnsiRecordSize;
            column_ += read;
            const bool rowDone = column_ == rowEnd && column_ == width_;
            if (!rowDone) break;
            column_ = 0;
            ++row_;
        }
        if (at != start) {
            const std::uint8_t* const last = at - kAnsiRecordSize;
            pen_ = withCode(withCode(Pen{}, kParameterCodes[last[4] & 0x1F]),
                            kParameterCodes[last[6] & 0x1F]);
            pen_.background = last[9] - '0';
            pen_.foreground = last[12] - '0';
            updateColours();
        }
        return at;
    }

    // Up to count records into the row from column on; returns how many were records. Rows that
    // keep no character are nearly all of an export: they take the first loop, which has nothing
    // to keep, until a character the grid cannot express starts keeping.
    std::int64_t readRowRecords(const std::uint8_t* at, std::size_t row, std::int64_t column,
                                std::int64_t count) {
        Cell* const cells = &grid_.cells[row * kGridColumns + static_cast<std::size_t>(column)];
        const RecordColourTable& recordColours = recordColours_;
        // The record's cell; its setting is a valid one.
        auto writeRecord = [&](Cell& cell, const std::uint8_t* record, int setting,
                               const CharacterReading& reading) {
            const RecordColours& colours =
                recordColours[static_cast<std::size_t>(setting)]
                             [static_cast<std::size_t>((record[9] & 7) * 8 + (record[12] & 7))];
            cell.level = reading.level;
            std::memcpy(&cell.c1, colours.data(), sizeof colours);
        };
        std::int64_t i = 0;
        if (!rowKeeps_[row]) {
            for (; i < count; ++i, at += kAnsiRecordSize) {
                const int setting = kRecordSettings[(at[4] & 0x1F) * 32 + (at[6] & 0x1F)];
                if (!matchesRecordPattern(at) || setting < 0) return i;
                const CharacterReading reading = kCharacterReadings[at[14]];
                if (reading.kind != kShown) break;
                writeRecord(cells[i], at, setting, reading);
            }
            if (i == count) return count;
        }
        std::uint8_t* const kept =
            &grid_.kept[row * kShownColumns + static_cast<std::size_t>(column)];
        for (; i < count; ++i, at += kAnsiRecordSize) {
            const int setting = kRecordSettings[(at[4] & 0x1F) * 32 + (at[6] & 0x1F)];
            if (!matchesRecordPattern(at) || setting < 0) return i;
            const CharacterReading reading = kCharacterReadings[at[14]];
            if (reading.control) return i;
            if (!rowKeeps_[row]) startKeeping(row);
            kept[i] = reading.kept;
            writeRecord(cells[i], at, setting, reading);
        }
        return count;
    }

    // From ESC to past the sequence. A sequence cut short by a control character ends there,
    // and that character is read as itself; one cut short by the end of the text is dropped.
    const std::uint8_t* readEscape(const std::uint8_t* at, const std::uint8_t* end) {
        ++at;
        if (at == end) return end;
        if (*at != '[') {
            // ESC, intermediate bytes, a final byte: nothing ANSI art needs.
            while (at < end && *at >= 0x20 && *at <= 0x2F) ++at;
            if (at < end && *at >= 0x30 && *at <= 0x7E) ++at;
            return at;
        }
        ++at;
        Parameters parameters;
        bool ignored = false;  // private modes ("ESC[?7h") and intermediate bytes
        for (; at < end; ++at) {
            const std::uint8_t byte = *at;
            if (byte >= '0' && byte <= '9') {
                if (parameters.count <= kMaxParameters) {
                    std::int32_t& value = parameters.values[parameters.count - 1];
                    value = std::min(value * 10 + (byte - '0'), kMaxParameterValue);
                }
            } else if (byte == ';' || byte == ':') {
                if (parameters.count <= kMaxParameters) ++parameters.count;
            } else if (byte == ' ') {
                // The export writes a space for a parameter it leaves empty.
            } else if (byte >= 0x3C && byte <= 0x3F) {
                ignored = true;
            } else if (byte >= 0x21 && byte <= 0x2F) {
                ignored = true;
            } else if (byte >= 0x40 && byte <= 0x7E) {
                parameters.count = std::min(parameters.count, kMaxParameters);
                if (!ignored) perform(byte, parameters);
                return at + 1;
            } else {
                return at;
            }
        }
        return end;
    }

    void perform(std::uint8_t command, const Parameters& parameters) {
        switch (command) {
            case 'm':
                applySgr(parameters);
                break;
            case 'A':
                row_ = std::max<std::int64_t>(0, row_ - parameters.countAt(0));
                break;
            case 'B':
                row_ += parameters.countAt(0);
                break;
            case 'C':
                column_ = std::min(width_ - 1, column_ + parameters.countAt(0));
                break;
            case 'D':
                column_ = std::max<std::int64_t>(0, column_ - parameters.countAt(0));
                break;
            case 'H':
            case 'f':
                row_ = parameters.countAt(0) - 1;
                column_ = std::min(width_ - 1, parameters.countAt(1) - 1);
                break;
            case 's':
                savedColumn_ = column_;
                savedRow_ = row_;
                break;
            case 'u':
                column_ = savedColumn_;
                row_ = savedRow_;
                break;
            case 'J':
                eraseInDisplay(parameters.values[0]);
                break;
            case 'K':
                eraseInLine(parameters.values[0]);
                break;
            default:
                break;
        }
    }

    void applySgr(const Parameters& parameters) {
        for (int i = 0; i < parameters.count; ++i) {
            const std::int32_t code = parameters.values[i];
            if (code == 38 || code == 48) {
                // Colours of other terminals: 38;5;N or 38;2;R;G;B. Their numbers are skipped,
                // so that none of them reads as a code of its own.
                if (i + 1 < parameters.count) {
                    i += parameters.values[i + 1] == 5 ? 2 : parameters.values[i + 1] == 2 ? 4 : 1;
                }
            } else {
                pen_ = withCode(pen_, code);
            }
        }
        updateColours();
    }

    void updateColours() {
        const PenColours colours = penColours(pen_, ansiPalette_, iceColours_);
        foreground_ = colours.foreground;
        background_ = colours.background;
    }

    void put(std::uint8_t character) {
        if (column_ < kShownColumns && row_ < kShownRows) {
            writeCell(character, background_, foreground_);
        } else {
            lastColumn_ = std::max(lastColumn_, column_);
            lastRow_ = std::max(lastRow_, row_);
            advance();
        }
    }

    // The character at the cursor, which lies in the grid, and the cursor on.
    void writeCell(std::uint8_t character, std::int32_t background, std::int32_t foreground) {
        const auto row = static_cast<std::size_t>(row_);
        const auto column = static_cast<std::size_t>(column_);
        fillIfErased(row);
        const CharacterReading reading = kCharacterReadings[character];
        grid_.cells[row * kGridColumns + column] = {reading.level, background, foreground,
                                                    foreground, foreground};
        noteKept(row, column, reading.kept);
        lastColumn_ = std::max(lastColumn_, column_);
        lastRow_ = std::max(lastRow_, row_);
        advance();
    }

    // The cursor moves to the next line as soon as the line is full, as the art's viewers
    // move it.
    void advance() {
        if (++column_ == width_) {
            column_ = 0;
            ++row_;
        }
    }

    // An erased cell is blank in the background colour, as a terminal shows it; on black that
    // is a new grid's cell.
    Cell erasedCell(std::int32_t colour) const { return {0, colour, colour, colour, colour}; }

    // Rows are erased lazily, so that the art's "clear the screen" costs nothing until a row is
    // written to again (or the import ends). An erase to the end or from the start of the
    // screen is kept as one range, however many rows it covers, so that art made of nothing but
    // erases reads as fast as any other: each row takes the newest range over it when it is
    // next looked at (settle).
    void eraseRows(std::int64_t first, std::int64_t last) {
        first = std::max<std::int64_t>(first, 0);
        last = std::min<std::int64_t>(last, kShownRows);
        if (first >= last) return;
        // The same erase again, with nothing looked at or erased in between, changes nothing.
        const bool toTheEnd = last == kShownRows;
        if (lastRange_ != nullptr && lastRangeToTheEnd_ == toTheEnd &&
            lastRange_->fill == background_ && lastRange_->edge == (toTheEnd ? first : last)) {
            return;
        }
        lastRange_ = nullptr;
        ++time_;
        lastRangeToTheEnd_ = toTheEnd;
        if (toTheEnd) {
            // A newer range from an earlier row covers all that the older ones from later rows
            // did.
            while (!suffixErases_.empty() && suffixErases_.back().edge >= first) {
                suffixErases_.pop_back();
            }
            suffixErases_.push_back({first, time_, background_});
            lastRange_ = &suffixErases_.back();
        } else if (first == 0) {
            while (!prefixErases_.empty() && prefixErases_.back().edge <= last) {
                prefixErases_.pop_back();
            }
            prefixErases_.push_back({last, time_, background_});
            lastRange_ = &prefixErases_.back();
        } else {
            for (std::int64_t row = first; row < last; ++row) {
                markErased(static_cast<std::size_t>(row), background_, time_);
            }
        }
    }

    void markErased(std::size_t row, std::int32_t fill, std::int64_t time) {
        lastRange_ = nullptr;
        rowErased_[row] = true;
        rowFill_[row] = fill;
        rowKeeps_[row] = false;  // all blanks now
        rowTime_[row] = time;
    }

    // The row as the newest erase over it left it, when that came after the row's own last one.
    void settle(std::size_t row) {
        if (suffixErases_.empty() && prefixErases_.empty()) return;
        lastRange_ = nullptr;  // the row may be written next
        const auto at = static_cast<std::int64_t>(row);
        const RangeErase* newest = nullptr;
        // Suffix ranges: edges and times rise; the newest over the row has the last edge at or
        // before it.
        auto suffix =
            std::upper_bound(suffixErases_.begin(), suffixErases_.end(), at,
                             [](std::int64_t r, const RangeErase& e) { return r < e.edge; });
        if (suffix != suffixErases_.begin()) newest = &*std::prev(suffix);
        // Prefix ranges: edges fall as times rise; the newest over the row has the last edge past
        // it.
        auto prefix = std::partition_point(prefixErases_.begin(), prefixErases_.end(),
                                           [at](const RangeErase& e) { return e.edge > at; });
        if (prefix != prefixErases_.begin()) {
            const RangeErase* candidate = &*std::prev(prefix);
            if (newest == nullptr || candidate->time > newest->time) newest = candidate;
        }
        if (newest != nullptr && newest->time > rowTime_[row]) {
            markErased(row, newest->fill, newest->time);
        }
    }

    void eraseCells(std::int64_t row, std::int64_t first, std::int64_t last) {
        if (row < 0 || row >= kShownRows) return;
        if (first <= 0 && last >= kShownColumns) {
            eraseRows(row, row + 1);  // the whole row: lazily, as any erased row
            return;
        }
        fillIfErased(static_cast<std::size_t>(row));
        const Cell erased = erasedCell(background_);
        for (std::int64_t column = std::max<std::int64_t>(first, 0);
             column < std::min<std::int64_t>(last, kShownColumns); ++column) {
            grid_.cells[static_cast<std::size_t>(row * kGridColumns + column)] = erased;
            noteKept(static_cast<std::size_t>(row), static_cast<std::size_t>(column), 0);
        }
    }

    // The character a cell keeps (0 for none). A row's kept characters are stored from its
    // first kept character on; until then the row keeps none, and a character the grid shows
    // costs no store.
    void noteKept(std::size_t row, std::size_t column, std::uint8_t character) {
        if (!rowKeeps_[row]) {
            if (character == 0) return;
            startKeeping(row);
        }
        grid_.kept[row * kShownColumns + column] = character;
    }

    // The row keeps characters from now on: none yet.
    void startKeeping(std::size_t row) {
        rowKeeps_[row] = true;
        std::fill_n(&grid_.kept[row * kShownColumns], kShownColumns, std::uint8_t{0});
    }

    void fillIfErased(std::size_t row) {
        settle(row);
        if (!rowErased_[row]) return;
        rowErased_[row] = false;
        fillCells(row, 0, kShownColumns, rowFill_[row]);
    }

    // Cells first to last (not included) of the row, erased to blanks of that colour.
    void fillCells(std::size_t row, std::int64_t first, std::int64_t last, std::int32_t colour) {
        const auto from = static_cast<std::size_t>(first);
        const auto count = static_cast<std::size_t>(last - first);
        std::fill_n(&grid_.cells[row * kGridColumns + from], count, erasedCell(colour));
        if (rowKeeps_[row])
            std::fill_n(&grid_.kept[row * kShownColumns + from], count, std::uint8_t{0});
    }

    void eraseInDisplay(std::int32_t mode) {
        if (mode == 0) {  // from the cursor to the end
            if (column_ == 0) {
                eraseRows(row_, kShownRows);  // whole rows: one range
                return;
            }
            eraseCells(row_, column_, kShownColumns);
            eraseRows(row_ + 1, kShownRows);
        } else if (mode == 1) {  // from the start to the cursor
            eraseRows(0, row_);
            eraseCells(row_, 0, column_ + 1);
        } else if (mode == 2) {
            // The whole screen; the cursor goes home, as DOS did it for the art's editors.
            eraseRows(0, kShownRows);
            column_ = 0;
            row_ = 0;
        }
    }

    void eraseInLine(std::int32_t mode) {
        if (mode == 0) {
            eraseCells(row_, column_, kShownColumns);
        } else if (mode == 1) {
            eraseCells(row_, 0, column_ + 1);
        } else if (mode == 2) {
            eraseRows(row_, row_ + 1);
        }
    }

    CellGrid& grid_;
    const std::int64_t width_;
    const bool iceColours_;
    const AnsiPalette ansiPalette_;
    Pen pen_;
    std::int32_t foreground_ = 0;
    std::int32_t background_ = 0;
    std::int64_t column_ = 0;
    std::int64_t row_ = 0;
    std::int64_t savedColumn_ = 0;
    std::int64_t savedRow_ = 0;
    std::int64_t lastColumn_ = -1;
    std::int64_t lastRow_ = -1;
    // The rows whose kept characters in the grid are this import's: those where some cell got a
    // character the grid keeps, the only ones counted at the end. The others are cleared then.
    std::array<bool, kShownRows> rowKeeps_{};
    const RecordColourTable& recordColours_;
    std::array<bool, kShownRows> rowErased_{};
    std::array<std::int32_t, kShownRows> rowFill_{};
    // The erases of many rows at once, as they came (eraseRows), and when each row was last set
    // by an erase of its own or from one of these ranges; time_ counts the erases.
    struct RangeErase {
        std::int64_t edge;  // the first row of a range to the end, the end of one from the start
        std::int64_t time;
        std::int32_t fill;
    };
    std::vector<RangeErase> suffixErases_;
    std::vector<RangeErase> prefixErases_;
    std::array<std::int64_t, kShownRows> rowTime_{};
    std::int64_t time_ = 0;
    // The range erased last, while nothing has been looked at or erased since.
    const RangeErase* lastRange_ = nullptr;
    bool lastRangeToTheEnd_ = false;
};

// "1,204": thousands set apart by commas.
std::string countText(std::int32_t count) {
    std::string digits = std::to_string(count);
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<std::size_t>(at), 1, ',');
    }
    return digits;
}

// "1,204 cells kept as they are (half blocks 1,010, other characters 194)": each kind named
// only when some cell keeps one.
std::string keptText(std::int32_t halfBlocks, std::int32_t other) {
    const std::int32_t cells = halfBlocks + other;
    std::string text =
        countText(cells) + (cells == 1 ? " cell kept as it is (" : " cells kept as they are (");
    if (halfBlocks > 0) text += "half blocks " + countText(halfBlocks);
    if (halfBlocks > 0 && other > 0) text += ", ";
    if (other > 0) text += "other characters " + countText(other);
    return text + ")\n";
}

// "columns 81 to 160 were left out (the grid has 80)", "row 1001 was left out (...)".
std::string leftOutText(const char* singular, const char* plural, std::int64_t last, int kept) {
    const std::string grid = " left out (the grid has " + std::to_string(kept) + ")\n";
    if (last == kept + 1) return std::string(singular) + " " + std::to_string(last) + " was" + grid;
    return std::string(plural) + " " + std::to_string(kept + 1) + " to " + std::to_string(last) +
           " were" + grid;
}

std::string warningsOf(const AnsiImport& read, std::string_view name) {
    std::string warnings;
    const std::string prefix = std::string(name) + ": ";
    if (read.keptHalfBlocks > 0 || read.keptOther > 0) {
        warnings += prefix + keptText(read.keptHalfBlocks, read.keptOther);
    }
    if (read.lastColumn >= kShownColumns) {
        warnings += prefix + leftOutText("column", "columns", read.lastColumn + 1, kShownColumns);
    }
    if (read.lastRow >= kShownRows) {
        warnings += prefix + leftOutText("row", "rows", read.lastRow + 1, kShownRows);
    }
    return warnings;
}

}  // namespace

AnsiImport importAnsi(std::span<const std::uint8_t> bytes, std::string_view name, CellGrid& grid) {
    std::span<const std::uint8_t> text = bytes;
    std::int64_t width = kShownColumns;
    // Without a record, blink is a bright background: ANSI viewers read the export that way.
    bool iceColours = true;
    if (const std::optional<SauceLayout> sauce = findSauce(bytes)) {
        text = text.first(sauce->textEnd);
        width = sauce->width;
        iceColours = sauce->iceColours;
    }
    ArtReader reader(grid, width, iceColours);
    reader.read(text);
    AnsiImport result = reader.finish();
    result.warnings = warningsOf(result, name);
    return result;
}

bool looksLikeAnsiArt(const InputStart& start) {
    const std::span<const std::uint8_t> bytes = start.bytes;
    if (bytes.size() == kProjectFileSize && !start.goesOn) return false;
    const std::span<const std::uint8_t> head = bytes.first(std::min(bytes.size(), kSniffSize));
    for (std::size_t i = 0; i + 1 < head.size(); ++i) {
        if (head[i] == kEscape && head[i + 1] == '[') return true;
    }
    return !start.goesOn && findSauce(bytes).has_value();
}

Result<AnsiArtRead> readAnsiArt(const Input& input, std::string_view name) {
    Result<InputStart> read = readInput(input, kLargestAnsiArt);
    if (!read.ok()) return read.status();
    return ansiArtOf(read.value(), name);
}

AnsiArtRead ansiArtOf(const InputStart& start, std::string_view name) {
    AnsiArtRead art;
    if ((start.bytes.size() == kProjectFileSize && !start.goesOn) || hasKeptTrailer(start.bytes)) {
        return art;
    }
    art.cutShort = start.goesOn;
    art.grid = makeCellGrid();
    art.import = importAnsi(start.bytes, name, *art.grid);
    return art;
}

}  // namespace telvar
