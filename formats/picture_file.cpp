#include "formats/picture_file.h"

#include <png.h>

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

// After <cstdio>: jpeglib.h takes FILE and size_t as declared.
#include <jpeglib.h>
// After jpeglib.h: which of its messages there are depends on its configuration.
#include <jerror.h>

#include "formats/picture_kind.h"

// Both libraries report errors by longjmp. Every call into them is made from a function of its
// own that sets the jump first and holds nothing with a destructor, so that a jump skips no C++
// clean-up; the objects with destructors (the picture, the row pointers) live in the callers,
// which a jump never crosses. The reason travels in a fixed buffer.

namespace telvar {
namespace {

constexpr std::size_t kReasonSize = 256;

void copyReason(char (&reason)[kReasonSize], const char* text) {
    std::snprintf(reason, kReasonSize, "%s", text);
}

std::string sizeText(std::uint64_t width, std::uint64_t height) {
    return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

// A picture of this size can be taken in; otherwise why not.
Status checkPictureSize(std::uint64_t width, std::uint64_t height) {
    if (width == 0 || height == 0) {
        return Status::failure("the picture has no pixels (" + sizeText(width, height) + ")");
    }
    if (width * height > static_cast<std::uint64_t>(kLargestPicturePixels)) {
        return Status::failure("the picture is " + sizeText(width, height) + "; at most " +
                               kLargestPictureText + " are read");
    }
    return Status::success();
}

std::vector<std::uint8_t*> rowPointers(Picture& picture) {
    std::vector<std::uint8_t*> rows(static_cast<std::size_t>(picture.height));
    for (std::size_t y = 0; y < rows.size(); ++y) {
        rows[y] = picture.rgba.data() + y * static_cast<std::size_t>(picture.width) * 4;
    }
    return rows;
}

// --- PNG ---

struct PngSource {
    const std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
    std::size_t at = 0;
    bool cutShort = false;
    char reason[kReasonSize] = {};
};

void pngFails(png_structp png, png_const_charp message) {
    auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
    copyReason(source->reason, message);
    png_longjmp(png, 1);
}

// libpng's warnings are of things it mends or skips (a damaged ancillary chunk): not shown.
void pngWarns(png_structp, png_const_charp) {}

void pngReads(png_structp png, png_bytep out, std::size_t count) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > source->size - source->at) {
        source->cutShort = true;
        png_error(png, "cut short");
    }
    std::memcpy(out, source->bytes + source->at, count);
    source->at += count;
}

// Reads the chunks up to the image data. False on a failure, with the reason in the source.
bool readPngHeader(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    return true;
}

// Sets up the reading as 8-bit RGBA (which allocates the library's row buffers).
bool startPng(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) return false;
    // Palette entries, grey below 8 bits and a tRNS colour to 8-bit samples with alpha.
    png_set_expand(png);
    // v * 255 / 65535 rounded, the 8-bit value nearest to the 16-bit one.
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return true;
}

// Reads every row, then the rest of the file to IEND, so that a file cut after its image data
// is refused too.
bool readPngRows(png_structp png, png_infop info, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    png_read_end(png, info);
    return true;
}

struct PngReading {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngReading() { png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr); }
};

Result<Picture> decodePng(std::span<const std::uint8_t> bytes) {
    PngSource source{bytes.data(), bytes.size(), 0, false, {}};
    PngReading reading;
    reading.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, pngFails, pngWarns);
    if (reading.png == nullptr) return Status::failure("the PNG reader could not be made");
    reading.info = png_create_info_struct(reading.png);
    if (reading.info == nullptr) return Status::failure("the PNG reader could not be made");
    png_set_read_fn(reading.png, &source, pngReads);
    // libpng's own limit (a million pixels a side) would call a wide strip damaged; the size
    // is checked here, against the pixels in all.
    png_set_user_limits(reading.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    auto failure = [&source] {
        return Status::failure(source.cutShort
                                   ? std::string("the PNG is cut short")
                                   : "the PNG is damaged (" + std::string(source.reason) + ")");
    };
    if (!readPngHeader(reading.png, reading.info)) return failure();
    const png_uint_32 width = png_get_image_width(reading.png, reading.info);
    const png_uint_32 height = png_get_image_height(reading.png, reading.info);
    if (Status fits = checkPictureSize(width, height); !fits.ok) return fits;
    if (!startPng(reading.png, reading.info)) return failure();
    if (png_get_rowbytes(reading.png, reading.info) != std::size_t{width} * 4) {
        return Status::failure("the PNG could not be read as 8-bit RGBA");
    }
    Picture picture{static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), {}};
    picture.rgba.resize(std::size_t{width} * height * 4);
    std::vector<std::uint8_t*> rows = rowPointers(picture);
    if (!readPngRows(reading.png, reading.info, rows.data())) return failure();
    return picture;
}

// --- JPEG ---

struct JpegErrors {
    jpeg_error_mgr manager;  // first, so that the library's pointer to it is one to this
    std::jmp_buf jump;
    bool cutShort = false;
    char reason[kReasonSize] = {};
};

[[noreturn]] void jpegFails(j_common_ptr jpeg) {
    auto* errors = reinterpret_cast<JpegErrors*>(jpeg->err);
    char message[JMSG_LENGTH_MAX] = {};
    (*jpeg->err->format_message)(jpeg, message);
    copyReason(errors->reason, message);
    std::longjmp(errors->jump, 1);
}

// A warning that the image data are damaged or end early is a failure: the decoder would go on
// and fill the rest with grey. Warnings about the file's other markers (an unknown JFIF
// version, Adobe transform or a bad ICC marker) are not.
void jpegWarns(j_common_ptr jpeg, int level) {
    if (level >= 0) return;  // trace messages
    switch (jpeg->err->msg_code) {
        case JWRN_JPEG_EOF:
            reinterpret_cast<JpegErrors*>(jpeg->err)->cutShort = true;
            jpegFails(jpeg);
        case JWRN_ARITH_BAD_CODE:
        case JWRN_BOGUS_PROGRESSION:
        case JWRN_EXTRANEOUS_DATA:
        case JWRN_HIT_MARKER:
        case JWRN_HUFF_BAD_CODE:
        case JWRN_MUST_RESYNC:
        case JWRN_NOT_SEQUENTIAL:
            jpegFails(jpeg);
        default:
            break;
    }
}

bool readJpegHeader(jpeg_decompress_struct* jpeg, JpegErrors* errors,
                    std::span<const std::uint8_t> bytes) {
    if (setjmp(errors->jump)) return false;
    jpeg_create_decompress(jpeg);
    jpeg_mem_src(jpeg, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(jpeg, TRUE);
    return true;
}

bool startJpeg(jpeg_decompress_struct* jpeg, JpegErrors* errors, std::int32_t leastWidth) {
    if (setjmp(errors->jump)) return false;
    jpeg->out_color_space = JCS_EXT_RGBA;
    // The smallest of 8/8, 4/8, 2/8 and 1/8 that keeps the least width; the library rounds a
    // scaled width up.
    jpeg->scale_num = 8;
    jpeg->scale_denom = 8;
    while (leastWidth > 0 && jpeg->scale_num > 1 &&
           (std::uint64_t{jpeg->image_width} * (jpeg->scale_num / 2) + 7) / 8 >=
               static_cast<std::uint64_t>(leastWidth)) {
        jpeg->scale_num /= 2;
    }
    jpeg_start_decompress(jpeg);
    return true;
}

bool readJpegRows(jpeg_decompress_struct* jpeg, JpegErrors* errors, std::uint8_t** rows) {
    if (setjmp(errors->jump)) return false;
    while (jpeg->output_scanline < jpeg->output_height) {
        jpeg_read_scanlines(jpeg, rows + jpeg->output_scanline,
                            jpeg->output_height - jpeg->output_scanline);
    }
    jpeg_finish_decompress(jpeg);
    return true;
}

struct JpegReading {
    jpeg_decompress_struct jpeg{};
    JpegErrors errors{};
    ~JpegReading() { jpeg_destroy_decompress(&jpeg); }
};

Result<Picture> decodeJpeg(std::span<const std::uint8_t> bytes, std::int32_t leastWidth) {
    JpegReading reading;
    reading.jpeg.err = jpeg_std_error(&reading.errors.manager);
    reading.errors.manager.error_exit = jpegFails;
    reading.errors.manager.emit_message = jpegWarns;
    auto failure = [&reading] {
        return Status::failure(reading.errors.cutShort
                                   ? std::string("the JPEG is cut short")
                                   : "the JPEG is damaged (" + std::string(reading.errors.reason) +
                                         ")");
    };
    if (!readJpegHeader(&reading.jpeg, &reading.errors, bytes)) return failure();
    if (Status fits = checkPictureSize(reading.jpeg.image_width, reading.jpeg.image_height);
        !fits.ok) {
        return fits;
    }
    if (reading.jpeg.jpeg_color_space == JCS_CMYK || reading.jpeg.jpeg_color_space == JCS_YCCK) {
        return Status::failure(
            "the JPEG's colours are CMYK, for print, which telvar does not read; save it as RGB");
    }
    if (!startJpeg(&reading.jpeg, &reading.errors, leastWidth)) return failure();
    Picture picture{static_cast<std::int32_t>(reading.jpeg.output_width),
                    static_cast<std::int32_t>(reading.jpeg.output_height),
                    {}};
    if (reading.jpeg.output_components != 4) {
        return Status::failure("the JPEG could not be read as 8-bit RGBA");
    }
    picture.rgba.resize(std::size_t{reading.jpeg.output_width} * reading.jpeg.output_height * 4);
    std::vector<std::uint8_t*> rows = rowPointers(picture);
    if (!readJpegRows(&reading.jpeg, &reading.errors, rows.data())) return failure();
    return picture;
}

}  // namespace

Result<Picture> decodePicture(std::span<const std::uint8_t> bytes, const std::string& name,
                              PictureDecoding decoding) {
    Result<Picture> picture = Status::failure("it is not a PNG or JPEG picture");
    switch (pictureKindOf(bytes)) {
        case PictureKind::Png:
            picture = decodePng(bytes);
            break;
        case PictureKind::Jpeg:
            picture = decodeJpeg(bytes, decoding.leastWidth);
            break;
        case PictureKind::None:
            break;
    }
    if (!picture.ok()) return Status::failure(name + ": " + picture.message());
    return picture;
}

}  // namespace telvar
