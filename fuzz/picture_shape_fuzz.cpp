// Fuzzes the shape reader: a picture's upright size from its file's header alone.
//
// Input: the file. It is read once as it is and once through a file that hands out a few bytes
// at a time; both must give the same answer, neither may read past kShapeHeadBytes, and a
// bitmap's or a PNG's size must be the sides its header declares, turned or not.
#include "fuzz_check.h"
#include "memory_files.h"
#include "picture_shape.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace {

using wv::PictureExtent;

// The bytes, read at most piece bytes a call; counts what was read.
class TricklingFile : public wv::InputFile {
public:
    TricklingFile(const uint8_t* data, size_t size, size_t piece)
        : data_(data), size_(size), piece_(piece) {}
    uint64_t Size() override { return size_; }
    size_t Read(void* buffer, size_t size) override {
        const size_t count = std::min({size, piece_, size_ - position_});
        std::memcpy(buffer, data_ + position_, count);
        position_ += count;
        return count;
    }
    void Rewind() override { position_ = 0; }
    size_t Position() const { return position_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t piece_;
    size_t position_ = 0;
};

uint32_t Le32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint32_t Be32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

bool Same(const std::optional<PictureExtent>& a, const std::optional<PictureExtent>& b) {
    return a.has_value() == b.has_value() &&
           (!a || (a->width == b->width && a->height == b->height));
}

// The size is stored × stored, either way round.
bool SidesOf(const PictureExtent& size, uint32_t width, uint32_t height) {
    return (size.width == width && size.height == height) ||
           (size.width == height && size.height == width);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    wv::BytesInputFile whole(std::vector<uint8_t>(data, data + size));
    const std::optional<PictureExtent> upright = wv::UprightSizeOf(whole);

    TricklingFile trickling(data, size, 1 + size % 7);
    FUZZ_CHECK(Same(wv::UprightSizeOf(trickling), upright));
    FUZZ_CHECK(trickling.Position() <= wv::kShapeHeadBytes);

    if (!upright)
        return 0;
    static const uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
        // A bitmap has no orientation tag: its sides stand as declared (a negative height is
        // that many rows top down).
        FUZZ_CHECK(size >= 26);
        if (Le32(data + 14) != 12) {
            const uint32_t height = Le32(data + 22);
            FUZZ_CHECK(upright->width == Le32(data + 18));
            FUZZ_CHECK(upright->height == (height >> 31 != 0 ? 0u - height : height));
        }
    } else if (size >= 24 && std::memcmp(data, kPng, sizeof kPng) == 0) {
        FUZZ_CHECK(SidesOf(*upright, Be32(data + 16), Be32(data + 20)));
    }
    return 0;
}
