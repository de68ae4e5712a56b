#pragma once
// Exif blocks with an orientation tag, written as cameras write them or
// damaged on purpose, and the JPEG segment that carries one.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace wv {

enum class ByteOrder { Intel, Motorola };

// How the orientation field of an Exif block is written.
struct ExifTag {
    ByteOrder order = ByteOrder::Intel;
    uint16_t value = 1;
    uint16_t type = 3; // SHORT
    uint32_t count = 1;
    // The block ends this many bytes into the orientation entry; 0 keeps it whole.
    size_t cutInEntry = 0;
    // The first directory's offset, when not the usual 8.
    uint32_t directory = 8;
    // False: the block begins with neither "II" nor "MM".
    bool byteOrderMark = true;
};

// A TIFF block as cameras write it: a first directory with the maker's name
// before the orientation and the resolution after it.
std::vector<uint8_t> ExifTiff(const ExifTag& tag);

// A JPEG APP1 segment holding tiff: marker, length, "Exif\0\0", the block.
std::vector<uint8_t> ExifSegment(const std::vector<uint8_t>& tiff);

// jpeg with segment inserted after the JFIF segment that libjpeg writes, or
// in front of it, right after the start of image.
std::vector<uint8_t> WithSegment(std::vector<uint8_t> jpeg, const std::vector<uint8_t>& segment,
                                 bool afterJfif);

} // namespace wv
