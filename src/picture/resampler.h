#pragma once
// Scaling a picture for its display with a filter of photographic quality,
// row by row, holding only the few rows the filter spans.
#include "image.h"
#include "picture_placement.h"

#include <cstdint>
#include <vector>

namespace wv {

struct ResamplerKernel;

// An ImageSink that scales the picture it is given to ScaledExtent(sizing, ...)
// of a display of the given size and hands on to next only what shows there:
// a 24-bit picture of PlacePicture's source ranges, rows top down. The filter
// is a Lanczos window of three lobes, widened by the reduction when the
// picture shrinks (so that nothing aliases), applied across the rows, eight
// consecutive rows at a time (as they come, the last few at End), and then
// down the rows so made, its weights renormalised at the picture's edges.
// The arithmetic is fixed-point: weights of 14 bits, the rows between the
// passes 16-bit values with 6 bits below the point, in SSE2 vector code on
// x86, AVX2 where the processor has it (scalar code elsewhere, all with the
// same results). A decoder that reduces the picture itself is asked for no
// less than twice the scaled size (LeastUsefulSize); the placement is always
// worked out from the picture's own size. A decoder that can leave parts out
// is told the rows and columns the filter reads (ShownPart). Rows must come
// top down, each once, as every decoder gives them. Memory: the rows the
// vertical filter spans and seven more, of the width that shows at 6 bytes a
// pixel; eight source rows of the columns read; for the vector code, 120
// bytes a column of about 1024 columns (or of the columns one output pixel
// reads, where that is more); one row of the result. A picture whose rows cannot be
// held is refused with Error("Out of system resources") before next hears of
// it. Throws what next throws.
class Resampler : public ImageSink {
public:
    // The code that does the arithmetic, all giving the same pixels: plain
    // C++, SSE2 vectors (x86), AVX2 vectors (x86 processors that have it).
    enum class Code { Scalar, Sse2, Avx2 };
    // Whether the build and the processor have code.
    static bool Has(Code code);
    // The widest code they have, which a Resampler uses unless told otherwise.
    static Code Widest();

    // code: the arithmetic's, Widest() in its place when it is not had.
    Resampler(ImageSink& next, PictureSizing sizing, PictureExtent display, Code code = Widest());

    void LeastUsefulSize(uint32_t& width, uint32_t& height) override;
    PictureWindow ShownPart(uint32_t width, uint32_t height) override;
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
        std::vector<Taps> taps;       // one per output pixel that shows
        std::vector<int16_t> weights; // fixed-point, each output's summing to 1 << 14
    };
    static AxisFilter MakeFilter(uint32_t sourceLength, uint32_t scaledLength, int64_t from,
                                 int64_t to, bool evenCounts);
    // The filters for a picture of width × height; false when nothing shows.
    bool Plan(uint32_t width, uint32_t height);
    // The vector code's parts of the across pass (parts_); returns the most
    // columns that one of them reads.
    uint32_t PlanParts();
    // Filters the rows gathered so far across, into the ring, and hands on
    // every output row that they complete.
    void FilterBatch();
    void EmitRow();

    ImageSink& next_;
    PictureSizing sizing_;
    PictureExtent display_;
    const ResamplerKernel* kernel_; // null: the scalar code
    PictureExtent picture_;
    bool pictureKnown_ = false;

    PictureExtent planned_;    // the size the filters below were made for
    bool planShows_ = false;   // whether anything of that size shows
    AxisFilter across_, down_; // across_: even tap counts, relative to columnsFirst_
    uint32_t columnsFirst_ = 0, columnsEnd_ = 0; // source columns the filter reads
    std::vector<int32_t> acrossPairs_;           // across_'s weights in pairs, as 2 × 16 bits
    std::vector<uint32_t> firsts_, counts_;      // across_'s taps as plain arrays
    std::vector<int32_t> downPairs_;             // one output row's weights in pairs
    uint32_t shownWidth_ = 0;
    std::vector<uint8_t> colours_; // 8-bit pictures: the table as B, G, R
    bool indexed_ = false;
    bool active_ = false;
    uint32_t rowsEnd_ = 0; // past the last source row that any output row reads
    // Source rows are filtered across in batches of consecutive rows:
    // staged_ holds each one's columns read, B, G, R, then zeros up to
    // stagedBytes_; the vector code works in transposed_ and interleaved_.
    std::vector<uint8_t> staged_;
    size_t stagedBytes_ = 0;
    // Outputs [firstOutput, endOutput) read columns [firstColumn, endColumn),
    // relative to columnsFirst_; their weights start at acrossPairs_[firstPair].
    struct AcrossPart {
        uint32_t firstOutput, endOutput, firstColumn, endColumn;
        size_t firstPair;
    };
    std::vector<AcrossPart> parts_;
    std::vector<uint8_t> transposed_;
    std::vector<int16_t> interleaved_;
    uint32_t batchFirst_ = 0, batchRows_ = 0;
    uint32_t ringRows_ = 0;
    std::vector<int16_t> ring_;            // rows filtered across, at row % ringRows_
    size_t ringStride_ = 0;                // values per ring row, a multiple of 8
    std::vector<const int16_t*> rowsUsed_; // the ring rows of one output row
    std::vector<uint8_t> out_;             // one output row
    size_t nextOut_ = 0;                   // next output row to hand on
};

} // namespace wv
