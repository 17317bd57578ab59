/*
 * Checks drawing on a surface: clipping, colour masking, pixel access outside the bounds, and the
 * report of what changed. A Drawing writes to its surface while it gathers one bounding rectangle
 * of the pixels touched, and hands that to the surface's onChanged when it ends. Most tests keep
 * the Drawing in an inner block, so that its destructor has sent the report before the log is
 * examined.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "pixels/surface.h"

namespace telvar {
namespace {

// The extremes of the coordinate type, where an edge computed as x + width in 32 bits would
// overflow.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// Records every rectangle a surface reports as changed.
struct ChangeLog {
    std::vector<Rect> rects;
    void attach(Surface& surface) {
        // The callback holds the address of this log, so the log must not be moved or copied while
        // attached, and must outlive any Drawing on the surface.
        surface.onChanged = [this](const Rect& r) { rects.push_back(r); };
    }
};

std::size_t countPixels(const Surface& surface, Colour colour) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < surface.pixelCount(); ++i) count += surface.pixels[i] == colour;
    return count;
}

// An 8 x 16 image whose pixel (x, y) is 0x010000 * y + x + 1: no pixel is black.
Surface numberedImage() {
    Surface image = makeSurface(8, 16);
    for (std::int32_t y = 0; y < 16; ++y) {
        // Each pixel gets its own value, from 1 at (0, 0) to 0x0F0008 at (7, 15). A shifted or
        // mirrored copy therefore shows, and an untouched black pixel is never mistaken for a
        // copied one.
        for (std::int32_t x = 0; x < 8; ++x) image.row(y)[x] = 0x010000u * y + x + 1;
    }
    return image;
}

TEST(Surface, NewSurfaceIsBlack) {
    const Surface image = makeSurface(8, 16);
    EXPECT_EQ(image.width, 8);
    EXPECT_EQ(image.height, 16);
    EXPECT_EQ(countPixels(image, 0), 128u);
}

TEST(Surface, ImageDrawnAtTheCanvasEdgesIsClipped) {
    Surface canvas = makeSurface(640, 16000);
    const Surface image = numberedImage();
    ChangeLog log;
    log.attach(canvas);

    {
        Drawing drawing(canvas);
        // Column 640 is the first one outside the canvas, so nothing lands and no report is sent.
        drawing.drawImage(image, 640, 0);
    }
    EXPECT_EQ(countPixels(canvas, 0), canvas.pixelCount());
    EXPECT_TRUE(log.rects.empty());

    {
        Drawing drawing(canvas);
        drawing.drawImage(image, 636, 32);
    }
    // 640 - 636 leaves 4 of the 8 columns, in 16 rows: 64 pixels are no longer black.
    EXPECT_EQ(countPixels(canvas, 0), canvas.pixelCount() - 4 * 16);
    for (std::int32_t y = 0; y < 16; ++y) {
        for (std::int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(canvas.row(32 + y)[636 + x], image.row(y)[x]);
    }
    EXPECT_EQ(log.rects, (std::vector<Rect>{{636, 32, 4, 16}}));
}

TEST(Surface, ImageAtNegativeOrExtremePositionsIsClipped) {
    const Surface image = numberedImage();
    struct Case {
        std::int32_t x, y;
        Rect landed;  // the part of the 20 x 20 target that takes image pixels
    };
    // At (-3, -5) the image loses 3 columns and 5 rows, leaving 8 - 3 = 5 by 16 - 5 = 11. At x =
    // -8 its right edge only touches column 0, so nothing lands. At kMax - 4, x + 8 exceeds 32
    // bits and must not wrap round to a visible position.
    const Case cases[] = {
        {-3, -5, {0, 0, 5, 11}}, {15, 10, {15, 10, 5, 10}}, {-8, 0, {}},   {0, -16, {}},
        {kMin, kMin, {}},        {kMax, kMax, {}},          {kMin, 0, {}}, {0, kMax, {}},
        {kMax - 4, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.x << ", " << c.y);
        Surface target = makeSurface(20, 20);
        ChangeLog log;
        log.attach(target);
        {
            Drawing drawing(target);
            drawing.drawImage(image, c.x, c.y);
        }
        for (std::int32_t y = 0; y < 20; ++y) {
            for (std::int32_t x = 0; x < 20; ++x) {
                const bool inside = x >= c.landed.x && x < c.landed.x + c.landed.width &&
                                    y >= c.landed.y && y < c.landed.y + c.landed.height;
                // Subtracting the drawing position gives the source pixel, so a clip on the left
                // or top must also skip the same columns or rows of the image.
                const Colour expected = inside ? image.row(y - c.y)[x - c.x] : Colour{0};
                ASSERT_EQ(target.row(y)[x], expected) << "pixel " << x << ", " << y;
            }
        }
        if (c.landed.empty()) {
            EXPECT_TRUE(log.rects.empty());
        } else {
            EXPECT_EQ(log.rects, std::vector<Rect>{c.landed});
        }
    }
}

TEST(Surface, FillRectClipsAnyRectangle) {
    struct Case {
        Rect area;
        Rect filled;
    };
    // {-5, -5, 7, 8} ends at column 2 and row 3, exclusive. From kMin, a width of kMax ends at -1,
    // still outside; from -10 it covers the whole surface. From kMax - 1 the true end is
    // 4294967293, which wraps to -3 in 32 bits. A negative width counts as empty.
    const Case cases[] = {
        {{2, 3, 4, 5}, {2, 3, 4, 5}},
        {{-5, -5, 7, 8}, {0, 0, 2, 3}},
        {{8, 8, 100, 100}, {8, 8, 2, 2}},
        {{kMin, kMin, kMax, kMax}, {}},
        {{-10, -10, kMax, kMax}, {0, 0, 10, 10}},
        {{kMax - 1, 0, kMax, 5}, {}},
        {{0, 0, kMin, 5}, {}},
        {{3, 3, 0, 4}, {}},
        {{10, 0, 5, 5}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "area " << c.area.x << ", " << c.area.y << ", "
                                        << c.area.width << " x " << c.area.height);
        Surface target = makeSurface(10, 10);
        ChangeLog log;
        log.attach(target);
        {
            Drawing drawing(target);
            drawing.fillRect(c.area, 0xABCDEF);
        }
        EXPECT_EQ(
            countPixels(target, 0xABCDEF),
            static_cast<std::size_t>(c.filled.empty() ? 0 : c.filled.width * c.filled.height));
        if (c.filled.empty()) {
            EXPECT_TRUE(log.rects.empty());
        } else {
            // The report holds the clipped rectangle, not the requested one.
            EXPECT_EQ(log.rects, std::vector<Rect>{c.filled});
            EXPECT_EQ(target.row(c.filled.y)[c.filled.x], 0xABCDEFu);
        }
    }
}

TEST(Surface, HighBitsOfWrittenColoursAreDropped) {
    Surface target = makeSurface(4, 4);
    Drawing drawing(target);
    drawing.writePixel(1, 1, 0xFF123456);
    drawing.fillRect({2, 2, 2, 2}, 0x80FFFFFF);
    EXPECT_EQ(drawing.readPixel(1, 1), 0x123456u);
    EXPECT_EQ(drawing.readPixel(3, 3), 0xFFFFFFu);
    // The Drawing is still open here: writes reach the surface at once, and only the report waits
    // for the end.
    EXPECT_EQ(target.row(2)[2], 0xFFFFFFu);
}

TEST(Surface, PixelsOutsideReadZeroAndIgnoreWrites) {
    Surface target = makeSurface(4, 4);
    ChangeLog log;
    log.attach(target);
    {
        Drawing drawing(target);
        // A background that is not zero: a read clamped to the edge would return 0x112233 instead
        // of 0, and a write that strayed into the surface would lower the count below.
        drawing.fillRect({0, 0, 4, 4}, 0x112233);
    }
    // Drops the report of the fill, so that the log shows only what the outside writes cause.
    log.rects.clear();
    {
        Drawing drawing(target);
        const std::int32_t outside[][2] = {{-1, 0}, {0, -1}, {4, 0}, {0, 4}, {kMin, kMax}};
        for (const auto& p : outside) {
            EXPECT_EQ(drawing.readPixel(p[0], p[1]), 0u);
            drawing.writePixel(p[0], p[1], 0xFFFFFF);
        }
    }
    EXPECT_EQ(countPixels(target, 0x112233), 16u);
    EXPECT_TRUE(log.rects.empty());
}

TEST(Surface, EndReportsTheUnionOfChangesOnce) {
    Surface target = makeSurface(20, 20);
    ChangeLog log;
    log.attach(target);

    {
        Drawing drawing(target);  // nothing drawn
    }
    EXPECT_TRUE(log.rects.empty());

    Drawing drawing(target);
    drawing.writePixel(1, 2, 0x0000FF);
    drawing.writePixel(5, 7, 0x0000FF);
    drawing.fillRect({3, 1, 2, 2}, 0x00FF00);
    drawing.end();
    drawing.end();
    // The pixels (1, 2) and (5, 7) and the fill over columns 3 to 4, rows 1 to 2, span columns 1
    // to 5 and rows 1 to 7, hence 5 x 7 from (1, 1). A single entry shows that the second end()
    // sends nothing.
    EXPECT_EQ(log.rects, (std::vector<Rect>{{1, 1, 5, 7}}));
}

}  // namespace
}  // namespace telvar
