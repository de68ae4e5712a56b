#include "exif_fixtures.h"

#include "jpeg_fixtures.h"

#include <cstdlib>
#include <string>

namespace wv {

std::vector<uint8_t> ExifTiff(const ExifTag& tag) {
    const bool big = tag.order == ByteOrder::Motorola;
    std::vector<uint8_t> out;
    const auto put16 = [&](uint16_t v) {
        out.push_back(static_cast<uint8_t>(big ? v >> 8 : v));
        out.push_back(static_cast<uint8_t>(big ? v : v >> 8));
    };
    const auto put32 = [&](uint32_t v) {
        put16(static_cast<uint16_t>(big ? v >> 16 : v));
        put16(static_cast<uint16_t>(big ? v : v >> 16));
    };
    const uint8_t mark = !tag.byteOrderMark ? 'X' : big ? 'M' : 'I';
    out.insert(out.end(), {mark, mark});
    put16(42);
    put32(tag.directory);
    put16(3);
    put16(0x010F); // Make, ASCII, inline
    put16(2);
    put32(4);
    out.insert(out.end(), {'C', 'a', 'm', 0});
    const size_t entry = out.size();
    put16(0x0112);
    put16(tag.type);
    put32(tag.count);
    put16(tag.value);
    put16(0);
    put16(0x0128); // ResolutionUnit, SHORT
    put16(3);
    put32(1);
    put16(2);
    put16(0);
    put32(0); // no next directory
    if (tag.cutInEntry > 0)
        out.resize(entry + tag.cutInEntry);
    return out;
}

std::vector<uint8_t> ExifSegment(const std::vector<uint8_t>& tiff) {
    const size_t length = tiff.size() + 8;
    std::vector<uint8_t> out = {0xFF,
                                0xE1,
                                static_cast<uint8_t>(length >> 8),
                                static_cast<uint8_t>(length),
                                'E',
                                'x',
                                'i',
                                'f',
                                0,
                                0};
    out.insert(out.end(), tiff.begin(), tiff.end());
    return out;
}

std::vector<uint8_t> WithSegment(std::vector<uint8_t> jpeg, const std::vector<uint8_t>& segment,
                                 bool afterJfif) {
    const size_t jfif = FindJpegSegment(jpeg, 0xE0);
    if (jfif == std::string::npos)
        std::abort(); // libjpeg always writes one: a fault in the test
    const size_t at = afterJfif ? JpegSegmentEnd(jpeg, jfif) : 2;
    jpeg.insert(jpeg.begin() + static_cast<ptrdiff_t>(at), segment.begin(), segment.end());
    return jpeg;
}

} // namespace wv
