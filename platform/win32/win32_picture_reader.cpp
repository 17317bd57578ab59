// Pictures read by the Windows Imaging Component, into the pixels every reader gives
// (pixels/picture.h): the decoder the system picks for the bytes (PNG and JPEG only), its first
// frame converted to 32-bit BGRA with straight alpha, and the blue and red bytes swapped.
#include "platform/win32/win32_internal.h"
// After windows.h, which the internal header brings.
#include <wincodec.h>

#include <string>
#include <utility>

namespace telvar {

namespace {

// Owns one reference to a COM object.
template <typename T>
class ComReference {
  public:
    ComReference() = default;
    ~ComReference() {
        if (object_ != nullptr) object_->Release();
    }
    ComReference(const ComReference&) = delete;
    ComReference& operator=(const ComReference&) = delete;

    T** put() { return &object_; }
    T* get() const { return object_; }
    T* operator->() const { return object_; }

  private:
    T* object_ = nullptr;
};

// COM on this thread for as long as it lives (as the accessibility annotations do); a thread
// that has it already keeps it as it was.
class ComScope {
  public:
    ComScope() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope() {
        if (SUCCEEDED(result_)) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

  private:
    HRESULT result_;
};

// Why decoding failed, in the user's words.
std::string failureReason(HRESULT result) {
    if (result == E_OUTOFMEMORY) return "there is not enough memory for the picture";
    return "the picture is damaged or cut short";
}

std::string tooLargeText(UINT width, UINT height) {
    return "the picture is " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels, more than " + kLargestPictureText;
}

}  // namespace

Result<Picture> win32::Win32PictureReader::read(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > MAXDWORD) return Status::failure("the file is too large for a picture");
    const ComScope com;
    ComReference<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(factory.put())))) {
        return Status::failure(
            "the system's picture reader (Windows Imaging Component) is missing");
    }
    // The stream reads the bytes where they are; it never writes to them.
    ComReference<IWICStream> stream;
    HRESULT result = factory->CreateStream(stream.put());
    if (SUCCEEDED(result)) {
        result = stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()),
                                              static_cast<DWORD>(bytes.size()));
    }
    if (FAILED(result)) return Status::failure(failureReason(result));
    ComReference<IWICBitmapDecoder> decoder;
    result = factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                              decoder.put());
    if (result == WINCODEC_ERR_COMPONENTNOTFOUND) {
        return Status::failure("it is neither a PNG nor a JPEG picture");
    }
    if (FAILED(result)) return Status::failure(failureReason(result));
    GUID container{};
    if (FAILED(decoder->GetContainerFormat(&container)) ||
        (container != GUID_ContainerFormatPng && container != GUID_ContainerFormatJpeg)) {
        return Status::failure("it is neither a PNG nor a JPEG picture");
    }
    ComReference<IWICBitmapFrameDecode> frame;
    result = decoder->GetFrame(0, frame.put());
    UINT width = 0;
    UINT height = 0;
    if (SUCCEEDED(result)) result = frame->GetSize(&width, &height);
    if (FAILED(result)) return Status::failure(failureReason(result));
    if (width == 0 || height == 0) return Status::failure("the picture has no pixels");
    if (std::uint64_t{width} * height > static_cast<std::uint64_t>(kLargestPicturePixels)) {
        return Status::failure(tooLargeText(width, height));
    }
    // Straight alpha: BGRA, not the premultiplied PBGRA.
    ComReference<IWICBitmapSource> converted;
    result = WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, frame.get(), converted.put());
    if (FAILED(result)) return Status::failure(failureReason(result));
    Picture picture;
    picture.width = static_cast<std::int32_t>(width);
    picture.height = static_cast<std::int32_t>(height);
    const UINT stride = width * 4;
    const std::size_t size = std::size_t{stride} * height;  // at most 256,000,000 bytes
    picture.rgba.resize(size);
    result = converted->CopyPixels(nullptr, stride, static_cast<UINT>(size), picture.rgba.data());
    if (FAILED(result)) return Status::failure(failureReason(result));
    for (std::size_t i = 0; i < size; i += 4) std::swap(picture.rgba[i], picture.rgba[i + 2]);
    return picture;
}

PictureReader& Win32WindowSystem::pictureReader() { return state_->pictureReader; }

}  // namespace telvar
