// Picture files decoded into pixels for the converter: PNG through libpng, JPEG through
// libjpeg-turbo. Built only where both are found (not in the Windows cross build, whose window
// decodes pictures with the system's own reader).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/status.h"
#include "pixels/picture.h"

namespace telvar {

// How far a decoder may take a picture's size down while it decodes, when the conversion only
// needs so many columns of pixels.
struct PictureDecoding {
    // A JPEG at least twice this wide is decoded at 1/2, 1/4 or 1/8 of its size, the smallest
    // of them that still gives this many columns: libjpeg-turbo's reduced inverse DCTs, which
    // are faster than the whole one by far (the other eighths it offers are slower than it).
    // 0 decodes every picture at its own size.
    std::int32_t leastWidth = 0;
};

// The picture the bytes hold, told by their content (pictureKindOf), as 8-bit RGBA:
// - PNG: every colour type and bit depth; a palette or a transparent colour (tRNS) gives alpha;
//   16-bit samples are rounded to the nearest 8-bit value (v / 257); interlaced pictures come
//   whole. No gamma or colour profile is applied: the samples are those the file holds, as
//   the window's readers give them.
// - JPEG: YCbCr, RGB and greyscale; CMYK and YCCK are refused. An orientation in EXIF is not
//   applied.
// Refused, with "NAME: reason": bytes that are neither, a picture of no pixels or of more than
// kLargestPicturePixels (told from its header, before anything is allocated), a damaged file
// (the decoder's reason), and a file cut short anywhere before its end (IEND, EOI), which is
// never shown in part.
Result<Picture> decodePicture(std::span<const std::uint8_t> bytes, const std::string& name,
                              PictureDecoding decoding = {});

}  // namespace telvar
