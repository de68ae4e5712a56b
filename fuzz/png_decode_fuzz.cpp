// Fuzzes the PNG decoder through both of its output paths: the temporary
// bitmap (the BMP sink writing into memory) and one display's area of the
// composite.
//
// Input: one byte whose lowest bit picks the path (1: the composite) and
// whose other bits make the background colour, then the PNG file.
#include "bmp_file.h"
#include "composite.h"
#include "error.h"
#include "fuzz_check.h"
#include "image.h"
#include "memory_files.h"
#include "platform.h"
#include "png_decoder.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

using wv::fuzz::CheckingSink;

// Pictures larger than this are left out: the decoder handles them, but a
// run would spend its time on a few of them instead of on many small ones.
constexpr uint64_t kMaxPixels = uint64_t{1} << 20;

// Checks that every write lies inside the file its headers declare.
class BoundedOutput : public wv::OutputFile {
public:
    void WriteAt(uint64_t offset, const void* data, size_t size) override {
        if (declared_ == 0) {
            FUZZ_CHECK(offset == 0 && size >= 6);
            const auto* header = static_cast<const uint8_t*>(data);
            declared_ = uint64_t{header[2]} | uint64_t{header[3]} << 8 | uint64_t{header[4]} << 16 |
                        uint64_t{header[5]} << 24;
        }
        FUZZ_CHECK(offset <= declared_ && size <= declared_ - offset);
    }
    // Neither the bitmap sink nor a composite at 32 bits reads back.
    void ReadAt(uint64_t, void*, size_t) override { FUZZ_CHECK(false); }
    void Commit() override {}

private:
    uint64_t declared_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const bool composite = (data[0] & 1) != 0;
    const uint32_t background = static_cast<uint32_t>(data[0] >> 1) * 0x020406u;
    wv::BytesInputFile file({data + 1, data + size});
    wv::PngDecoder decoder(file);
    wv::PngDecoder::Size header;
    try {
        header = decoder.Header();
    } catch (const wv::Error&) {
        return 0;
    }
    if (uint64_t{header.width} * header.height > kMaxPixels)
        return 0;

    BoundedOutput output;
    wv::BmpFileSink bmp(output);
    // A display a little smaller than most pictures, so that they are cropped.
    BoundedOutput screenOutput;
    wv::Composite screen(&screenOutput, 64, 48, 32, {}, background, 0, 0);
    std::unique_ptr<wv::ImageSink> area;
    if (composite)
        area = screen.DisplayArea(-3, 5, 61, 40);
    CheckingSink sink(composite ? area.get() : &bmp);
    try {
        decoder.Decode(background, sink);
    } catch (const wv::Error&) {
        FUZZ_CHECK(!sink.ended());
        return 0;
    }
    FUZZ_CHECK(sink.ended());
    FUZZ_CHECK(sink.format().width == header.width && sink.format().height == header.height);
    FUZZ_CHECK(sink.format().bitsPerPixel == 24);
    return 0;
}
