#include "bmp_file.h"

#include "alloc_size.h"
#include "error.h"

#include <algorithm>
#include <cstring>

namespace wv {

namespace {

// Rows are written in blocks of about this many bytes.
constexpr uint64_t kBatchBytes = 1 << 20;

int TableEntries(int bitsPerPixel) { return bitsPerPixel <= 8 ? 1 << bitsPerPixel : 0; }

void Put16(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void Put32(uint8_t* at, uint32_t value) {
    Put16(at, value);
    Put16(at + 2, value >> 16);
}

} // namespace

uint64_t BmpStride(uint32_t width, int bitsPerPixel) {
    return (uint64_t{width} * static_cast<uint64_t>(bitsPerPixel) + 31) / 32 * 4;
}

bool BitmapFits(uint32_t width, uint32_t height, int bitsPerPixel) {
    const uint64_t stride = BmpStride(width, bitsPerPixel);
    // stride < 2^35 and height < 2^32: compare without overflowing.
    return height == 0 || stride <= kMaxBitmapPixelBytes / height;
}

std::vector<uint8_t> BmpHeaders(uint32_t width, uint32_t height, int bitsPerPixel,
                                const std::vector<uint32_t>& colorTable) {
    if (!BitmapFits(width, height, bitsPerPixel))
        throw OutOfResources();
    const uint32_t entries = static_cast<uint32_t>(TableEntries(bitsPerPixel));
    const uint32_t offBits = 54 + 4 * entries;
    const uint32_t imageSize = static_cast<uint32_t>(BmpStride(width, bitsPerPixel) * height);

    std::vector<uint8_t> bytes(offBits, 0);
    uint8_t* p = bytes.data();
    p[0] = 'B';
    p[1] = 'M';
    Put32(p + 2, offBits + imageSize);
    Put32(p + 10, offBits);
    Put32(p + 14, 40);
    Put32(p + 18, width);
    Put32(p + 22, height);
    Put16(p + 26, 1);
    Put16(p + 28, static_cast<uint32_t>(bitsPerPixel));
    Put32(p + 34, imageSize);
    Put32(p + 46, entries);
    const size_t used = std::min<size_t>(entries, colorTable.size());
    for (size_t i = 0; i < used; ++i)
        Put32(p + 54 + 4 * i, colorTable[i] & 0x00FFFFFF);
    return bytes;
}

BmpFileSink::BmpFileSink(OutputFile& file) : file_(file) {}

void BmpFileSink::Begin(const ImageFormat& format) {
    const std::vector<uint8_t> headers =
        BmpHeaders(format.width, format.height, format.bitsPerPixel, format.colorTable);
    height_ = format.height;
    stride_ = BmpStride(format.width, format.bitsPerPixel);
    // The whole file's room first, so that it lies in one piece on the disk
    // and nothing is left to place when it replaces the last bitmap.
    file_.Reserve(headers.size() + stride_ * height_);
    file_.WriteAt(0, headers.data(), headers.size());

    rowBytes_ = static_cast<size_t>((uint64_t{format.width} * format.bitsPerPixel + 7) / 8);
    offBits_ = headers.size();
    pixelBytes_ = static_cast<size_t>(std::max(format.bitsPerPixel / 8, 1));
    inPieces_ = false;
    batchRows_ = static_cast<uint32_t>(std::clamp<uint64_t>(
        kBatchBytes / std::max<uint64_t>(stride_, 1), 1, std::max(height_, 1u)));
    // Zeroed once: the padding at the end of each row is never overwritten.
    batch_.assign(CheckedCount(stride_, batchRows_, 1), 0);
    batchCount_ = 0;
}

void BmpFileSink::Row(uint32_t y, const uint8_t* pixels) {
    if (y >= height_)
        return;
    if (batchCount_ > 0 && (batchCount_ == batchRows_ || y != batchFirst_ + batchCount_))
        Flush();
    if (batchCount_ == 0)
        batchFirst_ = y;
    const size_t slot = batchRows_ - 1 - batchCount_;
    std::memcpy(batch_.data() + slot * stride_, pixels, rowBytes_);
    ++batchCount_;
}

RowPieces* BmpFileSink::Pieces() { return this; }

void BmpFileSink::Piece(uint32_t y, uint32_t x, const uint8_t* pixels, uint32_t count) {
    if (y >= height_)
        return;
    if (!inPieces_) {
        // The pixel area is written through once, as zeros in large blocks
        // from its start, before the first piece: then every piece lands in
        // a part of the file that exists and is in the system's cache. A
        // piece far past the file's end would otherwise make the system fill
        // the gap before it (NTFS writes zeros up to it at once), and pieces
        // among the holes of a file growing out of order cost several times
        // as much each. It also leaves each row's padding zero. The zeros
        // are batch_'s, which pieces never use.
        inPieces_ = true;
        const uint64_t end = offBits_ + uint64_t{height_} * stride_;
        for (uint64_t at = offBits_; at < end;) {
            const size_t size = static_cast<size_t>(std::min<uint64_t>(batch_.size(), end - at));
            file_.WriteAt(at, batch_.data(), size);
            at += size;
        }
    }
    const uint64_t offset =
        offBits_ + uint64_t{height_ - 1 - y} * stride_ + uint64_t{x} * pixelBytes_;
    file_.WriteAt(offset, pixels, count * pixelBytes_);
}

void BmpFileSink::End() { Flush(); }

void BmpFileSink::Flush() {
    if (batchCount_ == 0)
        return;
    const uint32_t bottom = batchFirst_ + batchCount_ - 1;
    const uint64_t offset = offBits_ + uint64_t{height_ - 1 - bottom} * stride_;
    const size_t skip = static_cast<size_t>((batchRows_ - batchCount_) * stride_);
    file_.WriteAt(offset, batch_.data() + skip, static_cast<size_t>(batchCount_ * stride_));
    batchCount_ = 0;
}

std::vector<uint8_t> ColourTableBgr(const std::vector<uint32_t>& colorTable) {
    std::vector<uint8_t> colours(256 * 3, 0);
    for (size_t i = 0; i < std::min<size_t>(colorTable.size(), 256); ++i) {
        const uint32_t rgb = colorTable[i];
        colours[i * 3] = static_cast<uint8_t>(rgb);
        colours[i * 3 + 1] = static_cast<uint8_t>(rgb >> 8);
        colours[i * 3 + 2] = static_cast<uint8_t>(rgb >> 16);
    }
    return colours;
}

void BlendRowOver(const uint8_t* in, uint8_t* out, uint32_t width, ChannelOrder order,
                  uint32_t background) {
    const unsigned red = background & 0xFF, green = background >> 8 & 0xFF,
                   blue = background >> 16 & 0xFF;
    const int redAt = order == ChannelOrder::Rgba ? 0 : 2;
    const auto blend = [](unsigned color, unsigned under, unsigned alpha) {
        return static_cast<uint8_t>((color * alpha + under * (255 - alpha) + 127) / 255);
    };
    for (uint32_t x = 0; x < width; ++x, in += 4, out += 3) {
        const unsigned a = in[3];
        out[0] = blend(in[2 - redAt], blue, a);
        out[1] = blend(in[1], green, a);
        out[2] = blend(in[redAt], red, a);
    }
}

} // namespace wv
