/*
 * Decodes a bitmap in two stages. ParseHeaders checks the headers and fills a Layout with the
 * size, row stride, masks and palette, and ReadBmp then walks the rows with no bounds checks of
 * its own, relying on what ParseHeaders established. Each stored row is converted into one reused
 * buffer of blue, green, red bytes and handed to the sink before the next is read. Channel does
 * the conversion for pixels described by bit masks.
 */
#include "bmp_reader.h"

#include "alloc_size.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace wv {
namespace {

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;
constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kV2HeaderSize = 52; // the first with the masks inside the header

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// One colour channel of a bit-field pixel: the run of set bits that starts at
// the mask's lowest set bit, scaled to 8 bits. Bits of a non-contiguous mask
// above that run are ignored.
struct Channel {
    uint32_t shift = 0;
    uint32_t maxValue = 0; // 2^width - 1; 0 for an empty mask
    uint32_t width = 0;

    // For the mask 0x03E0 the first loop stops at shift 5 and the second at width 5, so maxValue
    // is 31.
    explicit Channel(uint32_t mask) {
        if (mask == 0) {
            return;
        }
        while ((mask >> shift & 1) == 0) {
            ++shift;
        }
        // The bound comes first because shifting a 32-bit value by 32 is undefined; a mask that
        // reaches bit 31 gets there.
        while (shift + width < 32 && (mask >> (shift + width) & 1) != 0) {
            ++width;
        }
        // Computed in 64 bits since width is 32 for a mask of all ones.
        maxValue = static_cast<uint32_t>((uint64_t{1} << width) - 1);
    }

    uint8_t operator()(uint32_t pixel) const {
        if (maxValue == 0) {
            return 0;
        }
        const uint32_t value = pixel >> shift & maxValue;
        // Wide channels keep their top 8 bits; narrower ones are scaled with rounding, so full
        // intensity still becomes 255. With 5 bits, 31 gives 255 and 16 gives (4080 + 15) / 31 =
        // 132.
        if (width >= 8) {
            return static_cast<uint8_t>(value >> (width - 8));
        }
        return static_cast<uint8_t>((value * 255 + maxValue / 2) / maxValue);
    }
};

// Filled by ParseHeaders and meaningful only when that returned true; a rejected file can leave it
// partly set.
struct Layout {
    uint32_t width = 0;
    uint32_t height = 0;
    bool topDown = false;
    int bits = 0;
    uint64_t pixelOffset = 0;
    uint64_t stride = 0;
    std::array<uint32_t, 3> masks{}; // red, green, blue, for 16 and 32 bits
    // For 8 bits or fewer: blue, green, red per entry, 256 entries; indices
    // past the file's table stay black.
    std::array<uint8_t, 256 * 3> palette{};
};

bool ParseHeaders(const uint8_t* data, size_t size, Layout& layout) {
    // The 4 extra bytes are the header's own size field, read below. They also keep the
    // subtraction from size further down from wrapping.
    if (size < kFileHeaderSize + 4 || !LooksLikeBmp(data, size)) {
        return false;
    }
    layout.pixelOffset = Get32(data + 10);
    const uint32_t headerSize = Get32(data + kFileHeaderSize);
    const uint8_t* header = data + kFileHeaderSize;
    if (headerSize != kCoreHeaderSize && headerSize < kInfoHeaderSize) {
        return false;
    }
    // From here on the fixed fields of either header kind can be read without further checks, as
    // they lie within its 12 or 40 bytes.
    if (headerSize > size - kFileHeaderSize) {
        return false;
    }
    const bool core = headerSize == kCoreHeaderSize;
    uint32_t compression = kBiRgb;
    uint32_t colorsUsed = 0;
    // The core header has 16-bit sizes and neither a compression nor a colour count field, so
    // those two keep their defaults.
    if (core) {
        layout.width = Get16(header + 4);
        layout.height = Get16(header + 6);
        layout.bits = Get16(header + 10);
    } else {
        const int32_t width = static_cast<int32_t>(Get32(header + 4));
        const int32_t height = static_cast<int32_t>(Get32(header + 8));
        // INT32_MIN is refused because negating it below would overflow.
        if (width <= 0 || height == 0 || height == INT32_MIN) {
            return false;
        }
        layout.width = static_cast<uint32_t>(width);
        layout.topDown = height < 0;
        layout.height = static_cast<uint32_t>(height < 0 ? -height : height);
        layout.bits = Get16(header + 14);
        compression = Get32(header + 16);
        colorsUsed = Get32(header + 32);
    }
    if (layout.width == 0 || layout.height == 0 || layout.width > kMaxBmpWidth) {
        return false;
    }

    // Where the masks or the colour table start.
    uint64_t tableOffset = kFileHeaderSize + uint64_t{headerSize};
    switch (layout.bits) {
    case 1:
    case 4:
    case 8:
    case 24:
        if (compression != kBiRgb) {
            return false;
        }
        break;
    case 16:
    case 32:
        if (compression == kBiRgb) {
            layout.masks = layout.bits == 16 ? std::array<uint32_t, 3>{0x7C00, 0x03E0, 0x001F}
                                             : std::array<uint32_t, 3>{0xFF0000, 0xFF00, 0xFF};
        } else if (compression == kBiBitfields) {
            const uint8_t* masks = header + kInfoHeaderSize;
            // From 52 bytes on, the masks are part of the header, whose extent has already been
            // checked.
            if (headerSize < kV2HeaderSize) {
                // The three masks follow the 40-byte header.
                if (tableOffset + 12 > size) {
                    return false;
                }
                masks = data + tableOffset;
            }
            layout.masks = {Get32(masks), Get32(masks + 4), Get32(masks + 8)};
        } else {
            return false;
        }
        break;
    default:
        return false;
    }

    if (layout.bits <= 8) {
        const uint32_t entrySize = core ? 3 : 4;
        const uint32_t maxEntries = 1u << layout.bits;
        // A count of 0 means a full table, 16 entries at 4 bits. Larger counts are capped, which
        // also keeps the writes inside palette.
        const uint32_t entries =
            colorsUsed == 0 || colorsUsed > maxEntries ? maxEntries : colorsUsed;
        if (tableOffset + uint64_t{entries} * entrySize > size) {
            return false;
        }
        const uint8_t* table = data + tableOffset;
        for (uint32_t i = 0; i < entries; ++i) {
            // Only three bytes are taken; the fourth of a 4-byte entry is skipped.
            for (int c = 0; c < 3; ++c) {
                layout.palette[i * 3 + c] = table[i * entrySize + c];
            }
        }
    }

    // Every row must lie in the file; the last one may lack its padding.
    layout.stride = (uint64_t{layout.width} * layout.bits + 31) / 32 * 4;
    const uint64_t rowBytes = (uint64_t{layout.width} * layout.bits + 7) / 8;
    if (layout.pixelOffset > size || rowBytes > size - layout.pixelOffset) {
        return false;
    }
    // The last row needs only rowBytes, the others a full stride. Two such rows need 12 + 9 = 21
    // bytes: room is then 12, and 12 / 12 allows the one row besides the last.
    const uint64_t room = size - layout.pixelOffset - rowBytes;
    return uint64_t{layout.height} - 1 <= room / layout.stride;
}

} // namespace

bool LooksLikeBmp(const uint8_t* data, size_t size) {
    return size >= 2 && data[0] == 'B' && data[1] == 'M';
}

bool ReadBmp(const uint8_t* data, size_t size, ImageSink& sink) {
    Layout layout;
    if (!ParseHeaders(data, size, layout)) {
        return false;
    }
    ImageFormat format;
    format.width = layout.width;
    format.height = layout.height;
    // Palette files are announced as 24-bit too, since their indices are looked up here.
    format.bitsPerPixel = 24;
    sink.Begin(format);

    // The 16-bit pixels of a large picture go through a table of all 65536
    // values.
    std::vector<uint8_t> table16;
    const Channel red(layout.masks[0]), green(layout.masks[1]), blue(layout.masks[2]);
    // A picture of 256 × 256 is just large enough; with fewer pixels, filling the table would take
    // more conversions than it replaces.
    if (layout.bits == 16 && uint64_t{layout.width} * layout.height >= 65536) {
        table16.resize(65536 * 3);
        for (uint32_t value = 0; value < 65536; ++value) {
            table16[value * 3] = blue(value);
            table16[value * 3 + 1] = green(value);
            table16[value * 3 + 2] = red(value);
        }
    }

    std::vector<uint8_t> row(CheckedCount(layout.width, 3, 1));
    const uint32_t indexMask = (1u << (layout.bits <= 8 ? layout.bits : 0)) - 1;
    for (uint32_t y = 0; y < layout.height; ++y) {
        // In a bottom-up file of 10 rows, output row 0 is stored row 9.
        const uint32_t stored = layout.topDown ? y : layout.height - 1 - y;
        const uint8_t* in = data + layout.pixelOffset + stored * layout.stride;
        uint8_t* out = row.data();
        switch (layout.bits) {
        case 1:
        case 4:
        case 8:
            for (uint32_t x = 0; x < layout.width; ++x) {
                const uint64_t bit = uint64_t{x} * layout.bits;
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 starts at bit 12:
                // byte 1, shift 0, the low half.
                const uint32_t shift = 8 - layout.bits - static_cast<uint32_t>(bit % 8);
                const uint32_t index = in[bit / 8] >> shift & indexMask;
                const uint8_t* entry = &layout.palette[index * 3];
                out[0] = entry[0];
                out[1] = entry[1];
                out[2] = entry[2];
                out += 3;
            }
            break;
        case 16:
            for (uint32_t x = 0; x < layout.width; ++x) {
                const uint32_t pixel = Get16(in + size_t{x} * 2);
                if (table16.empty()) {
                    out[0] = blue(pixel);
                    out[1] = green(pixel);
                    out[2] = red(pixel);
                } else {
                    std::memcpy(out, &table16[size_t{pixel} * 3], 3);
                }
                out += 3;
            }
            break;
        case 24:
            // The file's bytes are already in output order; the row's padding is left behind.
            std::copy(in, in + size_t{layout.width} * 3, out);
            break;
        case 32:
            // With these masks the first three stored bytes are already blue, green and red, so no
            // Channel is needed and the fourth is ignored.
            if (layout.masks == std::array<uint32_t, 3>{0xFF0000, 0xFF00, 0xFF}) {
                for (uint32_t x = 0; x < layout.width; ++x) {
                    out[0] = in[size_t{x} * 4];
                    out[1] = in[size_t{x} * 4 + 1];
                    out[2] = in[size_t{x} * 4 + 2];
                    out += 3;
                }
                break;
            }
            for (uint32_t x = 0; x < layout.width; ++x) {
                const uint32_t pixel = Get32(in + size_t{x} * 4);
                out[0] = blue(pixel);
                out[1] = green(pixel);
                out[2] = red(pixel);
                out += 3;
            }
            break;
        }
        sink.Row(y, row.data());
    }
    sink.End();
    return true;
}

} // namespace wv
