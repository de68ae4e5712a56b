#include "picture_format.h"

#include "bmp_reader.h"
#include "file_util.h"
#include "jpeg_decoder.h"
#include "orientation.h"
#include "png_decoder.h"
#include "threaded_sink.h"

#include <array>
#include <vector>

namespace wv {
namespace {

bool LooksLikeJpeg(const uint8_t* data, size_t size) {
    return size >= 2 && data[0] == 0xFF && data[1] == 0xD8;
}

bool DrawBmp(InputFile& file, const DecodeOptions&, ImageSink& sink) {
    const std::vector<uint8_t> bytes = ReadWholeFile(file);
    return ReadBmp(bytes.data(), bytes.size(), sink);
}

// Runs decode(ImageSink&) into sink through TurnedPicture. A turn that goes
// through the scratch file takes its rows in a thread of its own, so that
// the decoder goes on meanwhile.
template <typename Decode>
void DrawUpright(ImageSink& sink, Orientation orientation, const DecodeOptions& options,
                 Decode decode) {
    TurnedPicture upright(sink, orientation, options.scratchFile);
    if (orientation == Orientation::Upright || orientation == Orientation::Mirrored) {
        decode(upright);
        return;
    }
    ThreadedSink beside(upright);
    decode(beside);
}

bool DrawJpeg(InputFile& file, const DecodeOptions& options, ImageSink& sink) {
    const std::vector<uint8_t> bytes = ReadWholeFile(file);
    DrawUpright(sink, JpegOrientation(bytes.data(), bytes.size()), options, [&](ImageSink& to) {
        DecodeJpeg(bytes.data(), bytes.size(), options.screenAbove8Bits, to);
    });
    return true;
}

// Streamed: the file is never held whole in memory.
bool DrawPng(InputFile& file, const DecodeOptions& options, ImageSink& sink) {
    PngDecoder decoder(file);
    DrawUpright(sink, decoder.Orientation(), options,
                [&](ImageSink& to) { decoder.Decode(options.background, to); });
    return true;
}

constexpr const char* kBmpExtensions[] = {".bmp"};
constexpr const char* kJpegExtensions[] = {".jpg", ".jpeg"};
constexpr const char* kPngExtensions[] = {".png"};

const std::array<PictureFormat, 3> kFormats = {{
    {&Settings::ImageTypeBMP, "*.bmp", kBmpExtensions, LooksLikeBmp, DrawBmp, false, false, false},
    {&Settings::ImageTypeJPEG, "*.jp*g", kJpegExtensions, LooksLikeJpeg, DrawJpeg, true, true,
     false},
    {&Settings::ImageTypePNG, "*.png", kPngExtensions, LooksLikePng, DrawPng, true, false, true},
}};

} // namespace

std::span<const PictureFormat> PictureFormats() { return kFormats; }

const PictureFormat* FormatByExtension(const std::string& lowerExtension) {
    for (const PictureFormat& format : kFormats) {
        for (const char* extension : format.extensions) {
            if (lowerExtension == extension)
                return &format;
        }
    }
    return nullptr;
}

} // namespace wv
