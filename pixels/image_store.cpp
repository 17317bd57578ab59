/*
 * Keeps surfaces in a map keyed by number and turns 24-bit BMP bytes into such surfaces. Creating
 * a black image and decoding a BMP both finish the new surface before they touch the map, so a
 * failed allocation or decode leaves the old entry in place. A pointer from findImage refers to
 * the map's own element: it survives the insertion and release of other numbers, but not the
 * release of its own.
 */
#include "pixels/image_store.h"

#include <cstddef>
#include <limits>

#include "base/little_endian.h"

namespace telvar {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
// Far above any image the program uses; keeps a hostile header from asking for gigabytes.
constexpr std::int64_t kMaxBmpDimension = 16384;
// Where numbering resumes after the highest 32-bit number. It equals the starting value of
// nextFreeNumber, so wrapping stays clear of the caller's small numbers.
constexpr std::int32_t kFirstStoreNumber = 1000;

// Reads the four bytes as two's complement, so a stored 0xFFFFFFF6 comes out as -10.
std::int32_t readI32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::int32_t>(getLe32(bytes, at));
}

}  // namespace

std::int32_t createImage(ImageStore& store, std::int32_t number, std::int32_t width,
                         std::int32_t height) {
    Surface surface = makeSurface(width, height);
    if (number == kNewImage) {
        auto advance = [&store] {
            store.nextFreeNumber = store.nextFreeNumber == std::numeric_limits<std::int32_t>::max()
                                       ? kFirstStoreNumber
                                       : store.nextFreeNumber + 1;
        };
        // Skip numbers in use so a fresh image never replaces one the caller still holds.
        while (store.images.contains(store.nextFreeNumber)) advance();
        number = store.nextFreeNumber;
        // Stepping past the number just given keeps it from being handed out again as soon as it
        // is released.
        advance();
    }
    // A replaced image keeps its map element, so earlier Surface pointers now see the new image,
    // while pointers to its old pixels dangle.
    store.images.insert_or_assign(number, std::move(surface));
    return number;
}

Status imageFromBmp(ImageStore& store, std::int32_t number, std::span<const std::uint8_t> bmp) {
    Result<Surface> image = decodeBmp24(bmp);
    if (!image.ok()) return image.status();
    store.images.insert_or_assign(number, std::move(image).value());
    return Status::success();
}

Result<Surface> decodeBmp24(std::span<const std::uint8_t> bmp) {
    const Status notABmp = Status::failure("not a BMP file");
    const Status notUncompressed24 = Status::failure("not an uncompressed 24-bit BMP");
    const Status badSize = Status::failure("image size outside 1 to 16384 pixels");
    const Status pixelsOutside = Status::failure("pixel data outside the file");
    // With at least 54 bytes present, every fixed field read below lies inside the span; the last
    // one ends at byte 34.
    if (bmp.size() < kFileHeaderSize + kInfoHeaderSize) return notABmp;
    if (bmp[0] != 'B' || bmp[1] != 'M') return notABmp;
    const std::uint32_t pixelOffset = getLe32(bmp, 10);
    const std::uint32_t infoSize = getLe32(bmp, 14);
    const std::int32_t width = readI32(bmp, 18);
    const std::int32_t height = readI32(bmp, 22);
    const std::uint16_t planes = getLe16(bmp, 26);
    const std::uint16_t bitsPerPixel = getLe16(bmp, 28);
    const std::uint32_t compression = getLe32(bmp, 30);

    // Later header versions extend the 40-byte one and keep its fields where they are.
    if (infoSize < kInfoHeaderSize || kFileHeaderSize + infoSize > bmp.size()) return notABmp;
    if (planes != 1 || bitsPerPixel != 24 || compression != 0) return notUncompressed24;
    if (width <= 0 || width > kMaxBmpDimension) return badSize;
    // A negative height stores the rows from the top down; 64 bits keep INT32_MIN harmless.
    const std::int64_t rows = height < 0 ? -std::int64_t{height} : std::int64_t{height};
    if (rows == 0 || rows > kMaxBmpDimension) return badSize;
    if (pixelOffset < kFileHeaderSize + infoSize) return pixelsOutside;

    // Rounds the row up to a multiple of 4 bytes: 5 pixels take 15 bytes, stored as 16.
    const std::int64_t rowBytes = (std::int64_t{width} * 3 + 3) / 4 * 4;
    // The size limits above keep this product below 2^30. The last row must be there with its
    // padding too.
    if (std::int64_t{pixelOffset} + rowBytes * rows > static_cast<std::int64_t>(bmp.size())) {
        return pixelsOutside;
    }

    Surface image = makeSurface(width, static_cast<std::int32_t>(rows));
    const bool bottomUp = height > 0;
    for (std::int64_t stored = 0; stored < rows; ++stored) {
        // With 3 rows stored bottom-up, stored row 0 becomes y = 2.
        const auto y = static_cast<std::int32_t>(bottomUp ? rows - 1 - stored : stored);
        const std::size_t start = pixelOffset + static_cast<std::size_t>(stored * rowBytes);
        Colour* out = image.row(y);
        for (std::int32_t x = 0; x < width; ++x) {
            const std::size_t at = start + static_cast<std::size_t>(x) * 3;
            // Stored blue, green, red; a Colour holds red in its low byte.
            out[x] = static_cast<Colour>(bmp[at + 2]) | (static_cast<Colour>(bmp[at + 1]) << 8) |
                     (static_cast<Colour>(bmp[at]) << 16);
        }
    }
    return image;
}

Surface* findImage(ImageStore& store, std::int32_t number) {
    auto it = store.images.find(number);
    return it == store.images.end() ? nullptr : &it->second;
}

const Surface* findImage(const ImageStore& store, std::int32_t number) {
    auto it = store.images.find(number);
    return it == store.images.end() ? nullptr : &it->second;
}

void releaseImage(ImageStore& store, std::int32_t number) { store.images.erase(number); }

}  // namespace telvar
