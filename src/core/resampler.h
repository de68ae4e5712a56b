#pragma once
// Scaling a picture for its display with a filter of photographic quality,
// row by row, holding only the few rows the filter spans.
#include "image.h"
#include "picture_placement.h"

#include <cstdint>
#include <vector>

namespace wv {

// An ImageSink that scales the picture it is given to ScaledExtent(sizing, ...)
// of a display of the given size and hands on to next only what shows there:
// a 24-bit picture of PlacePicture's source ranges, rows top down. The filter
// is a Lanczos window of three lobes, widened by the reduction when the
// picture shrinks (so that nothing aliases), applied across and then down,
// its weights renormalised at the picture's edges.
// A decoder that reduces the picture itself is asked for no less than twice
// the scaled size (LeastUsefulSize); the placement is always worked out from
// the picture's own size. Rows must come top down, each once, as every decoder
// gives them. Memory: the rows the vertical filter spans, of the picture's
// width at 16 bytes a pixel, and one row of the result. Throws what next throws.
class Resampler : public ImageSink {
public:
    Resampler(ImageSink& next, PictureSizing sizing, PictureExtent display);

    void LeastUsefulSize(uint32_t& width, uint32_t& height) override;
    void Begin(const ImageFormat& format) override;
    void Row(uint32_t y, const uint8_t* pixels) override;
    void End() override;

private:
    // The source pixels one output pixel is made of, on one axis.
    struct Taps {
        uint32_t first = 0, count = 0;
        size_t weights = 0; // index of the first weight
    };
    struct AxisFilter {
        std::vector<Taps> taps; // one per output pixel that shows
        std::vector<float> weights;
    };
    static AxisFilter MakeFilter(uint32_t sourceLength, uint32_t scaledLength, int64_t from,
                                 int64_t to);
    void EmitRow();

    ImageSink& next_;
    PictureSizing sizing_;
    PictureExtent display_;
    PictureExtent picture_;
    bool pictureKnown_ = false;

    AxisFilter across_, down_;
    uint32_t columnsFirst_ = 0, columnsEnd_ = 0; // source columns the filter reads
    std::vector<uint8_t> colours_;               // 8-bit pictures: the table as B, G, R
    bool indexed_ = false;
    uint32_t ringRows_ = 0;
    std::vector<float> ring_; // source rows (B, G, R, unused) at row % ringRows_
    size_t ringStride_ = 0;
    std::vector<float> column_; // the vertical pass over the columns read
    std::vector<uint8_t> out_;  // one output row
    size_t nextOut_ = 0;        // next output row to hand on
};

} // namespace wv
