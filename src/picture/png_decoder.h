#pragma once
// PNG decoding with libspng, streamed from the file row by row into an
// ImageSink.
#include "files.h"
#include "image.h"
#include "orientation.h"

#include <cstddef>
#include <cstdint>
#include <memory>

struct spng_ctx;

namespace wv {

// True when data begins with the PNG signature.
bool LooksLikePng(const uint8_t* data, size_t size);

constexpr uint32_t kMaxPngWidth = 1u << 20;
constexpr size_t kMaxPngChunkBytes = size_t{8} << 20;
constexpr size_t kMaxPngChunkCache = size_t{32} << 20;
constexpr size_t kInterlacedBandBytes = size_t{16} << 20;

// A PNG file, read as a stream in small pieces and decoded in two steps:
// Header reads the picture's size, Decode delivers it. Every form of the format decodes (grey, grey
// with alpha, palette with or without transparency, truecolour with or without alpha; 1 to 16 bits
// per sample; interlaced or not) to 24-bit blue-green-red rows, whatever the screen: 16-bit samples
// keep their high byte, and transparent or half-transparent pixels are blended over the background
// colour. No gamma correction is applied.
//
// Failures throw Error("PNG error: <libspng's description>") for data the
// library cannot read (no PNG, a cut file, a bad checksum or zlib stream,
// chunks past the limits below), Error("Stream read error") when the file
// cannot be read as far as its size, and Error("Out of system resources") for a
// picture whose bitmap would not fit (BitmapFits, 24 bits) or wider than
// kMaxPngWidth, both checked before any allocation of the picture's size.
//
// Limits: ancillary chunks (text, colour profile, ...) are the only chunks
// the library keeps in memory; one may take at most kMaxPngChunkBytes once
// decompressed, all of them kMaxPngChunkCache; at most 1000 of them are read.
// The pixel data decompresses only as far as the picture's own rows.
class PngDecoder {
public:
    // file must outlive the decoder; it is read from its start, and again
    // for every further band of an interlaced picture. bandBytes: see Decode.
    explicit PngDecoder(InputFile& file, size_t bandBytes = kInterlacedBandBytes);
    ~PngDecoder();
    PngDecoder(const PngDecoder&) = delete;
    PngDecoder& operator=(const PngDecoder&) = delete;

    struct Size {
        uint32_t width = 0;
        uint32_t height = 0;
    };
    // Reads the header, checking it as described above.
    Size Header();
    // The orientation in the picture's first eXIf chunk (ExifOrientation),
    // read with the header; Upright without one or when it is damaged or
    // empty. A damaged or empty chunk is no error: the picture shows as stored.
    wv::Orientation Orientation();

    // Decodes the picture into sink (Begin, every row top down once, End),
    // pixels of partial opacity blended over background (0x00BBGGRR). Called
    // once. A non-interlaced picture is decoded in a few rows of memory. An
    // interlaced one (Adam7) delivers no row before its last pass, so it is
    // decoded into a band of at most bandBytes (one row at least) and the
    // file read again for every further band: memory stays bounded, at the
    // cost of one reading and decoding per band for pictures larger than the
    // band.
    void Decode(uint32_t background, ImageSink& sink);

private:
    struct ContextFree {
        void operator()(spng_ctx* ctx) const;
    };
    using Context = std::unique_ptr<spng_ctx, ContextFree>;

    // A new library context reading the file from its start, its limits set.
    Context Open();
    // The file offset of the first eXIf chunk when it is empty and comes
    // before the pixel data, else 0. libspng 0.7.3 stops at such a chunk with
    // "reached chunk/cache limits" though the picture is whole, so the stream
    // leaves it out. The walk reads the chunks before the pixel data once more
    // (no chunk is kept) and stops at anything it cannot follow, which the
    // library then reports itself. Leaves the file at no particular place.
    uint64_t EmptyExifOffset();
    // The library's stream reader: fills length bytes from the file, leaving
    // out the bytes from dropFrom_ to dropTo_, or returns SPNG_IO_EOF at its
    // end and SPNG_IO_ERROR when a read fails before it. Throws nothing
    // (InputFile::Read throws nothing).
    static int ReadStream(spng_ctx* ctx, void* decoder, void* buffer, size_t length);
    // Throws the error for a library result other than 0.
    void Check(int result) const;

    InputFile& file_;
    uint64_t fileSize_;
    uint64_t position_ = 0;
    // The empty eXIf chunk the library is not given: none while equal.
    uint64_t dropFrom_ = 0;
    uint64_t dropTo_ = 0;
    size_t bandBytes_;
    Context ctx_;
    Size size2d_;
    bool alpha_ = false;
    bool interlaced_ = false;
    wv::Orientation orientation_ = wv::Orientation::Upright;
};

// PngDecoder's Header and Decode in one.
void DecodePng(InputFile& file, uint32_t background, ImageSink& sink);

} // namespace wv
