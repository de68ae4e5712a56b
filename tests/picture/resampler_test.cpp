// Scaled pictures against ImageMagick's resize of the same fully decoded
// picture, and what the resampler hands on.
#include "error.h"
#include "image.h"
#include "jpeg_decoder.h"
#include "jpeg_fixtures.h"
#include "resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace wv {
namespace {

// A whole 24-bit picture, blue, green, red; 8-bit rows are expanded by their table.
struct Picture {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> bgr;
};

class PictureSink : public ImageSink {
public:
    explicit PictureSink(Picture& picture) : picture_(picture) {}
    void Begin(const ImageFormat& format) override {
        format_ = format;
        picture_ = {format.width, format.height, {}};
        picture_.bgr.assign(size_t{format.width} * format.height * 3, 0);
    }
    void Row(uint32_t y, const uint8_t* pixels) override {
        ASSERT_LT(y, picture_.height);
        uint8_t* out = &picture_.bgr[size_t{y} * picture_.width * 3];
        for (uint32_t x = 0; x < picture_.width; ++x, out += 3) {
            if (format_.bitsPerPixel == 24) {
                std::copy_n(pixels + size_t{x} * 3, 3, out);
            } else {
                const uint32_t rgb = format_.colorTable.at(pixels[x]);
                out[0] = static_cast<uint8_t>(rgb);
                out[1] = static_cast<uint8_t>(rgb >> 8);
                out[2] = static_cast<uint8_t>(rgb >> 16);
            }
        }
    }
    void End() override { ++ends; }
    int ends = 0;

private:
    Picture& picture_;
    ImageFormat format_;
};

// ImageMagick's `convert -resize W x H!` of the picture (through binary PPM files).
Picture ImageMagickResize(const Picture& in, uint32_t width, uint32_t height) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string stem = (folder / ("wv_resize_" + std::to_string(::getpid()))).string();
    {
        std::ofstream ppm(stem + "_in.ppm", std::ios::binary);
        ppm << "P6\n" << in.width << ' ' << in.height << "\n255\n";
        for (size_t i = 0; i < in.bgr.size(); i += 3) {
            const char rgb[3] = {static_cast<char>(in.bgr[i + 2]), static_cast<char>(in.bgr[i + 1]),
                                 static_cast<char>(in.bgr[i])};
            ppm.write(rgb, 3);
        }
    }
    const std::string command = "convert '" + stem + "_in.ppm' -resize " + std::to_string(width) +
                                "x" + std::to_string(height) + "! -depth 8 'ppm:" + stem +
                                "_out.ppm'";
    EXPECT_EQ(0, std::system(command.c_str())) << command;
    std::ifstream ppm(stem + "_out.ppm", std::ios::binary);
    std::string magic;
    Picture out;
    int maximum = 0;
    ppm >> magic >> out.width >> out.height >> maximum;
    ppm.get();
    EXPECT_EQ("P6", magic);
    EXPECT_EQ(width, out.width);
    EXPECT_EQ(height, out.height);
    std::vector<uint8_t> rgb{std::istreambuf_iterator<char>(ppm), std::istreambuf_iterator<char>()};
    rgb.resize(size_t{out.width} * out.height * 3);
    out.bgr.resize(rgb.size());
    for (size_t i = 0; i < rgb.size(); i += 3) {
        out.bgr[i] = rgb[i + 2];
        out.bgr[i + 1] = rgb[i + 1];
        out.bgr[i + 2] = rgb[i];
    }
    std::filesystem::remove(stem + "_in.ppm");
    std::filesystem::remove(stem + "_out.ppm");
    return out;
}

Picture Crop(const Picture& in, const AxisPlacement& across, const AxisPlacement& down) {
    Picture out;
    out.width = static_cast<uint32_t>(across.sourceTo - across.sourceFrom);
    out.height = static_cast<uint32_t>(down.sourceTo - down.sourceFrom);
    for (int64_t y = down.sourceFrom; y < down.sourceTo; ++y) {
        const auto row = in.bgr.begin() + (y * in.width + across.sourceFrom) * 3;
        out.bgr.insert(out.bgr.end(), row, row + size_t{out.width} * 3);
    }
    return out;
}

// Peak signal-to-noise ratio in decibels over all channels.
double Psnr(const Picture& a, const Picture& b) {
    EXPECT_EQ(a.bgr.size(), b.bgr.size());
    double sum = 0.0;
    for (size_t i = 0; i < std::min(a.bgr.size(), b.bgr.size()); ++i) {
        const double d = static_cast<double>(a.bgr[i]) - b.bgr[i];
        sum += d * d;
    }
    const double mse = sum / static_cast<double>(std::max<size_t>(a.bgr.size(), 1));
    return mse == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// Grey rings around the middle whose rate grows with the distance, to half
// the pixel rate at the nearest edge: any aliasing shows as false rings.
std::vector<uint8_t> ZonePlate(uint32_t width, uint32_t height) {
    std::vector<uint8_t> pixels;
    const double radius = std::min(width, height) / 2.0;
    const double rate = 3.14159265358979 / (2.0 * radius); // phase = rate × r², d/dr at radius = pi
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const double dx = x - width / 2.0, dy = y - height / 2.0;
            const double grey = 128.0 + 100.0 * std::cos(rate * (dx * dx + dy * dy));
            pixels.insert(pixels.end(), 3, static_cast<uint8_t>(grey + 0.5));
        }
    }
    return pixels;
}

// A photo-like JPEG decoded twice: whole, then resized by ImageMagick and
// cropped to what shows; and through the resampler, which lets the decoder
// reduce it first where that is allowed. Both must agree to the quality goal
// (the rings fail it, at 27 dB, when the decoder reduces to the scaled size
// itself: its reduction folds fine detail back).
TEST(Resampler, MatchesImageMagicksResizeOfTheFullDecoding) {
    struct Case {
        const char* label;
        PictureExtent picture, display;
        PictureSizing sizing;
        bool rings = false; // a zone plate: detail up to the picture's own pixel rate
    };
    const Case cases[] = {
        {"fill, reduced by the decoder 1/2", {2400, 1600}, {480, 270}, PictureSizing::Fill},
        {"fit, reduced by the decoder 1/4", {3200, 2000}, {400, 250}, PictureSizing::Fit},
        {"fill, no decoder reduction", {1500, 1000}, {1280, 720}, PictureSizing::Fill},
        {"fit, taller picture on a wide display", {900, 1600}, {1280, 720}, PictureSizing::Fit},
        {"fill, smaller picture scaled up", {400, 300}, {1024, 600}, PictureSizing::Fill},
        {"fit, odd sizes", {1237, 811}, {999, 333}, PictureSizing::Fit},
        // Detail the display cannot show must fade out, not fold back as false patterns.
        {"fill, rings reduced by the decoder 1/2",
         {1200, 1200},
         {240, 135},
         PictureSizing::Fill,
         true},
        {"fit, rings reduced by the decoder 1/2",
         {1080, 1080},
         {200, 200},
         PictureSizing::Fit,
         true},
        {"fit, rings, no decoder reduction", {1000, 1000}, {600, 600}, PictureSizing::Fit, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<uint8_t> jpeg =
            MakeJpeg(c.picture.width, c.picture.height, JpegColor::Color,
                     c.rings ? ZonePlate(c.picture.width, c.picture.height)
                             : PhotoLikePicture(c.picture.width, c.picture.height),
                     {.quality = 92, .fullChroma = true});
        Picture whole;
        PictureSink wholeSink(whole);
        DecodeJpeg(jpeg.data(), jpeg.size(), true, wholeSink);

        const PicturePlacement placement = PlacePicture(c.sizing, c.picture, c.display);
        const Picture expected =
            Crop(ImageMagickResize(whole, placement.scaled.width, placement.scaled.height),
                 placement.across, placement.down);

        Picture scaled;
        PictureSink scaledSink(scaled);
        Resampler resampler(scaledSink, c.sizing, c.display);
        DecodeJpeg(jpeg.data(), jpeg.size(), true, resampler);
        EXPECT_EQ(1, scaledSink.ends);
        ASSERT_EQ(expected.width, scaled.width);
        ASSERT_EQ(expected.height, scaled.height);
        const double psnr = Psnr(expected, scaled);
        std::printf("  %-40s PSNR %.1f dB\n", c.label, psnr);
        EXPECT_GE(psnr, 36.0);
    }
}

// The vector code (SSE2, and AVX2 where the processor has it) and the scalar
// code give the same pixels, 24-bit and 8-bit, reducing and enlarging, with
// odd sizes and tap counts, and with rows that fill no whole batch of the
// across pass or start inside one (a crop of the top rows).
TEST(Resampler, VectorAndScalarCodeAgree) {
    struct Case {
        PictureExtent picture, display;
        PictureSizing sizing;
        int bits;
    };
    const Case cases[] = {
        {{1237, 811}, {999, 333}, PictureSizing::Fit, 24},
        {{301, 203}, {1023, 577}, PictureSizing::Fill, 24},
        {{640, 480}, {37, 29}, PictureSizing::Fill, 8},
        {{5, 3}, {7, 7}, PictureSizing::Fit, 8},
        {{1, 1}, {3, 2}, PictureSizing::Fill, 24},
        {{333, 1001}, {97, 61}, PictureSizing::Fill, 24},
    };
    const Resampler::Code codes[] = {Resampler::Code::Scalar, Resampler::Code::Sse2,
                                     Resampler::Code::Avx2};
    for (const Case& c : cases) {
        ImageFormat format;
        format.width = c.picture.width;
        format.height = c.picture.height;
        format.bitsPerPixel = c.bits;
        if (c.bits == 8) {
            for (uint32_t i = 0; i < 200; ++i) {
                format.colorTable.push_back(i * 0x010305u * 7u & 0xFFFFFF);
            }
        }
        const size_t rowBytes = size_t{c.picture.width} * (c.bits / 8);
        std::vector<uint8_t> pixels(rowBytes * c.picture.height);
        uint32_t seed = 12345;
        for (size_t i = 0; i < pixels.size(); ++i) {
            seed = seed * 1103515245u + 12345u;
            // Sharp edges between extremes, where the lobes overshoot most.
            pixels[i] = (seed >> 20 & 1) ? 255 : ((seed >> 16) & 15);
        }
        Picture results[std::size(codes)];
        for (size_t code = 0; code < std::size(codes); ++code) {
            if (!Resampler::Has(codes[code])) {
                std::printf("  code %zu: not on this processor\n", code);
                results[code] = results[0];
                continue;
            }
            PictureSink sink(results[code]);
            Resampler resampler(sink, c.sizing, c.display, codes[code]);
            resampler.Begin(format);
            for (uint32_t y = 0; y < c.picture.height; ++y) {
                resampler.Row(y, &pixels[y * rowBytes]);
            }
            resampler.End();
            EXPECT_EQ(1, sink.ends);
        }
        const PicturePlacement placement = PlacePicture(c.sizing, c.picture, c.display);
        EXPECT_EQ(placement.across.sourceTo - placement.across.sourceFrom, results[0].width);
        EXPECT_EQ(placement.down.sourceTo - placement.down.sourceFrom, results[0].height);
        EXPECT_EQ(results[0].bgr, results[1].bgr);
        EXPECT_EQ(results[0].bgr, results[2].bgr);
    }
}

// A flat picture stays flat: the fixed-point weights of every output pixel
// sum to exactly one.
TEST(Resampler, KeepsAFlatColourExactly) {
    ImageFormat format;
    format.width = 997;
    format.height = 613;
    const std::vector<uint8_t> row(size_t{format.width} * 3, 201);
    Picture scaled;
    PictureSink sink(scaled);
    Resampler resampler(sink, PictureSizing::Fill, {311, 97});
    resampler.Begin(format);
    for (uint32_t y = 0; y < format.height; ++y) {
        resampler.Row(y, row.data());
    }
    resampler.End();
    ASSERT_FALSE(scaled.bgr.empty());
    EXPECT_EQ(std::vector<uint8_t>(scaled.bgr.size(), 201), scaled.bgr);
}

} // namespace
} // namespace wv
