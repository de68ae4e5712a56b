#include "png_fixtures.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <spng.h>
#include <zlib.h>

namespace wv {
namespace {

[[noreturn]] void Fail(const char* what, int code) {
    std::fprintf(stderr, "MakePng: %s: %s\n", what, spng_strerror(code));
    std::abort();
}

uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

void PutBe32(std::vector<uint8_t>& b, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

int Channels(uint8_t colorType) {
    switch (colorType) {
    case 2:
        return 3;
    case 4:
        return 2;
    case 6:
        return 4;
    default:
        return 1;
    }
}

} // namespace

size_t PngRowBytes(const PngSpec& spec) {
    return (size_t{spec.width} * static_cast<size_t>(Channels(spec.colorType)) * spec.bitDepth +
            7) /
           8;
}

std::vector<uint8_t> MakePng(const PngSpec& spec, const std::vector<uint8_t>& rows) {
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    int r = spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    if (r)
        Fail("buffer", r);
    spng_ihdr ihdr{};
    ihdr.width = spec.width;
    ihdr.height = spec.height;
    ihdr.bit_depth = spec.bitDepth;
    ihdr.color_type = spec.colorType;
    ihdr.interlace_method = spec.interlaced ? 1 : 0;
    if ((r = spng_set_ihdr(ctx, &ihdr)))
        Fail("header", r);
    if (!spec.palette.empty()) {
        spng_plte plte{};
        plte.n_entries = static_cast<uint32_t>(spec.palette.size() / 3);
        for (uint32_t i = 0; i < plte.n_entries; ++i) {
            plte.entries[i].red = spec.palette[3 * i];
            plte.entries[i].green = spec.palette[3 * i + 1];
            plte.entries[i].blue = spec.palette[3 * i + 2];
        }
        if ((r = spng_set_plte(ctx, &plte)))
            Fail("palette", r);
    }
    if (!spec.trns.empty()) {
        spng_trns trns{};
        const std::vector<uint8_t>& t = spec.trns;
        if (spec.colorType == 0) {
            trns.gray = static_cast<uint16_t>(t[0] << 8 | t[1]);
        } else if (spec.colorType == 2) {
            trns.red = static_cast<uint16_t>(t[0] << 8 | t[1]);
            trns.green = static_cast<uint16_t>(t[2] << 8 | t[3]);
            trns.blue = static_cast<uint16_t>(t[4] << 8 | t[5]);
        } else {
            trns.n_type3_entries = static_cast<uint32_t>(t.size());
            std::memcpy(trns.type3_alpha, t.data(), t.size());
        }
        if ((r = spng_set_trns(ctx, &trns)))
            Fail("tRNS", r);
    }
    if ((r = spng_encode_image(ctx, rows.data(), rows.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE)))
        Fail("encode", r);
    size_t size = 0;
    void* buffer = spng_get_png_buffer(ctx, &size, &r);
    if (!buffer)
        Fail("result", r);
    std::vector<uint8_t> png(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + size);
    std::free(buffer);
    spng_ctx_free(ctx);
    return png;
}

std::vector<uint8_t> PngTestRows(const PngSpec& spec, uint32_t seed) {
    const size_t rowBytes = PngRowBytes(spec);
    std::vector<uint8_t> rows(rowBytes * spec.height);
    uint32_t state = seed;
    const uint32_t entries = static_cast<uint32_t>(spec.palette.size() / 3);
    for (uint32_t y = 0; y < spec.height; ++y) {
        for (size_t i = 0; i < rowBytes; ++i) {
            state = state * 1103515245u + 12345u;
            // Gradients with a little grain: filters and compression have work.
            rows[y * rowBytes + i] = static_cast<uint8_t>(i * 7 + y * 3 + (state >> 28));
        }
    }
    if (spec.colorType == 3 && spec.bitDepth == 8 && entries > 0) {
        for (uint8_t& index : rows)
            index = static_cast<uint8_t>(index % entries);
    }
    return rows;
}

std::vector<uint8_t> PngChunk(const std::string& type, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> chunk(12 + data.size());
    PutBe32(chunk, 0, static_cast<uint32_t>(data.size()));
    std::memcpy(chunk.data() + 4, type.data(), 4);
    std::copy(data.begin(), data.end(), chunk.begin() + 8);
    FixPngCrc(chunk, 0);
    return chunk;
}

std::vector<uint8_t> PngChunkClaiming(const std::string& type, uint32_t length,
                                      const std::vector<uint8_t>& data) {
    std::vector<uint8_t> chunk = PngChunk(type, data);
    PutBe32(chunk, 0, length);
    return chunk;
}

size_t FindPngChunk(const std::vector<uint8_t>& png, const std::string& type) {
    // 64-bit: a length field near 4 GiB ends the walk instead of wrapping around.
    for (uint64_t at = 8; at + 12 <= png.size(); at += 12 + uint64_t{Be32(png, size_t(at))}) {
        if (std::memcmp(png.data() + at + 4, type.data(), 4) == 0)
            return size_t(at);
    }
    return std::string::npos;
}

std::vector<uint8_t> InsertBeforeIdat(const std::vector<uint8_t>& png,
                                      const std::vector<uint8_t>& chunk) {
    const size_t at = FindPngChunk(png, "IDAT");
    std::vector<uint8_t> out(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(at));
    out.insert(out.end(), chunk.begin(), chunk.end());
    out.insert(out.end(), png.begin() + static_cast<std::ptrdiff_t>(at), png.end());
    return out;
}

void FixPngCrc(std::vector<uint8_t>& png, size_t at) {
    const uint32_t length = Be32(png, at);
    const uLong crc = crc32(0, png.data() + at + 4, length + 4);
    PutBe32(png, at + 8 + length, static_cast<uint32_t>(crc));
}

std::vector<uint8_t> ZlibCompress(const std::vector<uint8_t>& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<uint8_t> out(size);
    compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), 9);
    out.resize(size);
    return out;
}

} // namespace wv
