// Pictures read by Qt's image reader, into the pixels every reader gives (pixels/picture.h).
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/qt/qt_internal.h"

namespace telvar {

namespace {

// Qt's allocation limit, in megabytes, that takes the largest picture at 16 bits a channel
// (8 bytes a pixel: 512 MB) as well as its 8-bit RGBA copy.
constexpr int kAllocationLimitMegabytes =
    static_cast<int>(kLargestPicturePixels * 8 / (1024 * 1024)) + 1;

std::string sizeText(const QSize& size) {
    return std::to_string(size.width()) + " x " + std::to_string(size.height()) + " pixels";
}

// Why Qt could not read the picture, in the user's words; Qt's own text when it knows no more.
std::string failureReason(const QImageReader& reader) {
    switch (reader.error()) {
        case QImageReader::UnsupportedFormatError:
            return "it is neither a PNG nor a JPEG picture";
        case QImageReader::InvalidDataError:
            return "the picture is damaged or cut short";
        case QImageReader::DeviceError:
            return "the picture could not be read";
        default: {
            std::string text = reader.errorString().toStdString();
            if (text.empty()) return "the picture could not be read";
            // Said after "Cannot open NAME: ", so it starts in lower case.
            if (text.size() > 1 && text[0] >= 'A' && text[0] <= 'Z' &&
                !(text[1] >= 'A' && text[1] <= 'Z')) {
                text[0] = static_cast<char>(text[0] - 'A' + 'a');
            }
            return text;
        }
    }
}

bool tooLarge(const QSize& size) {
    return std::int64_t{size.width()} * size.height() > kLargestPicturePixels;
}

}  // namespace

Result<Picture> QtPictureReader::read(std::span<const std::uint8_t> bytes) {
    if (QImageReader::allocationLimit() < kAllocationLimitMegabytes) {
        QImageReader::setAllocationLimit(kAllocationLimitMegabytes);
    }
    // The bytes are read where they are, not copied.
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(false);  // the pixels as stored, whatever the metadata says
    const QByteArray format = reader.format();
    if (format != "png" && format != "jpeg") {
        return Status::failure("it is neither a PNG nor a JPEG picture");
    }
    const QSize size = reader.size();
    if (size.isValid() && tooLarge(size)) {
        return Status::failure("the picture is " + sizeText(size) + ", more than " +
                               kLargestPictureText);
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) return Status::failure(failureReason(reader));
    if (tooLarge(image.size())) {
        return Status::failure("the picture is " + sizeText(image.size()) + ", more than " +
                               kLargestPictureText);
    }
    // Straight (not premultiplied) alpha, in the byte order R, G, B, A.
    image = image.convertToFormat(QImage::Format_RGBA8888);
    if (image.isNull()) return Status::failure("there is not enough memory for the picture");
    Picture picture;
    picture.width = image.width();
    picture.height = image.height();
    const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * 4;
    picture.rgba.resize(rowBytes * static_cast<std::size_t>(picture.height));
    for (std::int32_t y = 0; y < picture.height; ++y) {
        std::memcpy(picture.rgba.data() + rowBytes * static_cast<std::size_t>(y),
                    image.constScanLine(y), rowBytes);
    }
    return picture;
}

}  // namespace telvar
