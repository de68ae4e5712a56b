/*
 * Walks a JPEG's marker segments to its first Exif block, then that block's first TIFF directory
 * to the orientation entry. JpegOrientationOfStart does the walk and passes the bytes after the
 * Exif name to ExifOrientation, which reads fields through TiffReader in the byte order the block
 * declares. Bytes that run out during the walk give nullopt, so a caller can retry with a longer
 * piece; damage gives Upright.
 */
#include "orientation.h"

#include <cstring>

namespace wv {
namespace {

constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kShortType = 3;
constexpr size_t kDirectoryEntryBytes = 12;

// Offsets are 64-bit: an offset read from the block plus an entry's place cannot wrap around in a
// 32-bit build.
class TiffReader {
public:
    TiffReader(const uint8_t* data, size_t size, bool bigEndian)
        : data_(data), size_(size), bigEndian_(bigEndian) {}

    // False when the field lies past the end of the block.
    bool U16(uint64_t at, uint16_t& value) const {
        // Ruling out at > size_ first keeps the unsigned subtraction from wrapping; at == size_
        // leaves 0 bytes and fails.
        if (at > size_ || size_ - at < 2)
            return false;
        const uint8_t* field = data_ + size_t(at);
        value = bigEndian_ ? static_cast<uint16_t>(field[0] << 8 | field[1])
                           : static_cast<uint16_t>(field[1] << 8 | field[0]);
        return true;
    }
    bool U32(uint64_t at, uint32_t& value) const {
        uint16_t first = 0, second = 0;
        if (!U16(at, first) || !U16(at + 2, second))
            return false;
        // The bytes 00 00 00 08 read big-endian give first 0, second 8; 08 00 00 00 read
        // little-endian give first 8, second 0: both make 8.
        value = bigEndian_ ? uint32_t{first} << 16 | second : uint32_t{second} << 16 | first;
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
    bool bigEndian_;
};

} // namespace

bool SwapsAxes(Orientation orientation) {
    // Relies on the values 5 to 8 being contiguous and the last in the enum.
    return orientation >= Orientation::Transposed && orientation <= Orientation::TurnedLeft;
}

Orientation ExifOrientation(const uint8_t* tiff, size_t size) {
    if (size < 8)
        return Orientation::Upright;
    bool bigEndian;
    if (std::memcmp(tiff, "II*\0", 4) == 0)
        bigEndian = false;
    else if (std::memcmp(tiff, "MM\0*", 4) == 0)
        bigEndian = true;
    else
        return Orientation::Upright;
    const TiffReader reader(tiff, size, bigEndian);
    uint32_t directory = 0;
    uint16_t entries = 0;
    if (!reader.U32(4, directory) || !reader.U16(directory, entries))
        return Orientation::Upright;
    for (uint16_t i = 0; i < entries; ++i) {
        // Entries follow the directory's two-byte count: with the directory at 8, entry 1 starts
        // at 8 + 2 + 12 = 22.
        const uint64_t entry = uint64_t{directory} + 2 + uint64_t{i} * kDirectoryEntryBytes;
        uint16_t tag = 0, type = 0, value = 0;
        uint32_t count = 0;
        // A single short fills the first two bytes of the four-byte value field in either byte
        // order, so U16 suffices.
        if (!reader.U16(entry, tag) || !reader.U16(entry + 2, type) ||
            !reader.U32(entry + 4, count) || !reader.U16(entry + 8, value))
            return Orientation::Upright;
        if (tag != kOrientationTag)
            continue;
        // The first orientation entry decides: a malformed one ends the search.
        if (type != kShortType || count != 1 || value < 1 || value > 8)
            return Orientation::Upright;
        return static_cast<Orientation>(value);
    }
    return Orientation::Upright;
}

Orientation JpegOrientation(const uint8_t* data, size_t size) {
    return JpegOrientationOfStart(data, size).value_or(Orientation::Upright);
}

std::optional<Orientation> JpegOrientationOfStart(const uint8_t* data, size_t size) {
    static constexpr uint8_t kExifName[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (size < 2)
        return std::nullopt;
    if (data[0] != 0xFF || data[1] != 0xD8)
        return Orientation::Upright;
    size_t at = 2;
    while (at < size && data[at] == 0xFF) {
        // Any number of fill bytes may stand before a marker.
        while (at < size && data[at] == 0xFF)
            ++at;
        if (at >= size)
            return std::nullopt;
        const uint8_t marker = data[at++];
        // The first scan ends the header segments, and so does a picture
        // without one.
        if (marker == 0xDA || marker == 0xD9)
            return Orientation::Upright;
        // Markers that stand alone, without a length.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (size - at < 2)
            return std::nullopt;
        // Big-endian whatever the Exif block uses, and counting its own two bytes: 00 10 is 16,
        // leaving 14 of contents.
        const size_t length = size_t{data[at]} << 8 | data[at + 1];
        if (length < 2)
            return Orientation::Upright;
        // The whole segment must be present, even one to be skipped; this also keeps at within
        // size below.
        if (length > size - at)
            return std::nullopt;
        const uint8_t* contents = data + at + 2;
        const size_t contentBytes = length - 2;
        // APP1 also carries other data, such as XMP, so the name must match too.
        if (marker == 0xE1 && contentBytes >= sizeof kExifName &&
            std::memcmp(contents, kExifName, sizeof kExifName) == 0)
            return ExifOrientation(contents + sizeof kExifName, contentBytes - sizeof kExifName);
        at += length;
    }
    // Something other than a marker where one belongs.
    return at < size ? std::optional<Orientation>(Orientation::Upright) : std::nullopt;
}

} // namespace wv
