#include "formats/ansi_import.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <type_traits>

#include "formats/project_file.h"
#include "formats/sauce.h"
#include "model/palette.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TELVAR_HAS_BATCHES 1
#else
#define TELVAR_HAS_BATCHES 0
#endif

namespace telvar {
namespace {

constexpr std::uint8_t kEscape = 0x1B;
constexpr std::uint8_t kEndOfText = 0x1A;  // DOS end of file: what follows is not art
constexpr std::size_t kSniffSize = 4096;

// How a character reads: the level it becomes, and whether it is one the grid cannot show.
enum CharacterKind : std::uint8_t { kShown, kHalfBlock, kOther };
struct CharacterReading {
    ShadeLevel level = 0;
    CharacterKind kind = kOther;
    bool control = false;  // not a character of the art: line ends and escapes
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
         {std::uint8_t{'\r'}, std::uint8_t{'\n'}, kEscape, kEndOfText}) {
        table[control] = {0, kOther, true};
    }
    return table;
}();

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
constexpr std::ptrdiff_t kExportRecordSize = 15;

// A record's bytes as one vector, compared under a mask in one step: the fixed bytes exactly; a
// P byte only as far as 0x20-0x3F, a colour digit as '0'-'7', the character not at all. The
// compilers lower it to the host's vector instructions, or to words where there are none.
using RecordBytes = std::uint8_t __attribute__((vector_size(16)));
using RecordHalves = std::uint64_t __attribute__((vector_size(16)));

struct RecordPattern {
    std::array<std::uint8_t, sizeof(RecordBytes)> bytes{};
    std::array<std::uint8_t, sizeof(RecordBytes)> mask{};
};

constexpr RecordPattern recordPattern(const char (&pattern)[kExportRecordSize + 1]) {
    RecordPattern record;
    for (std::size_t i = 0; i < kExportRecordSize; ++i) {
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
    RecordBytes bytes;
    std::memcpy(&bytes, at, sizeof bytes);
    const auto pattern = std::bit_cast<RecordBytes>(kRecordPattern.bytes);
    const auto mask = std::bit_cast<RecordBytes>(kRecordPattern.mask);
    const auto differs = std::bit_cast<RecordHalves>((bytes ^ pattern) & mask);
    return (differs[0] | differs[1]) == 0;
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

#if TELVAR_HAS_BATCHES
// Whether a batch's way of reading two P bytes gives each pair of 0x20-0x3F (all the record
// pattern lets through) the setting the one-by-one reading gives it.
constexpr bool agreesWithRecordSettings(int (*setting)(std::uint8_t, std::uint8_t)) {
    for (int first = 0x20; first <= 0x3F; ++first) {
        for (int second = 0x20; second <= 0x3F; ++second) {
            if (setting(static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(second)) !=
                kRecordSettings[(first & 0x1F) * 32 + (second & 0x1F)]) {
                return false;
            }
        }
    }
    return true;
}

// Eight records read in one step with AVX2, in the meaning the one-by-one reading gives them.
// Record j and j + 4 share a register, one in each 128-bit half, so that the byte shuffles (which
// stay within a half) find every record's bytes at the same places, and what they gather lands
// in record order: half 0 holds records 0-3, half 1 records 4-7, a 32-bit lane each.
// Nothing here asks for 32-byte alignment (no aligned loads or stores, no alignas): the Windows
// build's compiler cannot align its stack beyond 16 bytes, and its assembler turns the aligned
// moves of its spills into unaligned ones (model/CMakeLists.txt).
#define TELVAR_AVX2 __attribute__((target("avx2")))

constexpr std::int64_t kBatchRecords = 8;

// A table of 16 bytes for a byte shuffle, as the two halves of a register need it.
using BothHalves = std::array<std::uint8_t, 32>;
constexpr BothHalves bothHalves(const std::array<std::uint8_t, 16>& bytes) {
    BothHalves both{};
    for (std::size_t i = 0; i < both.size(); ++i) both[i] = bytes[i % bytes.size()];
    return both;
}

TELVAR_AVX2 inline __m256i load32(const void* bytes) {
    return _mm256_loadu_si256(static_cast<const __m256i*>(bytes));
}

// A lane's record bytes: the second P, the first P, f and b; and the character alone. The
// second P comes first so that the setting ends up in the lane's low bits, f and b in the high
// bytes so that a shift leaves each as an index to the palette's registers.
constexpr std::array<std::uint8_t, 4> kKeyOffsets = {6, 4, 12, 9};
constexpr std::array<std::uint8_t, 4> kCharacterOffsets = {14, 0x80, 0x80, 0x80};

// The shuffles that gather those bytes of a half's record into lane 0-3 of the half, and clear
// the rest (0x80).
using LaneGathers = std::array<BothHalves, 4>;
constexpr LaneGathers laneGathers(std::array<std::uint8_t, 4> offsets) {
    LaneGathers gathers{};
    for (std::size_t lane = 0; lane < gathers.size(); ++lane) {
        std::array<std::uint8_t, 16> half{};
        half.fill(0x80);
        for (std::size_t i = 0; i < offsets.size(); ++i) half[lane * 4 + i] = offsets[i];
        gathers[lane] = bothHalves(half);
    }
    return gathers;
}
constexpr LaneGathers kKeyGathers = laneGathers(kKeyOffsets);
constexpr LaneGathers kCharacterGathers = laneGathers(kCharacterOffsets);

// Shuffle lookups behave so: an index with bit 7 set gives 0, any other its low four bits' entry.
constexpr std::uint8_t shuffleLookup(const std::array<std::uint8_t, 16>& table,
                                     std::uint8_t index) {
    return (index & 0x80) != 0 ? 0 : table[index & 0x0F];
}

// What a P byte means by its low four bits, looked up for 0x20-0x3F (the pattern lets nothing
// else through): bold, blink or reverse as the setting's bits, 8 for a reset (' ' and '0'), 0x80
// for no digit. 0x21-0x2F share the digits' low bits and are told apart by kNotSpace.
constexpr std::array<std::uint8_t, 16> kParameterClasses = {
    8, 1, 0, 0, 0, 2, 0, 4, 0, 0, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};
// Looked up at P + 0x50: 0x20-0x2F fall on it (0x30-0x3F pass 0x7F and are cleared), and only
// the space is a parameter.
constexpr std::array<std::uint8_t, 16> kNotSpace = {0,    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
                                                    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};

// The setting the batches give two P bytes, or -1 where they take them for no parameters.
constexpr int batchSetting(std::uint8_t first, std::uint8_t second) {
    const std::uint8_t firstClass = shuffleLookup(kParameterClasses, first);
    const std::uint8_t secondClass = shuffleLookup(kParameterClasses, second);
    const auto notSpace = [](std::uint8_t p) {
        return shuffleLookup(kNotSpace, static_cast<std::uint8_t>(p + 0x50));
    };
    if (((firstClass | secondClass | notSpace(first) | notSpace(second)) & 0x80) != 0) return -1;
    return secondClass > 7 ? 0 : (firstClass | secondClass) & 7;
}
static_assert(agreesWithRecordSettings(batchSetting));

// A character's reading from its two halves: the low four bits' entry AND the high four bits'
// entry keeps the level (bits 0-2) where the high half allows it, and one of bits 3-7 only for
// the shown characters, a bit per high half they have (0x00; 0x20; 0xB0-0xB2; 0xDB; 0xFF).
// Checked against kCharacterReadings below.
constexpr std::array<std::uint8_t, 16> kLowHalfReadings = {0x39, 0x22, 0x23, 0,    0, 0, 0, 0,
                                                           0,    0,    0,    0x44, 0, 0, 0, 0x80};
constexpr std::array<std::uint8_t, 16> kHighHalfReadings = {0x08, 0, 0x10, 0,    0, 0,    0, 0,
                                                            0,    0, 0,    0x23, 0, 0x44, 0, 0x80};

// The level the batches give a character, or -1 where they leave it to the one-by-one reading.
constexpr int batchLevel(std::uint8_t character) {
    const int reading = shuffleLookup(kLowHalfReadings, character & 0x0F) &
                        shuffleLookup(kHighHalfReadings, static_cast<std::uint8_t>(character >> 4));
    return (reading & 0xF8) != 0 ? reading & 7 : -1;
}
static_assert([] {
    for (int character = 0; character < 256; ++character) {
        const CharacterReading& reading = kCharacterReadings[static_cast<std::size_t>(character)];
        const bool shown = reading.kind == kShown && !reading.control;
        if (batchLevel(static_cast<std::uint8_t>(character)) != (shown ? reading.level : -1)) {
            return false;
        }
    }
    return true;
}());

// Colour lanes chosen by the sign of `bright`: from the palette's first eight entries or its last.
TELVAR_AVX2 inline __m256i paletteColours(__m256i low, __m256i high, __m256i index,
                                          __m256i bright) {
    return _mm256_castps_si256(
        _mm256_blendv_ps(_mm256_castsi256_ps(_mm256_permutevar8x32_epi32(low, index)),
                         _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(high, index)),
                         _mm256_castsi256_ps(bright)));
}

// The tables as the shuffles read them, one copy per half.
constexpr BothHalves kBatchPattern = bothHalves(kRecordPattern.bytes);
constexpr BothHalves kBatchMask = bothHalves(kRecordPattern.mask);
constexpr BothHalves kBatchParameterClasses = bothHalves(kParameterClasses);
constexpr BothHalves kBatchNotSpace = bothHalves(kNotSpace);
constexpr BothHalves kBatchLowHalfReadings = bothHalves(kLowHalfReadings);
constexpr BothHalves kBatchHighHalfReadings = bothHalves(kHighHalfReadings);

// Reads whole batches of the count records at `at` into cells, and returns how many it read: it
// stops at the first batch that holds anything but records of shown characters, which the
// one-by-one reading then takes. Each load reads the byte after its record.
TELVAR_AVX2 std::int64_t readRecordBatches(const std::uint8_t* at, std::int64_t count, Cell* cells,
                                           const AnsiPalette& palette, bool iceColours) {
    const __m256i pattern = load32(kBatchPattern.data());
    const __m256i mask = load32(kBatchMask.data());
    const __m256i classes = load32(kBatchParameterClasses.data());
    const __m256i notSpace = load32(kBatchNotSpace.data());
    const __m256i lowReadings = load32(kBatchLowHalfReadings.data());
    const __m256i highReadings = load32(kBatchHighHalfReadings.data());
    const __m256i paletteLow = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(palette.data()));
    const __m256i paletteHigh =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(palette.data() + 8));
    // Blink brightens the background only with iCE colours.
    const __m256i blinkBrightens = _mm256_set1_epi32(iceColours ? INT32_MIN : 0);

    std::int64_t read = 0;
    for (; read + kBatchRecords <= count;
         read += kBatchRecords, at += kBatchRecords * kExportRecordSize) {
        __m256i differs = _mm256_setzero_si256();
        __m256i keys = _mm256_setzero_si256();
        __m256i characters = _mm256_setzero_si256();
        for (std::size_t lane = 0; lane < 4; ++lane) {
            const __m256i records = _mm256_inserti128_si256(
                _mm256_castsi128_si256(_mm_loadu_si128(
                    reinterpret_cast<const __m128i*>(at + lane * kExportRecordSize))),
                _mm_loadu_si128(
                    reinterpret_cast<const __m128i*>(at + (lane + 4) * kExportRecordSize)),
                1);
            differs = _mm256_or_si256(differs, _mm256_xor_si256(records, pattern));
            keys = _mm256_or_si256(keys,
                                   _mm256_shuffle_epi8(records, load32(kKeyGathers[lane].data())));
            characters = _mm256_or_si256(
                characters, _mm256_shuffle_epi8(records, load32(kCharacterGathers[lane].data())));
        }
        // The setting in each lane's low bits: the two P's bits, or none where the second resets.
        const __m256i parameterClasses = _mm256_shuffle_epi8(classes, keys);
        const __m256i setting = _mm256_andnot_si256(
            _mm256_cmpgt_epi8(parameterClasses, _mm256_set1_epi8(7)),
            _mm256_or_si256(parameterClasses, _mm256_srli_epi32(parameterClasses, 8)));
        const __m256i notParameters = _mm256_or_si256(
            parameterClasses,
            _mm256_shuffle_epi8(notSpace, _mm256_add_epi8(keys, _mm256_set1_epi8(0x50))));

        const __m256i readings = _mm256_and_si256(
            _mm256_shuffle_epi8(lowReadings, _mm256_and_si256(characters, _mm256_set1_epi8(0x0F))),
            _mm256_shuffle_epi8(highReadings, _mm256_srli_epi32(characters, 4)));
        const __m256i notShown =
            _mm256_cmpeq_epi8(_mm256_and_si256(readings, _mm256_set1_epi8(static_cast<char>(0xF8))),
                              _mm256_setzero_si256());

        const __m256i broken = _mm256_or_si256(
            _mm256_or_si256(_mm256_and_si256(differs, mask), notShown),
            _mm256_and_si256(notParameters, _mm256_set1_epi8(static_cast<char>(0x80))));
        if (!_mm256_testz_si256(broken, broken)) break;

        // Bold brightens the foreground, blink the background, reverse swaps them.
        const __m256i foreground = paletteColours(
            paletteLow, paletteHigh, _mm256_srli_epi32(keys, 16), _mm256_slli_epi32(setting, 31));
        const __m256i background =
            paletteColours(paletteLow, paletteHigh, _mm256_srli_epi32(keys, 24),
                           _mm256_and_si256(_mm256_slli_epi32(setting, 30), blinkBrightens));
        const __m256 reverse = _mm256_castsi256_ps(_mm256_slli_epi32(setting, 29));
        const __m256i b = _mm256_castps_si256(_mm256_blendv_ps(
            _mm256_castsi256_ps(background), _mm256_castsi256_ps(foreground), reverse));
        const __m256i f = _mm256_castps_si256(_mm256_blendv_ps(
            _mm256_castsi256_ps(foreground), _mm256_castsi256_ps(background), reverse));
        const __m256i l = _mm256_and_si256(readings, _mm256_set1_epi32(7));

        // Four cells are 20 lanes, [l b f f f] each: five groups of four, made within each half
        // and stored from both.
        const __m256i lbLow = _mm256_unpacklo_epi32(l, b);           // l0 b0 l1 b1
        const __m256i lbHigh = _mm256_unpackhi_epi32(l, b);          // l2 b2 l3 b3
        const __m256i ffLow = _mm256_unpacklo_epi32(f, f);           // f0 f0 f1 f1
        const __m256i group0 = _mm256_unpacklo_epi64(lbLow, ffLow);  // l0 b0 f0 f0
        const __m256i group1 = _mm256_blend_epi32(                   // f0 l1 b1 f1
            ffLow, _mm256_shuffle_epi32(lbLow, _MM_SHUFFLE(3, 3, 2, 0)), 0b01100110);
        const __m256i group2 = _mm256_alignr_epi8(lbHigh, ffLow, 8);  // f1 f1 l2 b2
        const __m256i group3 =                                        // f2 f2 f2 l3
            _mm256_shuffle_epi32(_mm256_unpackhi_epi32(f, l), _MM_SHUFFLE(3, 0, 0, 0));
        const __m256i group4 =  // b3 f3 f3 f3
            _mm256_shuffle_epi32(_mm256_unpackhi_epi32(b, f), _MM_SHUFFLE(3, 3, 3, 2));
        // Half 0 holds groups 0-4 (records 0-3), half 1 the next five: paired up in order.
        auto* const out = reinterpret_cast<__m256i*>(cells + read);
        _mm256_storeu_si256(out, _mm256_permute2x128_si256(group0, group1, 0x20));
        _mm256_storeu_si256(out + 1, _mm256_permute2x128_si256(group2, group3, 0x20));
        _mm256_storeu_si256(out + 2, _mm256_permute2x128_si256(group4, group0, 0x30));
        _mm256_storeu_si256(out + 3, _mm256_permute2x128_si256(group1, group2, 0x31));
        _mm256_storeu_si256(out + 4, _mm256_permute2x128_si256(group3, group4, 0x31));
    }
    return read;
}

// Sixteen records read in one step with AVX-512 and its byte permutes, in the meaning the
// one-by-one reading gives them. A permute picks any of the 128 bytes of two registers, so eight
// records (120 bytes) are read from a pair: one register from the batch's byte 0, the other from
// byte 56, which ends at byte 119. The second pair does the same from byte 120. With a
// 64-entry lookup per byte, the P bytes need one table, and the characters one of 128 entries.
// As with the AVX2 batches, nothing asks for alignment.
#define TELVAR_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi")))
// GCC 12 takes the AVX-512 headers' deliberately undefined start values for uninitialised reads.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

constexpr std::int64_t kWideBatchRecords = 16;
constexpr std::size_t kPairRecords = 8;
constexpr std::size_t kSecondLoadAt = 56;  // its 64 bytes end where the eighth record does
static_assert(kSecondLoadAt + 64 == kPairRecords * kExportRecordSize);

using WideBytes = std::array<std::uint8_t, 64>;
using WideLanes = std::array<std::int32_t, 16>;

// The record pattern's bytes or mask for the register loaded from byte `start` of a pair.
constexpr WideBytes widePattern(const std::array<std::uint8_t, 16>& pattern, std::size_t start) {
    WideBytes bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = pattern[(start + i) % kExportRecordSize];
    }
    return bytes;
}

// Where a pair's byte lies for the permute: the first register holds 0-63, the second 56-119 as
// indices 64-127.
constexpr std::uint8_t pairIndex(std::size_t offset) {
    return static_cast<std::uint8_t>(offset < 64 ? offset : offset - kSecondLoadAt + 64);
}

// Gathers a pair's eight records into its 64 bytes: the key bytes (second P, first P, f, b, as in
// the AVX2 batches) in lanes 0-7, and the character alone in lanes 8-15. kWideGatherKept clears
// the bytes the characters' lanes do not use.
constexpr WideBytes kWideGather = [] {
    WideBytes gather{};
    for (std::size_t record = 0; record < kPairRecords; ++record) {
        const std::size_t start = record * kExportRecordSize;
        for (std::size_t i = 0; i < kKeyOffsets.size(); ++i) {
            gather[record * 4 + i] = pairIndex(start + kKeyOffsets[i]);
        }
        gather[32 + record * 4] = pairIndex(start + kCharacterOffsets[0]);
    }
    return gather;
}();
constexpr std::uint64_t kWideGatherKept = 0x11111111'FFFFFFFFull;  // bytes 0-31, then each 4th

// A P byte's class, looked up by its low six bits (the pattern lets only 0x20-0x3F through):
// bold, blink or reverse as the setting's bits, 8 for a reset (' ' and '0'), 0x80 for none.
constexpr WideBytes kWideParameterClasses = [] {
    WideBytes classes{};
    classes.fill(0x80);
    for (int byte = 0x20; byte <= 0x3F; ++byte) {
        const int code = kParameterCodes[byte & 0x1F];
        if (code == kNotAParameter) continue;
        classes[static_cast<std::size_t>(byte)] =
            static_cast<std::uint8_t>(code == 0 ? 8 : settingOf(withCode(Pen{}, code)));
    }
    return classes;
}();

// The setting the wide batches give two P bytes, or -1 where they take them for no parameters.
constexpr int wideSetting(std::uint8_t first, std::uint8_t second) {
    const std::uint8_t firstClass = kWideParameterClasses[first & 63];
    const std::uint8_t secondClass = kWideParameterClasses[second & 63];
    if (((firstClass | secondClass) & 0x80) != 0) return -1;
    return (secondClass & 8) != 0 ? 0 : (firstClass | secondClass) & 7;
}
static_assert(agreesWithRecordSettings(wideSetting));

// A character's reading by its low seven bits: 8 | level for a shown character, else 0; the
// character with bit 7 clear in the low four bits, the one with it set in the high four.
constexpr std::array<WideBytes, 2> kWideCharacterReadings = [] {
    std::array<WideBytes, 2> tables{};
    for (int character = 0; character < 256; ++character) {
        const CharacterReading& reading = kCharacterReadings[static_cast<std::size_t>(character)];
        if (reading.kind != kShown || reading.control) continue;
        const int low = character & 127;
        tables[static_cast<std::size_t>(low / 64)][static_cast<std::size_t>(low % 64)] |=
            static_cast<std::uint8_t>((8 | reading.level) << (character >= 128 ? 4 : 0));
    }
    return tables;
}();

// The level the wide batches give a character, or -1 where they leave it to the one-by-one
// reading.
constexpr int wideLevel(std::uint8_t character) {
    const int low = character & 127;
    const int reading = (kWideCharacterReadings[static_cast<std::size_t>(low / 64)]
                                               [static_cast<std::size_t>(low % 64)] >>
                         (character >= 128 ? 4 : 0)) &
                        15;
    return (reading & 8) != 0 ? reading & 7 : -1;
}
static_assert([] {
    for (int character = 0; character < 256; ++character) {
        if (wideLevel(static_cast<std::uint8_t>(character)) !=
            batchLevel(static_cast<std::uint8_t>(character))) {
            return false;
        }
    }
    return true;
}());

// Sixteen cells are 80 values, [l b f f f] each, stored as five registers. Register `part`
// takes value v from cell v / 5: its level from L (index cell), its background from B (index
// 16 + cell), and its foreground from F by the same index's low four bits.
constexpr std::array<WideLanes, 5> kWideCellIndices = [] {
    std::array<WideLanes, 5> indices{};
    for (std::size_t part = 0; part < indices.size(); ++part) {
        for (std::size_t lane = 0; lane < 16; ++lane) {
            const std::size_t value = part * 16 + lane;
            indices[part][lane] = static_cast<std::int32_t>(value / 5 + (value % 5 == 1 ? 16 : 0));
        }
    }
    return indices;
}();
constexpr std::array<std::uint16_t, 5> kWideForegroundLanes = [] {
    std::array<std::uint16_t, 5> lanes{};
    for (std::size_t part = 0; part < lanes.size(); ++part) {
        for (std::size_t lane = 0; lane < 16; ++lane) {
            if ((part * 16 + lane) % 5 >= 2) lanes[part] |= static_cast<std::uint16_t>(1 << lane);
        }
    }
    return lanes;
}();

constexpr WideBytes kWidePatternFirst = widePattern(kRecordPattern.bytes, 0);
constexpr WideBytes kWidePatternSecond = widePattern(kRecordPattern.bytes, kSecondLoadAt);
constexpr WideBytes kWideMaskFirst = widePattern(kRecordPattern.mask, 0);
constexpr WideBytes kWideMaskSecond = widePattern(kRecordPattern.mask, kSecondLoadAt);

TELVAR_AVX512 inline __m512i load64(const void* bytes) { return _mm512_loadu_si512(bytes); }

// Whether the pair's bytes differ from the pattern anywhere the mask looks, a bit per byte.
TELVAR_AVX512 inline std::uint64_t pairDiffers(__m512i first, __m512i second) {
    return _mm512_test_epi8_mask(_mm512_xor_si512(first, load64(kWidePatternFirst.data())),
                                 load64(kWideMaskFirst.data())) |
           _mm512_test_epi8_mask(_mm512_xor_si512(second, load64(kWidePatternSecond.data())),
                                 load64(kWideMaskSecond.data()));
}

// Reads whole batches of sixteen of the count records at `at`, as readRecordBatches does eight;
// it reads no byte past the last record of a batch.
TELVAR_AVX512 std::int64_t readWideRecordBatches(const std::uint8_t* at, std::int64_t count,
                                                 Cell* cells, const AnsiPalette& palette,
                                                 bool iceColours) {
    const __m512i gather = load64(kWideGather.data());
    const __m512i classTable = load64(kWideParameterClasses.data());
    const __m512i readingsLow = load64(kWideCharacterReadings[0].data());
    const __m512i readingsHigh = load64(kWideCharacterReadings[1].data());
    static_assert(sizeof(AnsiPalette) == 64);  // all sixteen colours in one register
    const __m512i colours = load64(palette.data());
    const __mmask16 blinkBrightens = iceColours ? 0xFFFF : 0;
    const __m512i bright = _mm512_set1_epi32(8);

    std::int64_t read = 0;
    for (; read + kWideBatchRecords <= count;
         read += kWideBatchRecords, at += kWideBatchRecords * kExportRecordSize) {
        const std::uint8_t* const secondPair = at + kPairRecords * kExportRecordSize;
        const __m512i first = load64(at);
        const __m512i second = load64(at + kSecondLoadAt);
        const __m512i third = load64(secondPair);
        const __m512i fourth = load64(secondPair + kSecondLoadAt);
        const std::uint64_t differs = pairDiffers(first, second) | pairDiffers(third, fourth);

        const __m512i firstGathered =
            _mm512_maskz_permutex2var_epi8(kWideGatherKept, first, gather, second);
        const __m512i secondGathered =
            _mm512_maskz_permutex2var_epi8(kWideGatherKept, third, gather, fourth);
        const __m512i keys =
            _mm512_inserti64x4(firstGathered, _mm512_castsi512_si256(secondGathered), 1);
        const __m512i characters = _mm512_shuffle_i64x2(firstGathered, secondGathered, 0xEE);

        // The P bytes' classes in each lane's two low bytes; the second P's reset clears both.
        const __m512i classes = _mm512_permutexvar_epi8(keys, classTable);
        const __mmask16 notParameters = _mm512_test_epi32_mask(classes, _mm512_set1_epi32(0x8080));
        const __mmask16 kept = _mm512_testn_epi32_mask(classes, _mm512_set1_epi32(0x08));
        const __mmask16 bold = kept & _mm512_test_epi32_mask(classes, _mm512_set1_epi32(0x0101));
        const __mmask16 blink =
            kept & blinkBrightens & _mm512_test_epi32_mask(classes, _mm512_set1_epi32(0x0202));
        const __mmask16 reverse = kept & _mm512_test_epi32_mask(classes, _mm512_set1_epi32(0x0404));

        // The character's reading: its low seven bits look it up, bit 7 picks the half.
        const __m512i both = _mm512_maskz_permutex2var_epi8(0x1111111111111111ull, readingsLow,
                                                            characters, readingsHigh);
        const __m512i readings = _mm512_srlv_epi32(
            both, _mm512_and_si512(_mm512_srli_epi32(characters, 5), _mm512_set1_epi32(4)));
        const __mmask16 notShown = _mm512_testn_epi32_mask(readings, bright);

        if ((differs | notParameters | notShown) != 0) break;

        // Bold brightens the foreground, blink the background, reverse swaps them. A palette
        // lookup reads each index's low four bits: the digit's, and 8 where it is bright.
        const __m512i f = _mm512_srli_epi32(keys, 16);
        const __m512i b = _mm512_srli_epi32(keys, 24);
        const __m512i foreground =
            _mm512_permutexvar_epi32(_mm512_mask_or_epi32(f, bold, f, bright), colours);
        const __m512i background =
            _mm512_permutexvar_epi32(_mm512_mask_or_epi32(b, blink, b, bright), colours);
        const __m512i cellBackgrounds = _mm512_mask_blend_epi32(reverse, background, foreground);
        const __m512i cellForegrounds = _mm512_mask_blend_epi32(reverse, foreground, background);
        const __m512i levels = _mm512_and_si512(readings, _mm512_set1_epi32(7));

        auto* const out = reinterpret_cast<std::uint8_t*>(cells + read);
        for (std::size_t part = 0; part < kWideCellIndices.size(); ++part) {
            const __m512i index = load64(kWideCellIndices[part].data());
            const __m512i values = _mm512_mask_permutexvar_epi32(
                _mm512_permutex2var_epi32(levels, index, cellBackgrounds),
                kWideForegroundLanes[part], index, cellForegrounds);
            _mm512_storeu_si512(out + part * 64, values);
        }
    }
    return read;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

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
    ArtReader(CellGrid& grid, std::int64_t width, bool iceColours, RecordReading reading)
        : grid_(grid),
          width_(width),
          iceColours_(iceColours),
          reading_(recordReadingAvailable(reading) ? reading : RecordReading::kOneByOne),
          ansiPalette_(buildAnsiPalette(buildPalette())),
          kinds_(std::make_unique_for_overwrite<std::uint8_t[]>(
              static_cast<std::size_t>(kShownColumns) * kShownRows)),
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
                const std::uint8_t* const after = readExportRecords(at, end);
                at = after != at ? after : readEscape(at, end);
            } else if (byte == '\r') {
                column_ = 0;
                ++at;
            } else if (byte == '\n') {
                // A line feed alone starts the next line too, as files saved on Unix expect.
                column_ = 0;
                ++row_;
                ++at;
            } else if (byte == kEndOfText) {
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
        AnsiImport result;
        for (std::size_t row = 0; row < kShownRows; ++row) {
            if (!rowKeepsKinds_[row]) continue;
            for (std::size_t at = row * kShownColumns; at < (row + 1) * kShownColumns; ++at) {
                result.otherCells += kinds_[at] != kShown;
                result.halfBlockCells += kinds_[at] == kHalfBlock;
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
            const std::int64_t room =
                std::min<std::int64_t>(rowEnd - column_, (end - at - 1) / kExportRecordSize);
            // An erased row is filled only around the records written into it.
            const bool erased = rowErased_[row];
            if (erased) fillCells(row, 0, column_, rowFill_[row]);
            const std::int64_t read = readRowRecords(at, row, column_, room);
            if (read > 0) {
                lastColumn_ = std::max(lastColumn_, column_ + read - 1);
                lastRow_ = std::max(lastRow_, row_);
            }
            at += read * kExportRecordSize;
            column_ += read;
            const bool rowDone = column_ == rowEnd && column_ == width_;
            if (erased) {
                rowErased_[row] = false;
                // A narrower art leaves the rest of the grid's row blank, and records that stop
                // within it the rest still erased.
                fillCells(row, column_, kShownColumns, rowFill_[row]);
            }
            if (!rowDone) break;
            column_ = 0;
            ++row_;
        }
        if (at != start) {
            const std::uint8_t* const last = at - kExportRecordSize;
            pen_ = withCode(withCode(Pen{}, kParameterCodes[last[4] & 0x1F]),
                            kParameterCodes[last[6] & 0x1F]);
            pen_.background = last[9] - '0';
            pen_.foreground = last[12] - '0';
            updateColours();
        }
        return at;
    }

    // Up to count records into the row from column on; returns how many were records.
    std::int64_t readRowRecords(const std::uint8_t* at, std::size_t row, std::int64_t column,
                                std::int64_t count) {
        Cell* const cells = &grid_.cells[row * kGridColumns + static_cast<std::size_t>(column)];
        bool keepsKinds = rowKeepsKinds_[row];
        std::int64_t i = 0;
#if TELVAR_HAS_BATCHES
        // The batches take shown characters only, which a row that keeps no kinds never notes.
        if (!keepsKinds) {
            if (reading_ == RecordReading::kWideBatched) {
                i = readWideRecordBatches(at, count, cells, ansiPalette_, iceColours_);
            } else if (reading_ == RecordReading::kBatched) {
                i = readRecordBatches(at, count, cells, ansiPalette_, iceColours_);
            }
            at += i * kExportRecordSize;
        }
#endif
        for (; i < count; ++i, at += kExportRecordSize) {
            const int setting = kRecordSettings[(at[4] & 0x1F) * 32 + (at[6] & 0x1F)];
            if (!matchesRecordPattern(at) || setting < 0) return i;
            const CharacterReading reading = kCharacterReadings[at[14]];
            // Shown characters in a row that keeps no kinds are nearly all of an export.
            if (reading.kind != kShown || keepsKinds) {
                if (reading.control) return i;
                noteKind(row, static_cast<std::size_t>(column + i), reading.kind);
                keepsKinds = true;
            }
            const RecordColours& colours =
                recordColours_[static_cast<std::size_t>(setting)]
                              [static_cast<std::size_t>((at[9] & 7) * 8 + (at[12] & 7))];
            Cell& cell = cells[i];
            cell.level = reading.level;
            std::memcpy(&cell.c1, colours.data(), sizeof colours);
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
        noteKind(row, column, reading.kind);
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
    // written to again (or the import ends).
    void eraseRows(std::int64_t first, std::int64_t last) {
        for (std::int64_t row = std::max<std::int64_t>(first, 0);
             row < std::min<std::int64_t>(last, kShownRows); ++row) {
            rowErased_[static_cast<std::size_t>(row)] = true;
            rowFill_[static_cast<std::size_t>(row)] = background_;
            rowKeepsKinds_[static_cast<std::size_t>(row)] = false;  // all blanks now
        }
    }

    void eraseCells(std::int64_t row, std::int64_t first, std::int64_t last) {
        if (row < 0 || row >= kShownRows) return;
        fillIfErased(static_cast<std::size_t>(row));
        const Cell erased = erasedCell(background_);
        for (std::int64_t column = std::max<std::int64_t>(first, 0);
             column < std::min<std::int64_t>(last, kShownColumns); ++column) {
            grid_.cells[static_cast<std::size_t>(row * kGridColumns + column)] = erased;
            noteKind(static_cast<std::size_t>(row), static_cast<std::size_t>(column), kShown);
        }
    }

    // A row's kinds are kept from its first character of another kind on; until then every
    // cell of it is shown, and a shown character costs no store.
    void noteKind(std::size_t row, std::size_t column, std::uint8_t kind) {
        if (!rowKeepsKinds_[row]) {
            if (kind == kShown) return;
            rowKeepsKinds_[row] = true;
            std::fill_n(&kinds_[row * kShownColumns], kShownColumns, kShown);
        }
        kinds_[row * kShownColumns + column] = kind;
    }

    void fillIfErased(std::size_t row) {
        if (!rowErased_[row]) return;
        rowErased_[row] = false;
        fillCells(row, 0, kShownColumns, rowFill_[row]);
    }

    // Cells first to last (not included) of the row, erased to blanks of that colour.
    void fillCells(std::size_t row, std::int64_t first, std::int64_t last, std::int32_t colour) {
        const auto from = static_cast<std::size_t>(first);
        const auto count = static_cast<std::size_t>(last - first);
        std::fill_n(&grid_.cells[row * kGridColumns + from], count, erasedCell(colour));
        if (rowKeepsKinds_[row]) std::fill_n(&kinds_[row * kShownColumns + from], count, kShown);
    }

    void eraseInDisplay(std::int32_t mode) {
        if (mode == 0) {  // from the cursor to the end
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
    const RecordReading reading_;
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
    // A CharacterKind per shown cell, in the rows that keep them: those where some cell got a
    // character of another kind, the only ones counted at the end.
    std::unique_ptr<std::uint8_t[]> kinds_;
    std::array<bool, kShownRows> rowKeepsKinds_{};
    const RecordColourTable& recordColours_;
    std::array<bool, kShownRows> rowErased_{};
    std::array<std::int32_t, kShownRows> rowFill_{};
};

std::string cellsText(std::int32_t count) {
    return std::to_string(count) + (count == 1 ? " cell" : " cells");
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
    if (read.otherCells > 0) {
        warnings += prefix + cellsText(read.otherCells) + " held other characters: ";
        if (read.halfBlockCells == read.otherCells) {
            warnings += "half blocks became medium shades\n";
        } else if (read.halfBlockCells > 0) {
            warnings += "half blocks became medium shades, the rest blanks\n";
        } else {
            warnings += "they became blanks\n";
        }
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

bool recordReadingAvailable(RecordReading reading) {
#if TELVAR_HAS_BATCHES
    __builtin_cpu_init();  // it may be asked before the program's constructors have run
#endif
    switch (reading) {
        case RecordReading::kOneByOne:
            return true;
#if TELVAR_HAS_BATCHES
        case RecordReading::kBatched:
            return __builtin_cpu_supports("avx2");
        case RecordReading::kWideBatched:
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                   __builtin_cpu_supports("avx512vbmi");
#else
        case RecordReading::kBatched:
        case RecordReading::kWideBatched:
            return false;
#endif
    }
    return false;
}

RecordReading fastestRecordReading() {
    for (const RecordReading reading : {RecordReading::kWideBatched, RecordReading::kBatched}) {
        if (recordReadingAvailable(reading)) return reading;
    }
    return RecordReading::kOneByOne;
}

AnsiImport importAnsi(std::span<const std::uint8_t> bytes, std::string_view name, CellGrid& grid) {
    static const RecordReading fastest = fastestRecordReading();
    return importAnsi(bytes, name, grid, fastest);
}

AnsiImport importAnsi(std::span<const std::uint8_t> bytes, std::string_view name, CellGrid& grid,
                      RecordReading reading) {
    std::span<const std::uint8_t> text = bytes;
    std::int64_t width = kShownColumns;
    // Without a record, blink is a bright background: ANSI viewers read the export that way.
    bool iceColours = true;
    if (const std::optional<SauceLayout> sauce = findSauce(bytes)) {
        text = text.first(sauce->textEnd);
        width = sauce->width;
        iceColours = sauce->iceColours;
    }
    ArtReader reader(grid, width, iceColours, reading);
    reader.read(text);
    AnsiImport result = reader.finish();
    result.warnings = warningsOf(result, name);
    return result;
}

bool looksLikeAnsiArt(std::span<const std::uint8_t> start, std::uintmax_t fileSize) {
    if (fileSize == kProjectFileSize) return false;
    const std::span<const std::uint8_t> head = start.first(std::min(start.size(), kSniffSize));
    for (std::size_t i = 0; i + 1 < head.size(); ++i) {
        if (head[i] == kEscape && head[i + 1] == '[') return true;
    }
    return start.size() == fileSize && findSauce(start).has_value();
}

}  // namespace telvar
