#include "jpeg_fixtures.h"

#include <algorithm>
#include <cmath>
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

std::vector<uint8_t> PhotoLikePicture(uint32_t width, uint32_t height, uint32_t seed) {
    struct Disc {
        double x, y, radius, edge; // in fractions of the height; edge: the soft rim
        double red, green, blue;
    };
    const Disc discs[] = {
        {0.3, 0.35, 0.18, 0.0, 230, 200, 60},
        {0.75, 0.6, 0.25, 0.02, 40, 90, 160},
        {0.55, 0.25, 0.08, 0.005, 250, 250, 245},
        {0.15, 0.8, 0.12, 0.0, 120, 30, 30},
    };
    std::vector<uint8_t> pixels(size_t{width} * height * 3);
    uint32_t state = seed;
    const double scale = height > 0 ? height : 1;
    size_t i = 0;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const double u = x / scale, v = y / scale;
            // Sky above, ground below, a soft horizon.
            const double ground = std::clamp((v - 0.55) * 20.0, 0.0, 1.0);
            double rgb[3] = {110 + 60 * v - 50 * ground, 150 + 40 * v - 40 * ground,
                             230 - 80 * v - 130 * ground};
            // Texture on the ground: fine ripples whose rate grows to the right.
            if (ground > 0.0) {
                const double rate = 0.02 + 0.3 * x / (width > 1 ? width - 1.0 : 1.0);
                const double ripple = std::sin(x * rate * 6.2832) * std::sin(y * rate * 4.1);
                for (double& c : rgb)
                    c += 40.0 * ground * ripple;
            }
            for (const Disc& d : discs) {
                const double distance = std::hypot(u - d.x, v - d.y) - d.radius;
                const double cover =
                    d.edge > 0 ? std::clamp(0.5 - distance / d.edge, 0.0, 1.0) : distance < 0;
                rgb[0] += (d.red - rgb[0]) * cover;
                rgb[1] += (d.green - rgb[1]) * cover;
                rgb[2] += (d.blue - rgb[2]) * cover;
            }
            for (const double c : rgb) {
                state = state * 1664525u + 1013904223u;
                const double grain = static_cast<double>(state >> 29) - 3.5;
                pixels[i++] = static_cast<uint8_t>(std::clamp(c + grain, 0.0, 255.0) + 0.5);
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
