#include "png_decoder.h"

#include "alloc_size.h"
#include "error.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <spng.h>

namespace wv {
namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// A chunk's length, type and checksum: the whole of an empty chunk.
constexpr size_t kChunkFrameBytes = 12;

// One decoded row (red, green, blue and, with alpha, an opacity per pixel)
// as blue, green, red, blended over background (0x00BBGGRR).
void ToBgr(const uint8_t* in, uint8_t* out, uint32_t width, bool alpha, uint32_t background) {
    if (!alpha) {
        for (uint32_t x = 0; x < width; ++x, in += 3, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
        return;
    }
    BlendRowOver(in, out, width, ChannelOrder::Rgba, background);
}

// Reads exactly size bytes; false at the file's end or when it cannot be read.
bool ReadExactly(InputFile& file, uint8_t* buffer, size_t size) {
    for (size_t done = 0; done < size;) {
        const size_t got = file.Read(buffer + done, size - done);
        if (got == 0)
            return false;
        done += got;
    }
    return true;
}

// Skips count bytes; false at the file's end or when it cannot be read.
bool Skip(InputFile& file, uint64_t count) {
    uint8_t scratch[4096];
    while (count > 0) {
        const size_t got =
            file.Read(scratch, static_cast<size_t>(std::min<uint64_t>(count, sizeof scratch)));
        if (got == 0)
            return false;
        count -= got;
    }
    return true;
}

uint32_t BigEndian32(const uint8_t* bytes) {
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

} // namespace

uint64_t PngDecoder::EmptyExifOffset() {
    constexpr uint32_t kMaxChunkLength = 0x7FFFFFFF;
    constexpr uint64_t kNone = 0;
    file_.Rewind();
    uint8_t header[8];
    if (!ReadExactly(file_, header, sizeof kSignature) || !LooksLikePng(header, sizeof header))
        return kNone;
    for (uint64_t offset = sizeof kSignature;;) {
        if (!ReadExactly(file_, header, sizeof header))
            return kNone;
        const uint32_t length = BigEndian32(header);
        // The library reads no further than a misplaced header or the pixel data.
        if (length > kMaxChunkLength || std::memcmp(header + 4, "IDAT", 4) == 0 ||
            (offset == sizeof kSignature) != (std::memcmp(header + 4, "IHDR", 4) == 0))
            return kNone;
        if (std::memcmp(header + 4, "eXIf", 4) == 0)
            return length == 0 ? offset : kNone;
        // The data and the checksum.
        if (!Skip(file_, uint64_t{length} + 4))
            return kNone;
        offset += uint64_t{length} + kChunkFrameBytes;
    }
}

bool LooksLikePng(const uint8_t* data, size_t size) {
    return size >= sizeof kSignature && std::memcmp(data, kSignature, sizeof kSignature) == 0;
}

void PngDecoder::ContextFree::operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }

PngDecoder::PngDecoder(InputFile& file, size_t bandBytes)
    : file_(file), fileSize_(file.Size()), bandBytes_(bandBytes) {}

PngDecoder::~PngDecoder() = default;

void PngDecoder::Check(int result) const {
    // ReadStream's word for a file that ended before its size: it could not
    // be read, it is not cut.
    if (result == SPNG_IO_ERROR)
        throw Error("Stream read error");
    // The library's allocation failed: the program's own word for it.
    if (result == SPNG_EMEM)
        throw OutOfResources();
    if (result != 0)
        throw Error(std::string("PNG error: ") + spng_strerror(result));
}

int PngDecoder::ReadStream(spng_ctx*, void* decoder, void* buffer, size_t length) {
    PngDecoder& self = *static_cast<PngDecoder*>(decoder);
    auto* bytes = static_cast<uint8_t*>(buffer);
    uint8_t dropped[kChunkFrameBytes];
    for (size_t done = 0; done < length;) {
        const bool dropping = self.position_ >= self.dropFrom_ && self.position_ < self.dropTo_;
        uint8_t* out = bytes + done;
        size_t wanted = length - done;
        if (dropping) {
            out = dropped + (self.position_ - self.dropFrom_);
            wanted = static_cast<size_t>(self.dropTo_ - self.position_);
        } else if (self.position_ < self.dropFrom_) {
            wanted =
                static_cast<size_t>(std::min<uint64_t>(wanted, self.dropFrom_ - self.position_));
        }
        const size_t got = self.file_.Read(out, wanted);
        if (got == 0)
            return self.position_ < self.fileSize_ ? SPNG_IO_ERROR : SPNG_IO_EOF;
        self.position_ += got;
        if (!dropping)
            done += got;
    }
    return 0;
}

PngDecoder::Context PngDecoder::Open() {
    Context ctx(spng_ctx_new(0));
    if (!ctx)
        throw OutOfResources();
    file_.Rewind();
    position_ = 0;
    Check(spng_set_png_stream(ctx.get(), ReadStream, this));
    Check(spng_set_chunk_limits(ctx.get(), kMaxPngChunkBytes, kMaxPngChunkCache));
    // A damaged ancillary chunk is dropped, as it does not change the picture.
    Check(spng_set_crc_action(ctx.get(), SPNG_CRC_ERROR, SPNG_CRC_DISCARD));
    return ctx;
}

PngDecoder::Size PngDecoder::Header() {
    if (ctx_)
        return size2d_;
    dropFrom_ = EmptyExifOffset();
    dropTo_ = dropFrom_ == 0 ? 0 : dropFrom_ + kChunkFrameBytes;
    Context ctx = Open();
    spng_ihdr ihdr{};
    Check(spng_get_ihdr(ctx.get(), &ihdr));
    if (ihdr.width > kMaxPngWidth || !BitmapFits(ihdr.width, ihdr.height, 24))
        throw OutOfResources();
    // Reads the chunks before the pixel data, where a tRNS chunk would be.
    spng_trns trns{};
    const int trnsResult = spng_get_trns(ctx.get(), &trns);
    if (trnsResult != SPNG_ECHUNKAVAIL)
        Check(trnsResult);
    alpha_ = ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ||
             ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA || trnsResult == 0;
    interlaced_ = ihdr.interlace_method != 0;
    // The first eXIf chunk is the picture's tag: when it is the empty one
    // dropped, a later one does not count.
    spng_exif exif{};
    if (dropTo_ == 0 && spng_get_exif(ctx.get(), &exif) == 0)
        orientation_ = ExifOrientation(reinterpret_cast<const uint8_t*>(exif.data), exif.length);
    size2d_ = {ihdr.width, ihdr.height};
    ctx_ = std::move(ctx);
    return size2d_;
}

Orientation PngDecoder::Orientation() {
    Header();
    return orientation_;
}

void PngDecoder::Decode(uint32_t background, ImageSink& sink) {
    Header();
    const int pixelBytes = alpha_ ? 4 : 3;
    const int format = alpha_ ? SPNG_FMT_RGBA8 : SPNG_FMT_RGB8;
    const int flags = SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE;
    const uint32_t width = size2d_.width, height = size2d_.height;
    const size_t rowBytes = CheckedCount(width, static_cast<uint64_t>(pixelBytes), 1);
    ImageFormat imageFormat;
    imageFormat.width = width;
    imageFormat.height = height;
    imageFormat.bitsPerPixel = 24;
    std::vector<uint8_t> bgr(CheckedCount(width, 3, 1));

    if (!interlaced_) {
        Check(spng_decode_image(ctx_.get(), nullptr, 0, format, flags));
        std::vector<uint8_t> row(rowBytes);
        sink.Begin(imageFormat);
        for (uint32_t y = 0; y < height; ++y) {
            const int result = spng_decode_row(ctx_.get(), row.data(), row.size());
            // The library reports the end of the picture with its last row.
            if (result != 0 && (result != SPNG_EOI || y + 1 != height))
                Check(result);
            ToBgr(row.data(), bgr.data(), width, alpha_, background);
            sink.Row(y, bgr.data());
        }
        sink.End();
        return;
    }

    // Every pass of an interlaced picture adds pixels to rows all over it, so
    // rows are complete only after the last pass. The rows of one band are
    // collected; the rows of the other bands go to a scratch row and are
    // decoded again when their band's turn comes.
    const uint32_t bandRows = static_cast<uint32_t>(
        std::clamp<size_t>(bandBytes_ / std::max<size_t>(rowBytes, 1), 1, height));
    std::vector<uint8_t> band(CheckedCount(bandRows, rowBytes, 1));
    std::vector<uint8_t> scratch(rowBytes);
    for (uint32_t top = 0; top < height; top += bandRows) {
        Context ctx = top == 0 ? std::move(ctx_) : Open();
        Check(spng_decode_image(ctx.get(), nullptr, 0, format, flags));
        if (top == 0)
            sink.Begin(imageFormat);
        const uint32_t end =
            static_cast<uint32_t>(std::min<uint64_t>(height, uint64_t{top} + bandRows));
        int result = 0;
        do {
            spng_row_info info{};
            result = spng_get_row_info(ctx.get(), &info);
            if (result != 0)
                break;
            // The last pass fills rows in order: past the band, it is complete.
            if (info.pass == 6 && info.row_num >= end)
                break;
            uint8_t* out = info.row_num >= top && info.row_num < end
                               ? band.data() + size_t{info.row_num - top} * rowBytes
                               : scratch.data();
            result = spng_decode_row(ctx.get(), out, rowBytes);
        } while (result == 0);
        if (result != SPNG_EOI)
            Check(result);
        for (uint32_t y = top; y < end; ++y) {
            ToBgr(band.data() + size_t{y - top} * rowBytes, bgr.data(), width, alpha_, background);
            sink.Row(y, bgr.data());
        }
    }
    sink.End();
}

void DecodePng(InputFile& file, uint32_t background, ImageSink& sink) {
    PngDecoder decoder(file);
    decoder.Decode(background, sink);
}

} // namespace wv
