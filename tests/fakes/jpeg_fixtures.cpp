#include "jpeg_fixtures.h"

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace wv {

int JpegComponents(JpegColor color) {
    switch (color) {
    case JpegColor::Grey:
        return 1;
    case JpegColor::Color:
        return 3;
    case JpegColor::Cmyk:
    case JpegColor::Ycck:
        return 4;
    }
    return 0;
}

std::vector<uint8_t> MakeJpeg(uint32_t width, uint32_t height, JpegColor color,
                              const std::vector<uint8_t>& pixels, const JpegOptions& options) {
    const int components = JpegComponents(color);
    if (pixels.size() != size_t{width} * height * static_cast<size_t>(components)) {
        std::fprintf(stderr, "MakeJpeg: %zu bytes for %ux%u×%d\n", pixels.size(), width, height,
                     components);
        std::abort();
    }
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err); // a failure prints the library's message and exits
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);

    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = components;
    cinfo.in_color_space = color == JpegColor::Grey    ? JCS_GRAYSCALE
                           : color == JpegColor::Color ? JCS_RGB
                                                       : JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    if (color == JpegColor::Ycck)
        jpeg_set_colorspace(&cinfo, JCS_YCCK);
    if (color == JpegColor::Cmyk || color == JpegColor::Ycck)
        cinfo.write_Adobe_marker = options.adobeMarker ? TRUE : FALSE;
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    if (options.fullChroma) {
        for (int i = 0; i < cinfo.num_components; ++i) {
            cinfo.comp_info[i].h_samp_factor = 1;
            cinfo.comp_info[i].v_samp_factor = 1;
        }
    }
    cinfo.arith_code = options.arithmetic ? TRUE : FALSE;
    cinfo.restart_in_rows = options.restartRows;
    if (options.progressive)
        jpeg_simple_progression(&cinfo);

    jpeg_start_compress(&cinfo, TRUE);
    const size_t stride = size_t{width} * static_cast<size_t>(components);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + stride * cinfo.next_scanline);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<uint8_t> jpeg(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return jpeg;
}

std::vector<uint8_t> TestPicture(uint32_t width, uint32_t height, int components, uint32_t seed) {
    std::vector<uint8_t> pixels(size_t{width} * height * static_cast<size_t>(components));
    uint32_t state = seed;
    size_t i = 0;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            for (int c = 0; c < components; ++c) {
                state = state * 1664525u + 1013904223u;
                const int grain = static_cast<int>(state >> 28) - 8;
                const uint32_t span = c % 2 ? height : width;
                const uint32_t at = c % 2 ? y : x;
                const int ramp = static_cast<int>(at * 255u / (span ? span : 1));
                // Folded back at 255, so that the ramps stay smooth.
                const int value = (ramp + c * 60 + grain) & 0x1FF;
                pixels[i++] = static_cast<uint8_t>(value > 255 ? 511 - value : value);
            }
        }
    }
    return pixels;
}

std::vector<uint8_t> FlatPicture(uint32_t width, uint32_t height,
                                 const std::vector<uint8_t>& components) {
    std::vector<uint8_t> pixels;
    pixels.reserve(size_t{width} * height * components.size());
    for (size_t n = size_t{width} * height; n > 0; --n)
        pixels.insert(pixels.end(), components.begin(), components.end());
    return pixels;
}

size_t FindFrameHeader(const std::vector<uint8_t>& jpeg) {
    for (size_t i = 2; i + 4 < jpeg.size();) {
        if (jpeg[i] != 0xFF)
            return std::string::npos;
        const uint8_t marker = jpeg[i + 1];
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return i + 4;
        i += 2 + (size_t{jpeg[i + 2]} << 8 | jpeg[i + 3]);
    }
    return std::string::npos;
}

void SetJpegSize(std::vector<uint8_t>& jpeg, uint16_t width, uint16_t height) {
    const size_t at = FindFrameHeader(jpeg);
    jpeg[at + 1] = static_cast<uint8_t>(height >> 8);
    jpeg[at + 2] = static_cast<uint8_t>(height);
    jpeg[at + 3] = static_cast<uint8_t>(width >> 8);
    jpeg[at + 4] = static_cast<uint8_t>(width);
}

size_t FindJpegSegment(const std::vector<uint8_t>& jpeg, uint8_t marker) {
    for (size_t i = 2; i + 4 <= jpeg.size(); i = JpegSegmentEnd(jpeg, i)) {
        if (jpeg[i] != 0xFF)
            return std::string::npos;
        if (jpeg[i + 1] == marker)
            return i;
        if (jpeg[i + 1] == 0xDA)
            return std::string::npos;
    }
    return std::string::npos;
}

size_t JpegSegmentEnd(const std::vector<uint8_t>& jpeg, size_t at) {
    return at + 2 + (size_t{jpeg[at + 2]} << 8 | jpeg[at + 3]);
}

} // namespace wv
