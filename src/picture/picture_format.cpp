#include "picture_format.h"

#include "bmp_reader.h"
#include "file_util.h"
#include "jpeg_decoder.h"
#include "orientation.h"
#include "png_decoder.h"
#include "threaded_sink.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace wv {
namespace {

// The first piece of a JPEG file read for its header segments: a JFIF and
// an Exif segment with its thumbnail (at most 64 KiB each) and more.
constexpr uint64_t kJpegHeadBytes = uint64_t{256} << 10;

bool LooksLikeJpeg(const uint8_t* data, size_t size) {
    return size >= 2 && data[0] == 0xFF && data[1] == 0xD8;
}

bool DrawBmp(InputFile& file, const DecodeOptions&, ImageSink& sink) {
    const std::vector<uint8_t> bytes = ReadWholeFile(file);
    return ReadBmp(bytes.data(), bytes.size(), sink);
}

// Runs decode(ImageSink&) into sink through TurnedPicture. An upright
// picture goes to sink as it is, so that a decoder can make its rows straight
// in sink's memory (ImageSink::RowRoom). A turn that goes through the scratch
// file takes its rows in a thread of its own, so that the decoder goes on
// meanwhile.
template <typename Decode>
void DrawUpright(ImageSink& sink, Orientation orientation, const DecodeOptions& options,
                 Decode decode) {
    if (orientation == Orientation::Upright) {
        decode(sink);
        return;
    }
    TurnedPicture upright(sink, orientation, options.scratchFile);
    if (orientation == Orientation::Mirrored) {
        decode(upright);
        return;
    }
    ThreadedSink beside(upright);
    decode(beside);
}

// The header segments are read as far as the orientation needs (from a
// first piece, or again and twice as far for a longer header), the rest as
// the decoder goes: the file is never held whole in memory.
bool DrawJpeg(InputFile& file, const DecodeOptions& options, ImageSink& sink) {
    std::vector<uint8_t> head = ReadFileStart(file, kJpegHeadBytes);
    std::optional<Orientation> orientation = JpegOrientationOfStart(head.data(), head.size());
    while (!orientation && head.size() < file.Size()) {
        head = ReadFileStart(file, uint64_t{head.size()} * 2);
        orientation = JpegOrientationOfStart(head.data(), head.size());
    }
    const auto decode = [&](ImageSink& to) {
        DecodeJpeg(head, file, options.screenAbove8Bits, to);
    };
    DrawUpright(sink, orientation.value_or(Orientation::Upright), options, decode);
    return true;
}

// Streamed: the file is never held whole in memory.
bool DrawPng(InputFile& file, const DecodeOptions& options, ImageSink& sink) {
    PngDecoder decoder(file);
    DrawUpright(sink, decoder.Orientation(), options,
                [&](ImageSink& to) { decoder.Decode(options.background, to); });
    return true;
}

// Through the system's decoders, from the file as it is read: a band of rows at a time.
bool DrawOther(InputFile& file, const DecodeOptions& options, ImageSink& sink) {
    if (!options.codecs)
        return false;
    const std::unique_ptr<SystemPicture> picture = options.codecs->Open(file);
    DrawUpright(sink, OrientationOfTag(picture->OrientationTag()), options,
                [&](ImageSink& to) { picture->Draw(options.background, to); });
    return true;
}

const std::string kBmpExtensions[] = {".bmp"};
const std::string kJpegExtensions[] = {".jpg", ".jpeg"};
const std::string kPngExtensions[] = {".png"};

} // namespace

PictureFormatTable::PictureFormatTable(PictureCodecs* codecs)
    : rows_{{
          {PictureFormatId::Bmp, "*.bmp", kBmpExtensions, LooksLikeBmp, DrawBmp, false, false,
           false},
          {PictureFormatId::Jpeg, "*.jp*g", kJpegExtensions, LooksLikeJpeg, DrawJpeg, true, true,
           false},
          {PictureFormatId::Png, "*.png", kPngExtensions, LooksLikePng, DrawPng, true, false, true},
          {PictureFormatId::Other, nullptr, {}, nullptr, DrawOther, true, false, true},
      }} {
    if (!codecs)
        return;
    for (std::string& extension : codecs->Extensions()) {
        if (!ByExtension(extension) && std::find(otherExtensions_.begin(), otherExtensions_.end(),
                                                 extension) == otherExtensions_.end())
            otherExtensions_.push_back(std::move(extension));
    }
    rows_.back().extensions = otherExtensions_;
}

const PictureFormat* PictureFormatTable::ByExtension(const std::string& lowerExtension) const {
    for (const PictureFormat& format : rows_) {
        for (const std::string& extension : format.extensions) {
            if (lowerExtension == extension)
                return &format;
        }
    }
    return nullptr;
}

} // namespace wv
