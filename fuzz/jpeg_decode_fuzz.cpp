// Fuzzes the JPEG decoder with both output depths, writing the bitmap file
// through the BMP sink into memory.
//
// Input: one byte whose lowest bit is the screen depth (1: more than 8 bits
// per pixel, 24-bit output; 0: 8-bit quantised output), then the JPEG file.
#include "bmp_file.h"
#include "error.h"
#include "fuzz_check.h"
#include "image.h"
#include "jpeg_decoder.h"
#include "platform.h"

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace {

using wv::fuzz::CheckingSink;

// Pictures larger than this are left out: the decoder would handle them (its
// limits are far above), but a run would spend its time and memory on a few
// of them instead of on many small ones.
constexpr uint64_t kMaxPixels = uint64_t{1} << 20;

struct HeaderInfo {
    bool read = false;
    uint32_t width = 0;
    uint32_t height = 0;
    J_COLOR_SPACE colorSpace = JCS_UNKNOWN;
};

struct PeekError {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

void PeekErrorExit(j_common_ptr cinfo) {
    longjmp(reinterpret_cast<PeekError*>(cinfo->err)->jump, 1);
}

void PeekMessage(j_common_ptr, int) {}

// The picture's size and colour space as the same library reads them.
HeaderInfo PeekHeader(const uint8_t* data, size_t size) {
    HeaderInfo info;
    jpeg_decompress_struct cinfo;
    PeekError err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = PeekErrorExit;
    err.pub.emit_message = PeekMessage;
    if (setjmp(err.jump) == 0) {
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
        if (jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK) {
            info.read = true;
            info.width = cinfo.image_width;
            info.height = cinfo.image_height;
            info.colorSpace = cinfo.jpeg_color_space;
        }
    }
    jpeg_destroy_decompress(&cinfo);
    return info;
}

// The bitmap file in memory. Every write must lie inside the file size the
// headers (the first write) declare.
class MemoryOutput : public wv::OutputFile {
public:
    void WriteAt(uint64_t offset, const void* data, size_t size) override {
        if (bytes_.empty()) {
            FUZZ_CHECK(offset == 0);
            const auto* header = static_cast<const uint8_t*>(data);
            declared_ = uint64_t{header[2]} | uint64_t{header[3]} << 8 | uint64_t{header[4]} << 16 |
                        uint64_t{header[5]} << 24;
            FUZZ_CHECK(declared_ >= size);
            bytes_.assign(static_cast<size_t>(declared_), 0);
        }
        FUZZ_CHECK(offset <= declared_ && size <= declared_ - offset);
        const auto* from = static_cast<const uint8_t*>(data);
        std::copy(from, from + size, bytes_.begin() + static_cast<ptrdiff_t>(offset));
        end_ = std::max(end_, offset + size);
    }
    void ReadAt(uint64_t offset, void* data, size_t size) override {
        FUZZ_CHECK(offset <= end_ && size <= end_ - offset);
        std::copy(bytes_.begin() + static_cast<ptrdiff_t>(offset),
                  bytes_.begin() + static_cast<ptrdiff_t>(offset + size),
                  static_cast<uint8_t*>(data));
    }
    void Commit() override {}

    uint64_t declared() const { return declared_; }
    uint64_t end() const { return end_; }

private:
    std::vector<uint8_t> bytes_;
    uint64_t declared_ = 0;
    uint64_t end_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const bool screenAbove8Bits = (data[0] & 1) != 0;
    const uint8_t* jpeg = data + 1;
    const size_t jpegSize = size - 1;

    const HeaderInfo header = PeekHeader(jpeg, jpegSize);
    if (header.read && uint64_t{header.width} * header.height > kMaxPixels)
        return 0;

    MemoryOutput output;
    wv::BmpFileSink bmp(output);
    CheckingSink sink(&bmp);
    try {
        wv::DecodeJpeg(jpeg, jpegSize, screenAbove8Bits, sink);
    } catch (const wv::Error&) {
        // A JPEG error: the decoder may have delivered some rows, never End.
        FUZZ_CHECK(!sink.ended());
        return 0;
    }

    // A picture that decoded: the header's size and the depth the decoder
    // documents, and the whole bitmap file written.
    FUZZ_CHECK(header.read);
    FUZZ_CHECK(sink.ended());
    FUZZ_CHECK(sink.format().width == header.width && sink.format().height == header.height);
    int bits = screenAbove8Bits ? 24 : 8;
    if (header.colorSpace == JCS_GRAYSCALE)
        bits = 8;
    else if (header.colorSpace == JCS_CMYK || header.colorSpace == JCS_YCCK)
        bits = 24;
    FUZZ_CHECK(sink.format().bitsPerPixel == bits);
    if (bits == 8)
        FUZZ_CHECK(sink.format().colorTable.size() <= 236);
    FUZZ_CHECK(output.end() == output.declared());
    FUZZ_CHECK(output.declared() ==
               54 + (bits == 8 ? 1024 : 0) +
                   wv::BmpStride(header.width, bits) * uint64_t{header.height});
    return 0;
}
