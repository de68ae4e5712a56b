#include "picture_shape.h"

#include "orientation.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace wv {

namespace {

// The file's first bytes, read as far as they are asked for, up to kShapeHeadBytes. Offsets
// are 64-bit: a length read from the file added to one cannot wrap around in a 32-bit build.
class Head {
public:
    explicit Head(InputFile& file) : file_(file) {}
    // True when the first count bytes are there (read now when needed).
    bool Has(uint64_t count) {
        if (count > kShapeHeadBytes)
            return false;
        while (bytes_.size() < count && !ended_) {
            const size_t old = bytes_.size();
            bytes_.resize(std::min(kShapeHeadBytes, std::max(size_t(count), old + kStep)));
            const size_t read = file_.Read(bytes_.data() + old, bytes_.size() - old);
            bytes_.resize(old + read);
            ended_ = read == 0;
        }
        return bytes_.size() >= count;
    }
    // offset must lie within the bytes that Has has found there.
    const uint8_t* At(uint64_t offset) const { return bytes_.data() + size_t(offset); }
    uint8_t operator[](uint64_t offset) const { return bytes_[size_t(offset)]; }

private:
    static constexpr size_t kStep = 16 * 1024;
    InputFile& file_;
    std::vector<uint8_t> bytes_;
    bool ended_ = false;
};

uint32_t Le16(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }
uint32_t Le32(const uint8_t* p) { return Le16(p) | Le16(p + 2) << 16; }
uint32_t Be16(const uint8_t* p) { return uint32_t{p[0]} << 8 | p[1]; }
uint32_t Be32(const uint8_t* p) { return Be16(p) << 16 | Be16(p + 2); }

PictureExtent Upright(uint32_t width, uint32_t height, Orientation orientation) {
    return SwapsAxes(orientation) ? PictureExtent{height, width} : PictureExtent{width, height};
}

std::optional<PictureExtent> BmpSize(Head& head) {
    if (!head.Has(26))
        return std::nullopt;
    if (Le32(head.At(14)) == 12) // the OS/2 core header: 16-bit sides
        return PictureExtent{Le16(head.At(18)), Le16(head.At(20))};
    const int32_t height = static_cast<int32_t>(Le32(head.At(22)));
    // A negative height is a top-down bitmap of that many rows.
    const uint32_t rows = height < 0 ? 0u - static_cast<uint32_t>(height) : uint32_t(height);
    return PictureExtent{Le32(head.At(18)), rows};
}

std::optional<PictureExtent> PngSize(Head& head) {
    if (!head.Has(24) || std::memcmp(head.At(12), "IHDR", 4) != 0)
        return std::nullopt;
    const uint32_t width = Be32(head.At(16)), height = Be32(head.At(20));
    Orientation orientation = Orientation::Upright;
    // The chunks before the pixel data, as far as the head reaches.
    for (uint64_t at = 8; head.Has(at + 8);) {
        const uint64_t length = Be32(head.At(at));
        if (std::memcmp(head.At(at + 4), "IDAT", 4) == 0 || !head.Has(at + 12 + length))
            break;
        if (std::memcmp(head.At(at + 4), "eXIf", 4) == 0) {
            orientation = ExifOrientation(head.At(at + 8), size_t(length));
            break;
        }
        at += 12 + length;
    }
    return Upright(width, height, orientation);
}

std::optional<PictureExtent> JpegSize(Head& head) {
    for (uint64_t at = 2; head.Has(at + 4);) {
        if (head[at] != 0xFF)
            return std::nullopt;
        const uint8_t marker = head[at + 1];
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        const uint64_t length = Be16(head.At(at + 2));
        // A start of frame (SOF0 to SOF15 but DHT, JPG and DAC) holds the sides.
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (!head.Has(at + 9))
                return std::nullopt;
            return Upright(Be16(head.At(at + 7)), Be16(head.At(at + 5)),
                           JpegOrientation(head.At(0), size_t(at)));
        }
        if (marker == 0xDA || length < 2)
            return std::nullopt;
        at += 2 + length;
    }
    return std::nullopt;
}

} // namespace

std::optional<PictureExtent> UprightSizeOf(InputFile& file) {
    Head head(file);
    static const uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (head.Has(2) && head[0] == 'B' && head[1] == 'M')
        return BmpSize(head);
    if (head.Has(8) && std::memcmp(head.At(0), kPng, 8) == 0)
        return PngSize(head);
    if (head.Has(3) && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF)
        return JpegSize(head);
    return std::nullopt;
}

bool SuitsShape(PictureExtent picture, PictureExtent display) {
    if (picture.width == picture.height || display.width == display.height)
        return true;
    return (picture.height > picture.width) == (display.height > display.width);
}

} // namespace wv
