#include "bmp_fixtures.h"

#include <cstdlib>

namespace wv {

uint16_t U16(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

uint32_t U32(const std::vector<uint8_t>& bytes, size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t{bytes[at + 3]} << 24;
}
namespace {

void Put16(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    out[at] = static_cast<uint8_t>(value);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
}

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

} // namespace

std::vector<uint8_t> MakeBmp(const BmpSpec& spec, const std::vector<uint32_t>& pixels) {
    if (pixels.size() != size_t{spec.width} * spec.height) {
        std::abort(); // a fault in the test
    }
    const bool core = spec.headerSize == 12;
    const bool masksAfter = spec.compression == 3 && spec.headerSize < 52;
    const size_t entrySize = core ? 3 : 4;
    const size_t tableOffset = 14 + spec.headerSize + (masksAfter ? 12 : 0);
    const size_t pixelOffset = tableOffset + spec.palette.size() * entrySize;
    const size_t stride = (size_t{spec.width} * spec.bits + 31) / 32 * 4;
    std::vector<uint8_t> out(pixelOffset + stride * spec.height, 0);

    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 2, static_cast<uint32_t>(out.size()));
    Put32(out, 10, static_cast<uint32_t>(pixelOffset));
    Put32(out, 14, spec.headerSize);
    if (core) {
        Put16(out, 18, spec.width);
        Put16(out, 20, spec.height);
        Put16(out, 22, 1);
        Put16(out, 24, static_cast<uint32_t>(spec.bits));
    } else {
        Put32(out, 18, spec.width);
        Put32(out, 22, spec.topDown ? 0u - spec.height : spec.height);
        Put16(out, 26, 1);
        Put16(out, 28, static_cast<uint32_t>(spec.bits));
        Put32(out, 30, spec.compression);
        Put32(out, 34, static_cast<uint32_t>(stride * spec.height));
        Put32(out, 46,
              spec.clrUsed >= 0 ? static_cast<uint32_t>(spec.clrUsed)
                                : static_cast<uint32_t>(spec.palette.size()));
        if (spec.compression == 3) {
            const size_t at = masksAfter ? 14 + spec.headerSize : 54;
            for (int i = 0; i < 3; ++i) {
                Put32(out, at + 4 * i, spec.masks[i]);
            }
        }
    }
    for (size_t i = 0; i < spec.palette.size(); ++i) {
        const uint32_t rgb = spec.palette[i];
        out[tableOffset + i * entrySize] = static_cast<uint8_t>(rgb);
        out[tableOffset + i * entrySize + 1] = static_cast<uint8_t>(rgb >> 8);
        out[tableOffset + i * entrySize + 2] = static_cast<uint8_t>(rgb >> 16);
    }
    for (uint32_t y = 0; y < spec.height; ++y) {
        const uint32_t stored = spec.topDown ? y : spec.height - 1 - y;
        const size_t row = pixelOffset + stride * stored;
        for (uint32_t x = 0; x < spec.width; ++x) {
            const uint32_t value = pixels[size_t{y} * spec.width + x];
            switch (spec.bits) {
            case 1:
            case 4:
            case 8: {
                const size_t bit = size_t{x} * spec.bits;
                out[row + bit / 8] |=
                    static_cast<uint8_t>(value << (8 - spec.bits - static_cast<int>(bit % 8)));
                break;
            }
            case 16:
                Put16(out, row + size_t{x} * 2, value);
                break;
            case 24:
                out[row + size_t{x} * 3] = static_cast<uint8_t>(value);
                out[row + size_t{x} * 3 + 1] = static_cast<uint8_t>(value >> 8);
                out[row + size_t{x} * 3 + 2] = static_cast<uint8_t>(value >> 16);
                break;
            default:
                Put32(out, row + size_t{x} * 4, value);
                break;
            }
        }
    }
    out.resize(out.size() - spec.cutFromEnd);
    return out;
}

std::vector<uint8_t> MakeBmp24(uint32_t width, uint32_t height, const std::vector<uint32_t>& rgb) {
    BmpSpec spec;
    spec.width = width;
    spec.height = height;
    return MakeBmp(spec, rgb);
}

} // namespace wv
