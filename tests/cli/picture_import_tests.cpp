// The converter's import of pictures end to end: PNG and JPEG told by their content into shaded
// projects, the ramp and dithering options and their usage errors, the auto ramp said, pictures
// too tall, damaged pictures refused without touching the output, and standard streams.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "cli/convert.h"
#include "cli_program.h"
#include "formats/ansi_import.h"
#include "formats/picture_file.h"
#include "formats/picture_shading.h"
#include "formats/project_file.h"
#include "support/picture_jpeg.h"
#include "support/picture_png.h"
#include "support/temp_folder.h"

namespace telvar {
namespace {

namespace fs = std::filesystem;

using testing_support::encodeJpeg;
using testing_support::encodePng;
using testing_support::PngColour;
using testing_support::PngImage;
using testing_support::readBytes;
using testing_support::writeBytes;
using Bytes = std::vector<std::uint8_t>;

constexpr Colour kBlack = 0x000000, kDarkGrey = 0x575757, kLightGrey = 0xABABAB, kWhite = 0xFFFFFF,
                 kBlue = 0xAB0000, kLightBlue = 0xFF5757, kLightCyan = 0xFFFF57;
constexpr Ramp kGreys = {kBlack, kDarkGrey, kLightGrey, kWhite};

// A picture in four quarters, white at the top left and bottom right, black in the others, as
// RGB samples.
Bytes quarters(int width, int height) {
    Bytes rgb;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint8_t value = (x < width / 2) == (y < height / 2) ? 255 : 0;
            rgb.insert(rgb.end(), {value, value, value});
        }
    }
    return rgb;
}

Bytes rgbPng(int width, int height, const Bytes& rgb) {
    PngImage image{width, height, PngColour::Rgb, 8, false, {}, {}, {}, {}};
    image.samples.assign(rgb.begin(), rgb.end());
    return encodePng(image);
}

// A smooth picture of many colours, which each dithering shades differently.
Bytes gradientPng() {
    Bytes rgb;
    for (int y = 0; y < 96; ++y) {
        for (int x = 0; x < 160; ++x) {
            rgb.insert(rgb.end(), {static_cast<std::uint8_t>(x * 255 / 159),
                                   static_cast<std::uint8_t>(y * 255 / 95), 96});
        }
    }
    return rgbPng(160, 96, rgb);
}

class PictureImport : public testing::ConverterTest {
  protected:
    std::unique_ptr<CellGrid> project(const std::string& name) {
        Result<ProjectRead> read = readProject(Input::file(path(name)));
        EXPECT_TRUE(read.ok()) << read.message();
        return read.ok() ? std::move(read.value().grid) : nullptr;
    }
    // The project of the shading the conversion itself makes of the file.
    Bytes shadedProject(const Bytes& file, const Ramp& ramp, Dithering dithering) {
        const Result<Picture> picture = decodePicture(file, "picture");
        EXPECT_TRUE(picture.ok()) << picture.message();
        return encodeProject(*shadePicture(picture.value(), ramp, dithering).grid);
    }
};

// White cells take the ramp's lightest level, black ones its darkest, whatever the dithering;
// the cells below the picture stay new. The names say nothing: the content tells the kind.
TEST_F(PictureImport, PngsAndJpegsBecomeShadedProjects) {
    // 640 x 64 pixels: 80 x 4 cells, two rows of each colour.
    writeBytes(path("quarters.ans"), rgbPng(640, 64, quarters(640, 64)));
    // 2560 x 256 pixels, scaled to the same 80 x 4 cells (and decoded at a reduced scale).
    writeBytes(path("quarters.png"), encodeJpeg(2560, 256, quarters(2560, 256)));
    for (const char* name : {"quarters.ans", "quarters.png"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(run({"import", path(name), path("out.ast")}), kExitOk) << err_.str();
        EXPECT_EQ(out_.str(), "");
        EXPECT_EQ(err_.str(), "");
        const std::unique_ptr<CellGrid> grid = project("out.ast");
        ASSERT_TRUE(grid);
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < kShownColumns; ++column) {
                const bool white = (column < 40) == (row < 2);
                ASSERT_EQ(grid->at({column, row}), makeCell(white ? 11 : 0, kGreys))
                    << column << ", " << row;
            }
        }
        for (int row = 4; row < kGridRows; ++row) {
            for (int column = 0; column < kGridColumns; ++column) {
                ASSERT_EQ(grid->at({column, row}), Cell{}) << column << ", " << row;
            }
        }
    }
}

TEST_F(PictureImport, TheRampIsGivenByNumbersOrNames) {
    writeBytes(path("quarters.png"), rgbPng(640, 64, quarters(640, 64)));
    const Ramp blues = {kBlue, kLightBlue, kLightCyan, kWhite};
    for (const std::vector<std::string>& options :
         std::vector<std::vector<std::string>>{{"--ramp", "1,9,11,15"},
                                               {"--ramp=blue,light-blue,light-cyan,white"},
                                               {"--ramp", "01,light-blue,11,white"}}) {
        SCOPED_TRACE(options.back());
        std::vector<std::string> arguments = {"import"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.insert(arguments.end(), {path("quarters.png"), path("blue.ast")});
        ASSERT_EQ(run(arguments), kExitOk) << err_.str();
        EXPECT_EQ(out_.str(), "");
        const std::unique_ptr<CellGrid> grid = project("blue.ast");
        ASSERT_TRUE(grid);
        EXPECT_EQ(grid->at({0, 0}), makeCell(11, blues));
        EXPECT_EQ(grid->at({79, 0}), makeCell(0, blues));
    }
    // The default is the greys, given or not.
    ASSERT_EQ(run({"import", path("quarters.png"), path("default.ast")}), kExitOk);
    ASSERT_EQ(run({"import", "--ramp", "black,dark-grey,light-grey,white", path("quarters.png"),
                   path("greys.ast")}),
              kExitOk);
    EXPECT_EQ(readBytes(path("default.ast")), readBytes(path("greys.ast")));
}

TEST_F(PictureImport, EachDitheringShadesAsItsName) {
    const Bytes png = gradientPng();
    writeBytes(path("gradient.png"), png);
    std::vector<Bytes> made;
    for (std::size_t i = 0; i < kDitheringNames.size(); ++i) {
        const std::string name(kDitheringNames[i]);
        SCOPED_TRACE(name);
        ASSERT_EQ(run({"import", "--dither", name, path("gradient.png"), path(name + ".ast")}),
                  kExitOk)
            << err_.str();
        made.push_back(readBytes(path(name + ".ast")));
        EXPECT_TRUE(made.back() == shadedProject(png, kGreys, static_cast<Dithering>(i)));
    }
    EXPECT_FALSE(made[0] == made[1]);
    EXPECT_FALSE(made[0] == made[2]);
    EXPECT_FALSE(made[1] == made[2]);
    // Ordered is the default.
    ASSERT_EQ(run({"import", path("gradient.png"), path("default.ast")}), kExitOk);
    EXPECT_TRUE(readBytes(path("default.ast")) == shadedProject(png, kGreys, Dithering::Ordered));
    ASSERT_EQ(run({"import", "--dither=diffusion", path("gradient.png"), path("d.ast")}), kExitOk);
    EXPECT_TRUE(readBytes(path("d.ast")) == made[2]);
}

TEST_F(PictureImport, BadRampsAndDitheringsAreUsageErrors) {
    writeBytes(path("quarters.png"), rgbPng(640, 64, quarters(640, 64)));
    writeBytes(path("art.ans"), {0x1B, '[', '3', '1', 'm', 0xB1});
    writeBytes(path("old.ast"), {'o', 'l', 'd'});
    struct Case {
        std::vector<std::string> options;
        std::string message;
    };
    const Case cases[] = {
        {{"--ramp", "1,2,3"}, "--ramp: 1,2,3 is 3 colours; a ramp is four, or auto"},
        {{"--ramp", "0,1,2,3,4"}, "--ramp: 0,1,2,3,4 is 5 colours; a ramp is four, or auto"},
        {{"--ramp", "white"}, "--ramp: white is 1 colour; a ramp is four, or auto"},
        {{"--ramp", "black,pink,white,white"},
         "--ramp: \"pink\" is not a colour: a number 0-15 or a name such as dark-grey"},
        {{"--ramp", "0,8,7,16"},
         "--ramp: \"16\" is not a colour: a number 0-15 or a name such as dark-grey"},
        {{"--ramp", "0,8,-7,15"},
         "--ramp: \"-7\" is not a colour: a number 0-15 or a name such as dark-grey"},
        {{"--ramp", "0,8,,15"},
         "--ramp: \"\" is not a colour: a number 0-15 or a name such as dark-grey"},
        {{"--ramp", "Black,dark-grey,light-grey,white"},
         "--ramp: \"Black\" is not a colour: a number 0-15 or a name such as dark-grey"},
        {{"--ramp", "black,dark grey,light-grey,white"},
         "--ramp: \"dark grey\" is not a colour: a number 0-15 or a name such as dark-grey"},
        {{"--ramp", "AUTO"}, "--ramp: AUTO is 1 colour; a ramp is four, or auto"},
        {{"--ramp"}, "--ramp needs four colours or auto"},
        {{"--dither", "floyd"}, "--dither: \"floyd\" is not ordered, none or diffusion"},
        {{"--dither=Ordered"}, "--dither: \"Ordered\" is not ordered, none or diffusion"},
        {{"--dither"}, "--dither needs ordered, none or diffusion"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.front() + " " + c.options.back());
        std::vector<std::string> arguments = {"import"};
        // A missing value is the last argument.
        if (c.options.size() == 1 && c.options[0].find('=') == std::string::npos) {
            arguments.insert(arguments.end(), {path("quarters.png"), path("old.ast")});
            arguments.push_back(c.options[0]);
        } else {
            arguments.insert(arguments.end(), c.options.begin(), c.options.end());
            arguments.insert(arguments.end(), {path("quarters.png"), path("old.ast")});
        }
        EXPECT_EQ(run(arguments), kExitUsage);
        EXPECT_EQ(err_.str().rfind("telvar-cli: " + c.message + "\nusage:", 0), 0u) << err_.str();
        EXPECT_EQ(readBytes(path("old.ast")), (Bytes{'o', 'l', 'd'}));
    }
    // The picture's options mean nothing to ANSI art, nor to the other commands.
    for (const std::vector<std::string>& options : std::vector<std::vector<std::string>>{
             {"--ramp", "auto"}, {"--dither", "none"}, {"--dither=none", "--ramp=0,1,2,3"}}) {
        SCOPED_TRACE(options.front());
        std::vector<std::string> arguments = {"import"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.insert(arguments.end(), {path("art.ans"), path("old.ast")});
        EXPECT_EQ(run(arguments), kExitUsage);
        const std::string option = options.front().substr(0, options.front().find('='));
        EXPECT_EQ(
            err_.str().rfind(
                "telvar-cli: " + option + " goes with a picture, not with ANSI art\nusage:", 0),
            0u)
            << err_.str();
        EXPECT_EQ(readBytes(path("old.ast")), (Bytes{'o', 'l', 'd'}));
    }
    EXPECT_EQ(run({"render", "--ramp", "auto", path("old.ast"), path("out.png")}), kExitUsage);
    EXPECT_EQ(err_.str().rfind("telvar-cli: unknown option --ramp\n", 0), 0u) << err_.str();
    EXPECT_EQ(run({"export", "--dither", "none", path("old.ast"), path("out.ans")}), kExitUsage);
    EXPECT_EQ(err_.str().rfind("telvar-cli: unknown option --dither\n", 0), 0u) << err_.str();
    EXPECT_EQ(folder_.entries().size(), 3u);  // the picture, the art and the old file
}

// The auto ramp is said on standard output, or on the error output when the project goes to
// standard output; the project is shaded on it.
TEST_F(PictureImport, TheAutoRampIsSaid) {
    const Bytes png = gradientPng();
    writeBytes(path("gradient.png"), png);
    const Result<Picture> picture = decodePicture(png, "gradient.png");
    ASSERT_TRUE(picture.ok());
    const std::array<std::int32_t, 4> best = bestRamp(picture.value());
    const Palette palette = buildPalette();
    std::string names;
    Ramp ramp{};
    for (std::size_t i = 0; i < best.size(); ++i) {
        names += (i > 0 ? "," : "") + std::string(kColourNames[best[i]]);
        ramp[i] = palette[best[i]];
    }
    ASSERT_NE(ramp, kGreys);  // a picture the default would not fit best

    ASSERT_EQ(run({"import", "--ramp", "auto", path("gradient.png"), path("auto.ast")}), kExitOk);
    EXPECT_EQ(out_.str(), "ramp: " + names + "\n");
    EXPECT_EQ(err_.str(), "");
    EXPECT_TRUE(readBytes(path("auto.ast")) == shadedProject(png, ramp, Dithering::Ordered));

    ASSERT_EQ(runProgram("\"$CLI\" import --ramp auto --dither none gradient.png - > piped.ast"),
              kExitOk);
    EXPECT_EQ(err_.str(), "ramp: " + names + "\n");
    EXPECT_TRUE(readBytes(path("piped.ast")) == shadedProject(png, ramp, Dithering::None));
    // The ramp it said gives the same project.
    ASSERT_EQ(run({"import", "--ramp", names, path("gradient.png"), path("named.ast")}), kExitOk);
    EXPECT_EQ(readBytes(path("named.ast")), readBytes(path("auto.ast")));
}

TEST_F(PictureImport, StandardStreamsCarryPicturesBothWays) {
    const Bytes jpeg = encodeJpeg(320, 200, quarters(320, 200));
    writeBytes(path("photo.jpg"), jpeg);
    ASSERT_EQ(run({"import", path("photo.jpg"), path("file.ast")}), kExitOk);
    ASSERT_EQ(runProgram("\"$CLI\" import - - < photo.jpg > piped.ast"), kExitOk);
    EXPECT_EQ(err_.str(), "");
    EXPECT_TRUE(readBytes(path("piped.ast")) == readBytes(path("file.ast")));
    ASSERT_EQ(runProgram("cat photo.jpg | \"$CLI\" import -- - from-pipe.ast"), kExitOk);
    EXPECT_TRUE(readBytes(path("from-pipe.ast")) == readBytes(path("file.ast")));

    writeBytes(path("cut.jpg"), Bytes(jpeg.begin(), jpeg.begin() + 300));
    ASSERT_EQ(runProgram("\"$CLI\" import - out.ast < cut.jpg"), kExitFailure);
    EXPECT_EQ(err_.str(), "telvar-cli: standard input: the JPEG is cut short\n");
    EXPECT_FALSE(fs::exists(path("out.ast")));
}

// A picture taller than the grid is cut at row 1000, and says how many rows were left out.
TEST_F(PictureImport, APictureTallerThanTheGridIsCutWithAWarning) {
    // 64 x 1700 pixels scale to 640 x 17000: 1063 rows of cells.
    PngImage tall{64, 1700, PngColour::Grey, 8, false, {}, {}, {}, {}};
    for (int y = 0; y < 1700; ++y) {
        for (int x = 0; x < 64; ++x) tall.samples.push_back(y < 1600 ? 255 : 0);
    }
    writeBytes(path("tall.png"), encodePng(tall));
    ASSERT_EQ(run({"import", path("tall.png"), path("tall.ast")}), kExitOk);
    EXPECT_EQ(err_.str(), "telvar-cli: warning: " + path("tall.png") +
                              ": 63 rows were left out (the grid has "
                              "1000)\n");
    const std::unique_ptr<CellGrid> grid = project("tall.ast");
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->at({0, 0}), makeCell(11, kGreys));
    EXPECT_EQ(grid->at({79, 999}), makeCell(11, kGreys));
}

// A picture that cannot be read is refused with the reason; the output is neither made nor
// touched, and nothing is left behind.
TEST_F(PictureImport, DamagedPicturesAreRefusedAndTheOutputStaysAsItWas) {
    const Bytes png = rgbPng(640, 64, quarters(640, 64));
    writeBytes(path("cut.png"), Bytes(png.begin(), png.end() - 20));
    Bytes badCrc = png;
    badCrc[30] ^= 1;  // IHDR's CRC
    writeBytes(path("crc.png"), badCrc);
    writeBytes(path("old.ast"), {'o', 'l', 'd'});
    struct Case {
        const char* input;
        std::string reason;
    };
    const Case cases[] = {
        {"cut.png", "the PNG is cut short"},
        {"crc.png", "the PNG is damaged (IHDR: CRC error)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        for (const char* output : {"new.ast", "old.ast"}) {
            EXPECT_EQ(run({"import", path(c.input), path(output)}), kExitFailure);
            EXPECT_EQ(err_.str(), "telvar-cli: " + path(c.input) + ": " + c.reason + "\n");
        }
        EXPECT_FALSE(fs::exists(path("new.ast")));
        EXPECT_EQ(readBytes(path("old.ast")), (Bytes{'o', 'l', 'd'}));
    }
    // The same file under two names is refused before it is read.
    writeBytes(path("good.png"), png);
    EXPECT_EQ(run({"import", path("good.png"), path("good.png")}), kExitFailure);
    EXPECT_EQ(err_.str(),
              "telvar-cli: " + path("good.png") + ": input and output are the same file\n");
    EXPECT_TRUE(readBytes(path("good.png")) == png);
    // A picture file larger than the converter reads.
    {
        Bytes huge = png;
        huge.resize(kLargestAnsiArt + 1);
        writeBytes(path("huge.png"), huge);
    }
    EXPECT_EQ(run({"import", path("huge.png"), path("new.ast")}), kExitFailure);
    EXPECT_EQ(err_.str(), "telvar-cli: " + path("huge.png") +
                              ": the picture file is more than 64 MiB; at most 64 MiB are read\n");
    EXPECT_FALSE(fs::exists(path("new.ast")));
    EXPECT_EQ(folder_.entries().size(), 5u);  // the pictures and the old file, nothing else
}

}  // namespace
}  // namespace telvar
