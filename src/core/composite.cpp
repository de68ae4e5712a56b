/*
 * Builds one picture covering all displays in memory and writes it out as a bitmap file. FillArea
 * paints a background, and DisplayArea hands out a sink that centres a decoded picture in one
 * display's area, clipped to the composite; the sink's Begin has to run before its rows arrive.
 * Both store pixels through the same encoding, with rows kept top first and at least one byte per
 * pixel. Write then turns the rows bottom first, rotates them by a shift and packs pixels of less
 * than 8 bits.
 */
#include "composite.h"

#include "error.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace wv {
namespace {

// How many bytes of rows are gathered before one write.
constexpr size_t kWriteChunk = size_t{1} << 20;

[[noreturn]] void OutOfResources() { throw Error("Out of system resources"); }

// The % operator takes the sign of the value, so a negative rest is moved up: -3 modulo 10 gives
// 7.
int64_t PositiveModulo(int64_t value, int64_t modulus) {
    const int64_t rest = value % modulus;
    return rest < 0 ? rest + modulus : rest;
}

} // namespace

// Centres the picture on one axis without scaling; both ranges have the same length and exclude
// their end. A picture of 1000 on a display of 800 shows source 100 to 900 at 0 to 800; one of 600
// shows whole at 100 to 700. An odd difference rounds down, leaving the extra pixel at the far
// end.
AxisPlacement PlaceAxis(uint32_t picture, uint32_t display) {
    AxisPlacement placement;
    if (picture > display) {
        placement.sourceFrom = (int64_t{picture} - display) / 2;
        placement.sourceTo = placement.sourceFrom + display;
        placement.destFrom = 0;
        placement.destTo = display;
    } else {
        placement.sourceFrom = 0;
        placement.sourceTo = picture;
        placement.destFrom = (int64_t{display} - picture) / 2;
        placement.destTo = placement.destFrom + picture;
    }
    return placement;
}

// Rounds up to the next depth a composite can have: 15 becomes 16, and 30 becomes 32.
int CompositeBits(int displayBits) {
    for (int bits : {1, 4, 8, 16, 24}) {
        if (displayBits <= bits) {
            return bits;
        }
    }
    return 32;
}

// Draws one picture into one display's area. Begin works out which rows and
// columns of the picture are visible; Row converts just those into the
// composite's rows.
class Composite::AreaSink : public ImageSink {
public:
    // The sink keeps a reference, so the composite must outlive it. The area may start at negative
    // coordinates or reach past the composite; Begin clips it.
    AreaSink(Composite& composite, int64_t left, int64_t top, uint32_t width, uint32_t height)
        : composite_(composite), left_(left), top_(top), displayWidth_(width),
          displayHeight_(height) {}

    void Begin(const ImageFormat& format) override {
        inputBytes_ = format.bitsPerPixel == 8 ? 1 : 3;
        const AxisPlacement across = PlaceAxis(format.width, displayWidth_);
        const AxisPlacement down = PlaceAxis(format.height, displayHeight_);
        // Visible columns: the destination in composite pixels, clipped.
        const int64_t destLeft = left_ + across.destFrom;
        const int64_t firstX = std::max<int64_t>(destLeft, 0);
        const int64_t endX = std::min<int64_t>(left_ + across.destTo, composite_.width_);
        const int64_t destTop = top_ + down.destFrom;
        const int64_t firstY = std::max<int64_t>(destTop, 0);
        const int64_t endY = std::min<int64_t>(top_ + down.destTo, composite_.height_);
        // columns_ is still 0 here, which makes Row ignore every row.
        if (firstX >= endX || firstY >= endY) {
            return; // nothing of this picture shows
        }
        destX_ = static_cast<uint32_t>(firstX);
        columns_ = static_cast<uint32_t>(endX - firstX);
        // What is clipped off the destination is skipped in the source too. With an 800 wide
        // picture on an 800 wide display at left -100, firstX is 0 and the source starts at column
        // 100.
        sourceX_ = static_cast<uint32_t>(across.sourceFrom + (firstX - destLeft));
        sourceFirstRow_ = down.sourceFrom + (firstY - destTop);
        sourceEndRow_ = sourceFirstRow_ + (endY - firstY);
        // Added to a source row number, this gives the composite row; it is negative when the top
        // of the picture is cut off.
        rowOffset_ = firstY - sourceFirstRow_;

        if (format.bitsPerPixel == 8) {
            // Every table entry converted once; indices past the table are
            // black.
            tableBytes_.assign(256 * 4, 0);
            uint8_t black[4] = {0, 0, 0, 0};
            // Black also goes through Encode, because in a palette composite it is the index of
            // the nearest entry and not necessarily 0.
            composite_.Encode(0, 0, 0, black);
            for (uint32_t i = 0; i < 256; ++i) {
                uint8_t* out = &tableBytes_[i * 4];
                if (i < format.colorTable.size()) {
                    const uint32_t rgb = format.colorTable[i];
                    composite_.Encode(static_cast<uint8_t>(rgb), static_cast<uint8_t>(rgb >> 8),
                                      static_cast<uint8_t>(rgb >> 16), out);
                } else {
                    std::memcpy(out, black, 4);
                }
            }
        } else if (format.bitsPerPixel != 24) {
            columns_ = 0; // no decoder hands out other depths
        }
    }

    void Row(uint32_t y, const uint8_t* pixels) override {
        // Rows may be cut off at either end, so this test keeps RowPointer within the composite.
        if (columns_ == 0 || y < sourceFirstRow_ || y >= sourceEndRow_) {
            return;
        }
        const uint32_t bpp = composite_.bytesPerPixel_;
        uint8_t* out =
            composite_.RowPointer(static_cast<uint32_t>(y + rowOffset_)) + size_t{destX_} * bpp;
        const uint8_t* in = pixels + size_t{sourceX_} * inputBytes_;
        if (inputBytes_ == 1) {
            for (uint32_t x = 0; x < columns_; ++x) {
                // Each table entry takes 4 bytes whatever the depth, and only the first bpp of
                // them are used.
                std::memcpy(out + size_t{x} * bpp, &tableBytes_[size_t{in[x]} * 4], bpp);
            }
            return;
        }
        switch (composite_.bits_) {
        case 32:
            for (uint32_t x = 0; x < columns_; ++x, in += 3, out += 4) {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
                out[3] = 0;
            }
            break;
        case 24:
            std::memcpy(out, in, size_t{columns_} * 3);
            break;
        // Depths of 8 bits and less go through the cache; 16 bits are cheap enough to encode
        // directly.
        default:
            for (uint32_t x = 0; x < columns_; ++x, in += 3, out += bpp) {
                if (bpp == 1) {
                    *out = CachedNearest(in[0], in[1], in[2]);
                } else {
                    composite_.Encode(in[0], in[1], in[2], out);
                }
            }
            break;
        }
    }

private:
    // Nearest palette entries of the colours seen lately: searching 256
    // entries for every pixel would be slow, and pictures repeat colours.
    uint8_t CachedNearest(uint8_t blue, uint8_t green, uint8_t red) {
        // A colour fills only the low 24 bits, so no key can equal the mark of an unused slot.
        const uint32_t key = uint32_t{blue} | uint32_t{green} << 8 | uint32_t{red} << 16;
        if (cache_.empty()) {
            cache_.assign(kCacheSize, CacheSlot{});
        }
        // The product wraps at 32 bits and its top 12 bits pick one of 4096 slots. Two colours
        // that meet in a slot replace each other, which costs a new search but never gives a wrong
        // index, since the whole key is compared.
        CacheSlot& slot = cache_[(key * 2654435761u) >> (32 - kCacheBits)];
        if (slot.key != key) {
            slot.key = key;
            slot.index = composite_.NearestIndex(blue, green, red);
        }
        return slot.index;
    }

    static constexpr uint32_t kCacheBits = 12;
    static constexpr size_t kCacheSize = size_t{1} << kCacheBits;

    Composite& composite_;
    int64_t left_, top_;
    uint32_t displayWidth_, displayHeight_;
    uint32_t inputBytes_ = 3;
    uint32_t destX_ = 0, columns_ = 0, sourceX_ = 0;
    int64_t sourceFirstRow_ = 0, sourceEndRow_ = 0, rowOffset_ = 0;
    std::vector<uint8_t> tableBytes_;
    struct CacheSlot {
        uint32_t key = 0xFFFFFFFF; // no colour has this key
        uint8_t index = 0;
    };
    std::vector<CacheSlot> cache_;
};

// Negative sizes count as 0. A composite that is too large, or whose memory cannot be had, throws
// Error.
Composite::Composite(int32_t width, int32_t height, int displayBits, std::vector<uint32_t> palette)
    : width_(static_cast<uint32_t>(std::max(width, 0))),
      height_(static_cast<uint32_t>(std::max(height, 0))), bits_(CompositeBits(displayBits)),
      bytesPerPixel_(bits_ <= 8 ? 1 : static_cast<uint32_t>(bits_ / 8)) {
    // Below 8 bits a pixel takes more room in memory than in the file.
    const uint64_t pixelBytes = uint64_t{width_} * bytesPerPixel_ * height_;
    if (!BitmapFits(width_, height_, bits_) || pixelBytes > kMaxBitmapPixelBytes) {
        OutOfResources();
    }
    if (bits_ <= 8) {
        // The palette gets exactly as many entries as the depth can index, cut short or filled up
        // with black. NearestIndex therefore never returns an index too large for the packed
        // pixels of Write.
        palette.resize(size_t{1} << bits_, 0);
        palette_ = std::move(palette);
    }
    rowBytes_ = size_t{width_} * bytesPerPixel_;
    // At least one byte is asked for, so an empty composite also has a valid pointer. The memory
    // is not cleared; pixels get their values from FillArea and the sinks.
    pixels_.reset(new (std::nothrow) uint8_t[std::max<uint64_t>(pixelBytes, 1)]);
    if (!pixels_) {
        OutOfResources();
    }
}

Composite::~Composite() = default;

// Writes bytesPerPixel_ bytes, so out needs room for up to 4.
void Composite::Encode(uint8_t blue, uint8_t green, uint8_t red, uint8_t* out) const {
    switch (bits_) {
    case 32:
        out[0] = blue;
        out[1] = green;
        out[2] = red;
        out[3] = 0;
        break;
    case 24:
        out[0] = blue;
        out[1] = green;
        out[2] = red;
        break;
    case 16: {
        // Five bits for each colour, with the top bit left 0: red 255, green 128, blue 0 gives
        // 0x7E00, stored as 00 7E.
        const uint16_t value =
            static_cast<uint16_t>((red >> 3) << 10 | (green >> 3) << 5 | (blue >> 3));
        out[0] = static_cast<uint8_t>(value);
        out[1] = static_cast<uint8_t>(value >> 8);
        break;
    }
    default:
        out[0] = NearestIndex(blue, green, red);
        break;
    }
}

// Searches for the smallest squared distance. The strict comparison keeps the lowest index among
// equally near entries. Palette entries hold blue in the low byte.
uint8_t Composite::NearestIndex(uint8_t blue, uint8_t green, uint8_t red) const {
    uint32_t best = 0;
    int bestDistance = -1;
    for (uint32_t i = 0; i < palette_.size(); ++i) {
        const int db = static_cast<int>(palette_[i] & 0xFF) - blue;
        const int dg = static_cast<int>(palette_[i] >> 8 & 0xFF) - green;
        const int dr = static_cast<int>(palette_[i] >> 16 & 0xFF) - red;
        const int distance = db * db + dg * dg + dr * dr;
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return static_cast<uint8_t>(best);
}

// Here color has red in its low byte and blue in the third, the reverse of the palette entries,
// hence the swapped shifts below. The area is clipped like a picture's, and one wholly outside
// paints nothing.
void Composite::FillArea(int64_t left, int64_t top, uint32_t width, uint32_t height,
                         uint32_t color) {
    const int64_t firstX = std::max<int64_t>(left, 0);
    const int64_t endX = std::min<int64_t>(left + width, width_);
    const int64_t firstY = std::max<int64_t>(top, 0);
    const int64_t endY = std::min<int64_t>(top + height, height_);
    if (firstX >= endX || firstY >= endY) {
        return;
    }
    uint8_t pixel[4];
    Encode(static_cast<uint8_t>(color >> 16), static_cast<uint8_t>(color >> 8),
           static_cast<uint8_t>(color), pixel);
    const size_t offset = static_cast<size_t>(firstX) * bytesPerPixel_;
    const size_t bytes = static_cast<size_t>(endX - firstX) * bytesPerPixel_;
    // Only the first row is built pixel by pixel; the others are copies of it.
    uint8_t* first = RowPointer(static_cast<uint32_t>(firstY)) + offset;
    for (size_t at = 0; at < bytes; at += bytesPerPixel_) {
        std::memcpy(first + at, pixel, bytesPerPixel_);
    }
    for (int64_t y = firstY + 1; y < endY; ++y) {
        std::memcpy(RowPointer(static_cast<uint32_t>(y)) + offset, first, bytes);
    }
}

std::unique_ptr<ImageSink> Composite::DisplayArea(int64_t left, int64_t top, uint32_t displayWidth,
                                                  uint32_t displayHeight) {
    return std::make_unique<AreaSink>(*this, left, top, displayWidth, displayHeight);
}

// The shift wraps around: file column x shows composite column (x + shiftX) modulo the width, and
// rows work alike, counted from the top. With a width of 10 and shiftX 3, columns 3 to 9 come
// first and 0 to 2 follow.
void Composite::Write(OutputFile& file, int64_t shiftX, int64_t shiftY) const {
    const std::vector<uint8_t> headers = BmpHeaders(width_, height_, bits_, palette_);
    file.WriteAt(0, headers.data(), headers.size());
    // An empty composite is headers only; returning here also keeps the divisions below from
    // dividing by zero.
    if (width_ == 0 || height_ == 0) {
        return;
    }

    const size_t stride = static_cast<size_t>(BmpStride(width_, bits_));
    // A row longer than a whole chunk is still written, one at a time.
    const size_t rowsPerChunk = std::max<size_t>(1, kWriteChunk / stride);
    std::vector<uint8_t> chunk(std::min<size_t>(rowsPerChunk, height_) * stride);
    const uint32_t startX = static_cast<uint32_t>(PositiveModulo(shiftX, width_));
    const uint32_t startY = static_cast<uint32_t>(PositiveModulo(shiftY, height_));
    uint64_t offset = headers.size();
    size_t filled = 0;
    for (uint32_t fileRow = 0; fileRow < height_; ++fileRow) {
        // The file stores the bottom row first.
        const uint32_t y = height_ - 1 - fileRow;
        const uint8_t* source = RowPointer(static_cast<uint32_t>((uint64_t{y} + startY) % height_));
        uint8_t* out = chunk.data() + filled * stride;
        // Clears the padding at the end of the row and what the previous chunk left, which the |=
        // below relies on.
        std::memset(out, 0, stride);
        if (bits_ >= 8) {
            // The row is rotated in two copies: from the start column to the end, then the part
            // before it.
            const size_t split = size_t{startX} * bytesPerPixel_;
            std::memcpy(out, source + split, rowBytes_ - split);
            std::memcpy(out + (rowBytes_ - split), source, split);
        } else {
            const uint32_t perByte = 8 / static_cast<uint32_t>(bits_);
            for (uint32_t x = 0, from = startX; x < width_; ++x) {
                // The leftmost pixel goes into the highest bits: at 4 bits, x 0 shifts by 4 and x
                // 1 by 0; at 1 bit, x 0 shifts by 7.
                const uint32_t shift = (perByte - 1 - x % perByte) * static_cast<uint32_t>(bits_);
                out[x / perByte] |= static_cast<uint8_t>(source[from] << shift);
                if (++from == width_) {
                    from = 0;
                }
            }
        }
        // The last row also flushes, since the final chunk is often only partly filled.
        if (++filled == rowsPerChunk || fileRow + 1 == height_) {
            file.WriteAt(offset, chunk.data(), filled * stride);
            offset += filled * stride;
            filled = 0;
        }
    }
}

} // namespace wv
