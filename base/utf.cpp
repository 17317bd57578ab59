/*
 * Converts between UTF-8 and UTF-16 and makes control characters visible. Both converters decode
 * one code point at a time, put U+FFFD in place of what is ill-formed, and hand the result to the
 * append function of the other encoding, so bad input never stops a conversion. The append
 * functions check nothing themselves and rely on the decoders for valid code points.
 */
#include "base/utf.h"

#include <cstdint>

namespace telvar {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isContinuation(std::uint8_t byte) { return (byte & 0xC0) == 0x80; }

void appendUtf16(std::u16string& out, char32_t code) {
    if (code < 0x10000) {
        out.push_back(static_cast<char16_t>(code));
    } else {
        // U+1F600 leaves 0xF600 here: the upper ten bits give 0xD83D, the lower ten 0xDE00.
        code -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    }
}

void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        // U+20AC becomes E2 82 AC: 4 bits in the lead byte, then 6 and 6.
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// A lead byte's sequence length and the range its second byte must lie in, which rules out
// overlong forms, surrogates and values past U+10FFFF; length 0 for a byte that leads nothing.
struct Lead {
    int length = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
};

Lead leadOf(std::uint8_t byte) {
    // C0 and C1 could begin nothing but overlong forms of ASCII, so they are not leads.
    if (byte >= 0xC2 && byte <= 0xDF) return {2};
    if (byte == 0xE0) return {3, 0xA0, 0xBF};
    // ED A0 would start the surrogates at U+D800, hence the lower top. This test and the one for
    // E0 must come before the general E1-EF range.
    if (byte == 0xED) return {3, 0x80, 0x9F};
    if (byte >= 0xE1 && byte <= 0xEF) return {3};
    if (byte == 0xF0) return {4, 0x90, 0xBF};
    if (byte >= 0xF1 && byte <= 0xF3) return {4};
    // F4 8F BF BF is U+10FFFF, the last code point.
    if (byte == 0xF4) return {4, 0x80, 0x8F};
    return {};
}

}  // namespace

std::u16string utf16FromUtf8(std::string_view utf8) {
    std::u16string out;
    // Enough for any input: no UTF-8 sequence yields more UTF-16 units than it has bytes.
    out.reserve(utf8.size());
    std::size_t at = 0;
    while (at < utf8.size()) {
        const auto byte = static_cast<std::uint8_t>(utf8[at]);
        if (byte < 0x80) {
            out.push_back(byte);
            ++at;
            continue;
        }
        const Lead lead = leadOf(byte);
        // Drops the length marker from the lead byte: the mask is 0x1F, 0x0F or 0x07 for lengths
        // 2, 3 and 4.
        char32_t code = byte & (0x7F >> lead.length);
        int taken = 1;
        for (; taken < lead.length && at + taken < utf8.size(); ++taken) {
            const auto next = static_cast<std::uint8_t>(utf8[at + taken]);
            const bool fits =
                taken == 1 ? next >= lead.low && next <= lead.high : isContinuation(next);
            if (!fits) break;
            code = (code << 6) | (next & 0x3F);
        }
        appendUtf16(out, lead.length != 0 && taken == lead.length ? code : kReplacement);
        // Skips the accepted bytes and leaves the one that did not fit to be read afresh: E2 82 41
        // gives one U+FFFD and then "A". taken is at least 1, so the loop moves on even after a
        // stray byte.
        at += static_cast<std::size_t>(taken);
    }
    return out;
}

std::string utf8FromUtf16(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t at = 0; at < utf16.size(); ++at) {
        const char16_t unit = utf16[at];
        if (unit < 0xD800 || unit > 0xDFFF) {
            appendUtf8(out, unit);
        } else if (unit < 0xDC00 && at + 1 < utf16.size() && utf16[at + 1] >= 0xDC00 &&
                   utf16[at + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (utf16[at + 1] - 0xDC00));
            // The low surrogate was used up with the high one.
            ++at;
        } else {
            appendUtf8(out, kReplacement);
        }
    }
    return out;
}

std::string printable(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(text.size());
    const auto escape = [&](unsigned char byte) {
        shown += "\\x";
        shown += kHex[byte >> 4];
        shown += kHex[byte & 0xF];
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // The 0 past the end lies outside 80-9F, so a final C2 is copied as it is.
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (byte < 0x20 || byte == 0x7F) {
            escape(byte);
        } else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {  // U+0080-U+009F
            escape(byte);
            escape(next);
            ++i;
        } else {
            shown += static_cast<char>(byte);
        }
    }
    return shown;
}

}  // namespace telvar
