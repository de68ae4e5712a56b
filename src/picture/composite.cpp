#include "composite.h"

#include "alloc_size.h"
#include "error.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace wv {
namespace {

// Blue, green and red of a pixel loaded from 4 bytes (the first byte lowest).
static_assert(std::endian::native == std::endian::little);
constexpr uint32_t kLowThreeBytes = 0x00FFFFFF;

// Sets pixel x of a file row of bits-per-pixel palette indices (bits < 8)
// to index, leaving the pixels that share its byte as they are.
void PackPixel(uint8_t* row, uint32_t x, int bits, uint8_t index) {
    const uint32_t perByte = 8 / static_cast<uint32_t>(bits);
    const uint32_t shift = (perByte - 1 - x % perByte) * static_cast<uint32_t>(bits);
    const uint32_t mask = ((1u << bits) - 1) << shift;
    uint8_t& byte = row[x / perByte];
    byte = static_cast<uint8_t>((byte & ~mask) | (uint32_t{index} << shift & mask));
}

uint32_t PositiveModulo(int64_t value, int64_t modulus) {
    const int64_t rest = value % modulus;
    return static_cast<uint32_t>(rest < 0 ? rest + modulus : rest);
}

} // namespace

// A hold of a lock that can be let go of and taken again within its scope,
// and is let go of when the scope ends however it ends.
class Composite::HeldLock {
public:
    explicit HeldLock(Lock& lock) : lock_(lock) { lock_.Acquire(); }
    ~HeldLock() {
        if (held_) {
            lock_.Release();
        }
    }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

    void Release() {
        lock_.Release();
        held_ = false;
    }
    void Acquire() {
        lock_.Acquire();
        held_ = true;
    }
    Lock& Held() { return lock_; }

private:
    Lock& lock_;
    bool held_ = true;
};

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
    AreaSink(Composite& composite, int64_t left, int64_t top, uint32_t width, uint32_t height)
        : composite_(composite), band_(composite.AddBand()), left_(left), top_(top),
          displayWidth_(width), displayHeight_(height) {}
    ~AreaSink() override { composite_.RetireBand(band_); }
    AreaSink(const AreaSink&) = delete;
    AreaSink& operator=(const AreaSink&) = delete;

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
        if (firstX >= endX || firstY >= endY) {
            return; // nothing of this picture shows
        }
        destX_ = static_cast<uint32_t>(firstX);
        columns_ = static_cast<uint32_t>(endX - firstX);
        sourceX_ = static_cast<uint32_t>(across.sourceFrom + (firstX - destLeft));
        sourceFirstRow_ = down.sourceFrom + (firstY - destTop);
        sourceEndRow_ = sourceFirstRow_ + (endY - firstY);
        rowOffset_ = firstY - sourceFirstRow_;

        if (format.bitsPerPixel == 8) {
            // Every table entry converted once; indices past the table are
            // black.
            tableBytes_.assign(256 * 4, 0);
            uint8_t black[4] = {0, 0, 0, 0};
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
        row_.resize(CheckedCount(columns_, composite_.bytesPerPixel_, 1));
    }

    void Row(uint32_t y, const uint8_t* pixels) override {
        if (columns_ == 0 || y < sourceFirstRow_ || y >= sourceEndRow_) {
            return;
        }
        const uint32_t bpp = composite_.bytesPerPixel_;
        uint8_t* out = row_.data();
        const uint8_t* in = pixels + size_t{sourceX_} * inputBytes_;
        if (inputBytes_ == 1) {
            for (uint32_t x = 0; x < columns_; ++x) {
                std::memcpy(out + size_t{x} * bpp, &tableBytes_[size_t{in[x]} * 4], bpp);
            }
        } else if (composite_.bits_ == 32) {
            // Four bytes read and the fourth cleared, but for the last pixel,
            // whose fourth byte may lie past the row.
            for (uint32_t x = 1; x < columns_; ++x, in += 3, out += 4) {
                uint32_t pixel;
                std::memcpy(&pixel, in, 4);
                pixel &= kLowThreeBytes;
                std::memcpy(out, &pixel, 4);
            }
            std::memcpy(out, in, 3);
            out[3] = 0;
        } else if (composite_.bits_ == 24) {
            std::memcpy(out, in, size_t{columns_} * 3);
        } else {
            for (uint32_t x = 0; x < columns_; ++x, in += 3, out += bpp) {
                if (bpp == 1) {
                    *out = CachedNearest(in[0], in[1], in[2]);
                } else {
                    composite_.Encode(in[0], in[1], in[2], out);
                }
            }
        }
        const uint32_t compositeY = static_cast<uint32_t>(y + rowOffset_);
        composite_.Put(band_, compositeY, destX_, columns_, row_.data());
    }

private:
    // Nearest palette entries of the colours seen lately: searching 256
    // entries for every pixel would be slow, and pictures repeat colours.
    uint8_t CachedNearest(uint8_t blue, uint8_t green, uint8_t red) {
        const uint32_t key = uint32_t{blue} | uint32_t{green} << 8 | uint32_t{red} << 16;
        if (cache_.empty()) {
            cache_.assign(kCacheSize, CacheSlot{});
        }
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
    const size_t band_;
    int64_t left_, top_;
    uint32_t displayWidth_, displayHeight_;
    uint32_t inputBytes_ = 3;
    uint32_t destX_ = 0, columns_ = 0, sourceX_ = 0;
    int64_t sourceFirstRow_ = 0, sourceEndRow_ = 0, rowOffset_ = 0;
    std::vector<uint8_t> tableBytes_;
    // The visible part of one row in the composite's form.
    std::vector<uint8_t> row_;
    struct CacheSlot {
        uint32_t key = 0xFFFFFFFF; // no colour has this key
        uint8_t index = 0;
    };
    std::vector<CacheSlot> cache_;
};

Composite::Composite(OutputFile* file, int32_t width, int32_t height, int displayBits,
                     std::vector<uint32_t> palette, uint32_t color, int64_t shiftX, int64_t shiftY,
                     size_t bandBytes)
    : file_(file), width_(static_cast<uint32_t>(std::max(width, 0))),
      height_(static_cast<uint32_t>(std::max(height, 0))), bits_(CompositeBits(displayBits)),
      bytesPerPixel_(bits_ <= 8 ? 1 : static_cast<uint32_t>(bits_ / 8)) {
    if (bits_ <= 8) {
        palette.resize(size_t{1} << bits_, 0);
        palette_ = std::move(palette);
    }
    const std::vector<uint8_t> headers = BmpHeaders(width_, height_, bits_, palette_);
    stride_ = BmpStride(width_, bits_);
    if (file_ != nullptr) {
        file_->Reserve(headers.size() + stride_ * height_);
    }
    Write(0, headers.data(), headers.size());
    if (width_ == 0 || height_ == 0) {
        return;
    }
    offBits_ = headers.size();
    startX_ = PositiveModulo(shiftX, width_);
    startY_ = PositiveModulo(shiftY, height_);

    Encode(static_cast<uint8_t>(color >> 16), static_cast<uint8_t>(color >> 8),
           static_cast<uint8_t>(color), colour_);
    if (bits_ >= 8) {
        // Each row is written whole the first time anything is drawn into
        // it, or at the end: large writes of fresh rows cost the file system
        // far less than pieces of rows scattered over the file.
        blankRow_.assign(static_cast<size_t>(stride_), 0);
        for (size_t at = 0; at < size_t{width_} * bytesPerPixel_; at += bytesPerPixel_) {
            std::memcpy(&blankRow_[at], colour_, bytesPerPixel_);
        }
        bandRows_ = static_cast<uint32_t>(std::clamp<uint64_t>(bandBytes / stride_, 1, height_));
        rowBand_.assign(CheckedCount(height_, sizeof(int32_t)), kRowFresh);
        return;
    }
    // Below 8 bits pixels share bytes, which drawing reads back: every row
    // of the file alike, the colour, then zero padding.
    const size_t stride = static_cast<size_t>(stride_);
    const uint32_t rowsPerChunk =
        static_cast<uint32_t>(std::clamp<uint64_t>(bandBytes / stride, 1, height_));
    std::vector<uint8_t> chunk(CheckedCount(rowsPerChunk, stride_, 1), 0);
    for (uint32_t x = 0; x < width_; ++x) {
        PackPixel(chunk.data(), x, bits_, colour_[0]);
    }
    for (uint32_t row = 1; row < rowsPerChunk; ++row) {
        std::memcpy(&chunk[row * stride], chunk.data(), stride);
    }
    for (uint32_t row = 0; row < height_; row += rowsPerChunk) {
        const uint32_t rows = std::min(rowsPerChunk, height_ - row);
        Write(offBits_ + row * stride_, chunk.data(), rows * stride);
    }
}

Composite::~Composite() = default;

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
    const uint32_t columns = static_cast<uint32_t>(endX - firstX);
    std::vector<uint8_t> row(CheckedCount(columns, bytesPerPixel_, 1));
    for (size_t at = 0; at < row.size(); at += bytesPerPixel_) {
        std::memcpy(&row[at], pixel, bytesPerPixel_);
    }
    const size_t band = AddBand();
    for (int64_t y = firstY; y < endY; ++y) {
        Put(band, static_cast<uint32_t>(y), static_cast<uint32_t>(firstX), columns, row.data());
    }
    RetireBand(band);
}

size_t Composite::AddBand() {
    auto band = std::make_unique<Band>();
    if (bits_ >= 8) {
        band->rows.resize(CheckedCount(bandRows_, stride_, 1));
    }
    HeldLock held(lock_);
    bands_.push_back(std::move(band));
    return bands_.size() - 1;
}

void Composite::RetireBand(size_t number) {
    HeldLock held(lock_);
    Band& band = *bands_[number];
    FlushBand(held, band);
    std::vector<uint8_t>().swap(band.rows);
}

uint8_t* Composite::BandRow(HeldLock& held, size_t number, uint32_t y) {
    const size_t stride = static_cast<size_t>(stride_);
    for (;;) {
        const int32_t holder = rowBand_[y];
        if (holder == kRowInFile) {
            return nullptr;
        }
        if (holder >= 0) {
            Band& band = *bands_[static_cast<size_t>(holder)];
            if (!band.flushing) {
                return &band.rows[(bandRows_ - 1 - (y - band.first)) * stride];
            }
            // Its writer is writing it: the row is in the file once it is done.
            ++waiting_;
            flushed_.Wait(held.Held());
            --waiting_;
            continue;
        }
        // Composite rows that follow each other lie next to each other in
        // the file, the later one first, but where the file wraps around (at
        // the composite row it starts with).
        Band& band = *bands_[number];
        if (band.count == bandRows_ || (band.count > 0 && y != band.first + band.count) ||
            (band.count > 0 && y == startY_)) {
            // While it is written, another writer may take the row.
            FlushBand(held, band);
            continue;
        }
        if (band.count == 0) {
            band.first = y;
        }
        rowBand_[y] = static_cast<int32_t>(number);
        uint8_t* row = &band.rows[(bandRows_ - 1 - band.count) * stride];
        ++band.count;
        std::memcpy(row, blankRow_.data(), stride);
        return row;
    }
}

void Composite::FlushBand(HeldLock& held, Band& band) {
    if (band.count == 0) {
        return;
    }
    const size_t stride = static_cast<size_t>(stride_);
    const uint32_t first = band.first, count = band.count;
    band.flushing = true;
    held.Release();
    Write(RowOffset(first + count - 1), &band.rows[(bandRows_ - count) * stride], count * stride);
    held.Acquire();
    for (uint32_t y = first; y < first + count; ++y) {
        rowBand_[y] = kRowInFile;
    }
    band.count = 0;
    band.flushing = false;
    if (waiting_ > 0) {
        flushed_.WakeAll();
    }
}

void Composite::FillUndrawn() {
    if (bits_ < 8 || width_ == 0 || height_ == 0) {
        return;
    }
    const size_t number = AddBand();
    {
        HeldLock held(lock_);
        for (const std::unique_ptr<Band>& band : bands_) {
            FlushBand(held, *band);
        }
        for (uint32_t y = 0; y < height_; ++y) {
            if (rowBand_[y] == kRowFresh) {
                BandRow(held, number, y);
            }
        }
    }
    RetireBand(number);
}

std::unique_ptr<ImageSink> Composite::DisplayArea(int64_t left, int64_t top, uint32_t displayWidth,
                                                  uint32_t displayHeight) {
    return std::make_unique<AreaSink>(*this, left, top, displayWidth, displayHeight);
}

void Composite::Put(size_t band, uint32_t y, uint32_t x, uint32_t count, const uint8_t* pixels) {
    // The file's rows and columns start at (startX_, startY_) and wrap
    // around.
    const uint32_t fileX = static_cast<uint32_t>((uint64_t{x} + width_ - startX_) % width_);
    const uint32_t beforeWrap = std::min(count, width_ - fileX);
    const size_t beforeBytes = size_t{beforeWrap} * bytesPerPixel_;
    HeldLock held(lock_);
    if (uint8_t* row = bits_ >= 8 ? BandRow(held, band, y) : nullptr) {
        // Under the lock, so that the band's writer cannot start writing it
        // meanwhile.
        std::memcpy(row + size_t{fileX} * bytesPerPixel_, pixels, beforeBytes);
        if (beforeWrap < count) {
            std::memcpy(row, pixels + beforeBytes, size_t{count - beforeWrap} * bytesPerPixel_);
        }
        return;
    }
    // A whole row in the file takes each writer's pixels where nobody else
    // writes: only below 8 bits, where bytes are shared, under the lock.
    if (bits_ >= 8) {
        held.Release();
    }
    const uint64_t rowOffset = RowOffset(y);
    PutInFileRow(rowOffset, fileX, beforeWrap, pixels);
    if (beforeWrap < count) {
        PutInFileRow(rowOffset, 0, count - beforeWrap, pixels + beforeBytes);
    }
}

uint64_t Composite::RowOffset(uint32_t y) const {
    // The file stores the bottom row first.
    const uint32_t fileRow = static_cast<uint32_t>((uint64_t{y} + height_ - startY_) % height_);
    return offBits_ + uint64_t{height_ - 1 - fileRow} * stride_;
}

void Composite::PutInFileRow(uint64_t rowOffset, uint32_t fileX, uint32_t count,
                             const uint8_t* pixels) {
    if (bits_ >= 8) {
        Write(rowOffset + uint64_t{fileX} * bytesPerPixel_, pixels, size_t{count} * bytesPerPixel_);
        return;
    }
    // Several pixels to a byte: the bytes at either end may hold pixels of
    // other areas, or the row's padding, which keep what the file holds.
    const uint32_t perByte = 8 / static_cast<uint32_t>(bits_);
    const uint32_t firstByte = fileX / perByte;
    const uint32_t endByte = (fileX + count + perByte - 1) / perByte;
    packed_.assign(CheckedCount(endByte - firstByte, 1), 0);
    const auto readBack = [&](uint32_t byte) {
        Access([&] { file_->ReadAt(rowOffset + byte, &packed_[byte - firstByte], 1); });
    };
    if (fileX % perByte != 0) {
        readBack(firstByte);
    }
    if ((fileX + count) % perByte != 0 && (endByte - 1 > firstByte || fileX % perByte == 0)) {
        readBack(endByte - 1);
    }
    for (uint32_t i = 0; i < count; ++i) {
        PackPixel(packed_.data(), fileX % perByte + i, bits_, pixels[i]);
    }
    Write(rowOffset + firstByte, packed_.data(), packed_.size());
}

void Composite::Write(uint64_t offset, const uint8_t* data, size_t size) {
    Access([&] { file_->WriteAt(offset, data, size); });
}

void Composite::Access(const std::function<void()>& access) {
    LockHold hold(fileLock_);
    if (file_ == nullptr || !failure_.empty()) {
        return;
    }
    try {
        access();
    } catch (const Error& error) {
        failure_ = error.what();
    }
}

void Composite::Finish() {
    FillUndrawn();
    LockHold hold(fileLock_);
    if (!failure_.empty()) {
        throw Error(failure_);
    }
}

} // namespace wv
