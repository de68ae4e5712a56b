// Fuzzes the reading of the orientation tag and the turn it leads to.
//
// Input: one byte, then the bytes. With the lowest bit of the first byte set
// the bytes are a JPEG file's start, read as the JPEG decoder reads its tag;
// otherwise they are an Exif TIFF block, read on its own, in a JPEG's Exif
// segment and in a PNG's eXIf chunk, which must all agree, and a PNG with a
// damaged or empty block must still decode. Either way a small picture is
// then turned by the orientation read and must come out whole and of the
// turned size.
#include "error.h"
#include "exif_fixtures.h"
#include "fuzz_check.h"
#include "image.h"
#include "memory_files.h"
#include "orientation.h"
#include "png_decoder.h"
#include "png_fixtures.h"
#include "turned_picture.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using wv::Orientation;
using wv::fuzz::CheckingSink;

bool Valid(Orientation orientation) {
    return orientation >= Orientation::Upright && orientation <= Orientation::TurnedLeft;
}

Orientation InJpeg(const std::vector<uint8_t>& tiff) {
    std::vector<uint8_t> jpeg = {0xFF, 0xD8};
    const std::vector<uint8_t> segment = wv::ExifSegment(tiff);
    jpeg.insert(jpeg.end(), segment.begin(), segment.end());
    jpeg.insert(jpeg.end(), {0xFF, 0xD9});
    return wv::JpegOrientation(jpeg.data(), jpeg.size());
}

// The orientation PngDecoder reads from a one-pixel PNG with tiff as its
// eXIf chunk; the picture must decode whatever the block holds.
Orientation InPng(const std::vector<uint8_t>& tiff) {
    static const std::vector<uint8_t> kPlain = wv::MakePng({}, {1, 2, 3});
    wv::BytesInputFile file(wv::InsertBeforeIdat(kPlain, wv::PngChunk("eXIf", tiff)));
    wv::PngDecoder decoder(file);
    const Orientation orientation = decoder.Orientation();
    CheckingSink sink;
    decoder.Decode(0, sink);
    FUZZ_CHECK(sink.ended());
    return orientation;
}

// A picture of 5 × 3 at 24 bits turned by orientation, through a scratch
// file in memory, bands of two rows.
void Turn(Orientation orientation) {
    wv::MemoryFileSystem files;
    CheckingSink next;
    wv::TurnedPicture turned(
        next, orientation, [&files] { return files.CreateReplacing("C:\\scratch"); }, 30);
    wv::ImageFormat format;
    format.width = 5;
    format.height = 3;
    turned.Begin(format);
    const std::vector<uint8_t> row(15, 7);
    for (uint32_t y = 0; y < format.height; ++y)
        turned.Row(y, row.data());
    turned.End();
    FUZZ_CHECK(next.ended());
    FUZZ_CHECK(next.format().width == (wv::SwapsAxes(orientation) ? 3u : 5u));
    FUZZ_CHECK(files.OpenFiles() == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const std::vector<uint8_t> bytes(data + 1, data + size);
    Orientation orientation;
    if ((data[0] & 1) != 0) {
        orientation = wv::JpegOrientation(bytes.data(), bytes.size());
    } else {
        orientation = wv::ExifOrientation(bytes.data(), bytes.size());
        // A JPEG segment holds at most 65533 bytes.
        if (bytes.size() <= 65525)
            FUZZ_CHECK(InJpeg(bytes) == orientation);
        FUZZ_CHECK(InPng(bytes) == orientation);
    }
    FUZZ_CHECK(Valid(orientation));
    Turn(orientation);
    return 0;
}
