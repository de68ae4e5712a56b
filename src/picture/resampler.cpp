/*
 * Scales the rows of a picture on their way from a decoder to the next sink, with a Lanczos filter
 * applied first across and then down. Begin plans the taps and weights of both axes and sizes the
 * buffers; Row stages source rows until a batch is full; FilterBatch filters the batch across into
 * a ring of 16-bit rows; EmitRow weighs ring rows into one output row and hands it on.
 * LeastUsefulSize and ShownPart, when used, come before Begin, and the first picture size noted is
 * the one that placement is computed from. The scalar loops and the vector kernels share the same
 * plan, so a change to tap order, padding or strides touches both.
 */
#include "resampler.h"

#include "alloc_size.h"
#include "error.h"
#include "resampler_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace wv {

namespace {

// The filter's reach to each side of its centre, in source pixels when enlarging and in output
// pixels when shrinking.
constexpr double kLobes = 3.0;
constexpr double kPi = 3.14159265358979323846;

// The columns that the vector code's across pass takes at a time, unless one
// output's taps span more (then those).
constexpr uint32_t kPartColumns = 1024;

// At zero the formula would divide zero by zero and give NaN, so its limit, 1, is returned.
double Sinc(double x) {
    if (x == 0.0) {
        return 1.0;
    }
    const double a = kPi * x;
    return std::sin(a) / a;
}

// A sinc windowed by a wider sinc that falls to zero at the third lobe, so cutting it off there
// leaves no step.
double Lanczos(double x) { return std::fabs(x) < kLobes ? Sinc(x) * Sinc(x / kLobes) : 0.0; }

// Packs two weights with first in the low half. Each goes through uint16_t because the sign bits
// of a negative first would otherwise overwrite second: -1 and 2 give 0x0002FFFF.
int32_t WeightPair(int16_t first, int16_t second) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(first)) |
                                static_cast<uint32_t>(static_cast<uint16_t>(second)) << 16);
}

// The filter's negative lobes can push a sum past the range of the pixels it came from; a plain
// cast would wrap there.
int16_t Saturate16(int32_t value) {
    return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

// Overshoot beside a sharp edge ends at black or full brightness instead of wrapping round to the
// opposite.
uint8_t Saturate8(int32_t value) {
    return static_cast<uint8_t>(std::clamp<int32_t>(value, 0, 255));
}

// The across pass of one row: for each output pixel, its (even number of)
// taps over source (3 bytes a pixel, from the first column read) into three
// values of middle.
void AcrossScalar(const uint8_t* source, int16_t* middle, const uint32_t* firsts,
                  const uint32_t* counts, const int16_t* weights, size_t outputs) {
    // weights runs on from one output to the next without an index, so the outputs must be taken
    // in order from the first, with the padding weights counted in counts.
    for (size_t x = 0; x < outputs; ++x, middle += 3) {
        const uint8_t* in = source + size_t{firsts[x]} * 3;
        int32_t sum[3] = {0, 0, 0};
        for (uint32_t k = 0; k < counts[x]; ++k, in += 3) {
            const int32_t weight = *weights++;
            sum[0] += weight * in[0];
            sum[1] += weight * in[1];
            sum[2] += weight * in[2];
        }
        for (int c = 0; c < 3; ++c) {
            // Half a unit is added before the shift, which makes it round to nearest instead of
            // down.
            middle[c] = Saturate16((sum[c] + (1 << (kAcrossShift - 1))) >> kAcrossShift);
        }
    }
}

// The down pass: output value i = the weighted sum of value i of rows.
void DownScalar(const int16_t* const* rows, const int16_t* weights, uint32_t count, uint8_t* out,
                size_t length) {
    for (size_t i = 0; i < length; ++i) {
        int32_t sum = 0;
        for (uint32_t k = 0; k < count; ++k) {
            sum += int32_t{weights[k]} * rows[k][i];
        }
        out[i] = Saturate8((sum + (1 << (kDownShift - 1))) >> kDownShift);
    }
}

// The kernel of code; null for the scalar code.
const ResamplerKernel* KernelOf(Resampler::Code code) {
    switch (code) {
    case Resampler::Code::Scalar:
        break;
    case Resampler::Code::Sse2:
        return Sse2Kernel();
    case Resampler::Code::Avx2:
        return Avx2Kernel();
    }
    return nullptr;
}

// n rounded up to a multiple of 8.
uint64_t RoundUp8(uint64_t n) { return (n + 7) / 8 * 8; }

} // namespace

#if defined(WALLVANE_AVX2_KERNEL)
// The extern matters: a const object at namespace scope would otherwise be private to its own
// source file.
extern const ResamplerKernel kAvx2Kernel;

// Here, compiled for every processor, rather than beside the kernel, compiled with AVX2.
const ResamplerKernel* Avx2Kernel() {
    // The processor is asked once, on the first call, and the answer kept.
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has ? &kAvx2Kernel : nullptr;
}
#else
const ResamplerKernel* Avx2Kernel() { return nullptr; }
#endif

// Scalar is tested apart because its kernel is null too, which for the other codes means that they
// cannot run here.
bool Resampler::Has(Code code) { return code == Code::Scalar || KernelOf(code) != nullptr; }

Resampler::Code Resampler::Widest() {
    for (const Code code : {Code::Avx2, Code::Sse2}) {
        if (Has(code))
            return code;
    }
    return Code::Scalar;
}

// A code that cannot run here is replaced by the widest one that can, not refused. A null kernel_
// selects the scalar loops from then on.
Resampler::Resampler(ImageSink& next, PictureSizing sizing, PictureExtent display, Code code)
    : next_(next), sizing_(sizing), display_(display),
      kernel_(KernelOf(Has(code) ? code : Widest())) {}

// Lowers width and height to the smallest size worth decoding. A 4000 x 3000 picture scaled to
// 1000 x 750 asks for 2000 x 1500. The full size is kept in picture_, so that placement does not
// shift when Begin later reports a reduced one.
void Resampler::LeastUsefulSize(uint32_t& width, uint32_t& height) {
    picture_ = {width, height};
    pictureKnown_ = true;
    // The library's reduction works within each 8 x 8 block and lets the
    // finest detail it keeps fold back (false patterns on fine, regular
    // detail); with twice the size left the filter removes that band.
    const PictureExtent scaled = ScaledExtent(sizing_, picture_, display_);
    width = static_cast<uint32_t>(std::min<uint64_t>(width, uint64_t{scaled.width} * 2));
    height = static_cast<uint32_t>(std::min<uint64_t>(height, uint64_t{scaled.height} * 2));
}

// Builds the taps of outputs from to to - 1 of an axis scaled to scaledLength. Halving 100 pixels
// to 50 gives a stretch of 2 and a support of 6: output 10 has its centre at 21 and takes pixels
// 15 to 26, twelve taps; output 0 has its centre at 1 and keeps only pixels 0 to 6.
Resampler::AxisFilter Resampler::MakeFilter(uint32_t sourceLength, uint32_t scaledLength,
                                            int64_t from, int64_t to, bool evenCounts) {
    AxisFilter filter;
    const double factor = static_cast<double>(scaledLength) / sourceLength;
    // Shrinking widens the filter by the reduction: it then averages every
    // source pixel that falls under one output pixel.
    const double stretch = std::max(1.0, 1.0 / factor);
    const double support = kLobes * stretch;
    std::vector<double> exact;
    filter.taps.reserve(static_cast<size_t>(to - from));
    for (int64_t x = from; x < to; ++x) {
        // Pixel centres sit at half pixels on both sides.
        const double centre = (static_cast<double>(x) + 0.5) / factor;
        const int64_t first = std::max<int64_t>(0, static_cast<int64_t>(centre - support + 0.5));
        const int64_t end =
            std::min<int64_t>(sourceLength, static_cast<int64_t>(centre + support + 0.5));
        Taps taps;
        taps.first = static_cast<uint32_t>(std::min<int64_t>(first, sourceLength - 1));
        taps.weights = filter.weights.size();
        exact.clear();
        double sum = 0.0;
        // At least one tap is taken even if the window comes out empty, so that every output has a
        // weight to receive the rounding error below.
        for (int64_t i = taps.first; i < std::max<int64_t>(end, taps.first + 1); ++i) {
            const double weight = Lanczos((static_cast<double>(i) + 0.5 - centre) / stretch);
            exact.push_back(weight);
            sum += weight;
        }
        taps.count = static_cast<uint32_t>(exact.size());
        // The taps cut off at an edge leave less than the whole filter: the
        // weights are renormalised, then rounded to fixed point, the rounding
        // error going to the largest so that they sum to exactly one.
        int32_t total = 0;
        size_t largest = 0;
        for (size_t i = 0; i < exact.size(); ++i) {
            // Weights that cancel to a sum of zero cannot be normalised; the taps then count
            // equally.
            const double weight =
                sum != 0.0 ? exact[i] / sum : 1.0 / static_cast<double>(exact.size());
            const int16_t fixed = static_cast<int16_t>(std::lround(weight * (1 << kWeightBits)));
            filter.weights.push_back(fixed);
            total += fixed;
            if (std::abs(exact[i]) > std::abs(exact[largest])) {
                largest = i;
            }
        }
        // If one were 256, three equal weights would round to 85 each, and the first would take
        // the missing 1. Without this a flat area would change its shade slightly.
        filter.weights[taps.weights + largest] = static_cast<int16_t>(
            filter.weights[taps.weights + largest] + ((1 << kWeightBits) - total));
        // The across pass takes weights in pairs. The added tap may lie one column past the
        // source; its weight is zero, and Plan keeps it out of the columns to be read.
        if (evenCounts && taps.count % 2 != 0) {
            filter.weights.push_back(0);
            ++taps.count;
        }
        filter.taps.push_back(taps);
    }
    return filter;
}

// Makes both filters for a decoded size of width x height; false when nothing of the picture
// shows. ShownPart and Begin can both ask for the same size, and the second call then reuses the
// first one's filters.
bool Resampler::Plan(uint32_t width, uint32_t height) {
    if (planned_.width == width && planned_.height == height && !across_.taps.empty()) {
        return planShows_;
    }
    // Placement goes by the full picture, the filters below by the size really delivered, so a
    // reduced decode lands on the same output pixels.
    const PicturePlacement placement = PlacePicture(sizing_, picture_, display_);
    planned_ = {width, height};
    across_ = {};
    down_ = {};
    planShows_ = width > 0 && height > 0 &&
                 placement.across.sourceTo > placement.across.sourceFrom &&
                 placement.down.sourceTo > placement.down.sourceFrom;
    if (!planShows_) {
        return false;
    }
    try {
        across_ = MakeFilter(width, placement.scaled.width, placement.across.sourceFrom,
                             placement.across.sourceTo, true);
        down_ = MakeFilter(height, placement.scaled.height, placement.down.sourceFrom,
                           placement.down.sourceTo, false);
    } catch (const std::bad_alloc&) {
        // Emptied so that the test at the top does not take a half-made plan for a finished one.
        across_ = {};
        down_ = {};
        throw OutOfResources();
    }
    // Taps start further right with each output, so the first output has the leftmost column.
    columnsFirst_ = across_.taps.front().first;
    columnsEnd_ = 0;
    for (Taps& taps : across_.taps) {
        columnsEnd_ = std::max(columnsEnd_, std::min(taps.first + taps.count, width));
        // From here on taps count from the first staged column: with columnsFirst_ at 120, a tap
        // at column 125 becomes 5.
        taps.first -= columnsFirst_;
    }
    return true;
}

// Cuts the across pass into parts of neighbouring outputs that read a limited span of columns, and
// returns the widest span, which sizes the scratch buffers. Shrinking to a quarter takes 24 taps
// per output and moves 4 columns each time, so a part holds 31 groups, 248 outputs: a 32nd group
// would pass 1024 columns.
uint32_t Resampler::PlanParts() {
    parts_.clear();
    uint32_t widest = 0;
    const uint32_t outputs = static_cast<uint32_t>(across_.taps.size());
    size_t pair = 0;
    for (uint32_t first = 0; first < outputs;) {
        AcrossPart part{first, first, across_.taps[first].first, across_.taps[first].first, pair};
        // Whole groups of eight outputs, whose 24 values the vector code
        // stores together.
        while (part.endOutput < outputs) {
            const uint32_t groupEnd = std::min(part.endOutput + 8, outputs);
            uint32_t endColumn = part.endColumn;
            size_t groupPairs = 0;
            for (uint32_t x = part.endOutput; x < groupEnd; ++x) {
                endColumn = std::max(endColumn, across_.taps[x].first + across_.taps[x].count);
                // Counts are even here, so halving them loses nothing and pair stays the index
                // into acrossPairs_.
                groupPairs += across_.taps[x].count / 2;
            }
            // A part's first group is accepted however wide it is; refusing it would leave the
            // part empty and the outer loop without progress.
            if (part.endOutput > first && endColumn - part.firstColumn > kPartColumns) {
                break;
            }
            part.endOutput = groupEnd;
            part.endColumn = endColumn;
            pair += groupPairs;
        }
        widest = std::max(widest, part.endColumn - part.firstColumn);
        parts_.push_back(part);
        first = part.endOutput;
    }
    return widest;
}

// The source columns and rows that the taps read, ends exclusive, or the whole picture when
// nothing shows. Row still counts y and pixels from the corner of the whole picture, even if a
// caller decodes just this window.
PictureWindow Resampler::ShownPart(uint32_t width, uint32_t height) {
    if (!pictureKnown_) {
        picture_ = {width, height};
    }
    if (!Plan(width, height)) {
        return {0, 0, width, height};
    }
    uint32_t bottom = 0;
    for (const Taps& taps : down_.taps) {
        bottom = std::max(bottom, taps.first + taps.count);
    }
    return {columnsFirst_, down_.taps.front().first, columnsEnd_, bottom};
}

void Resampler::Begin(const ImageFormat& format) {
    if (!pictureKnown_) {
        picture_ = {format.width, format.height};
    }
    nextOut_ = 0;
    batchRows_ = 0;
    // For another depth, or a picture that does not show, shown keeps its defaults, Row drops
    // everything, and next_ still gets its Begin and End.
    active_ = (format.bitsPerPixel == 24 || format.bitsPerPixel == 8) &&
              Plan(format.width, format.height);
    ImageFormat shown;
    if (active_) {
        shownWidth_ = static_cast<uint32_t>(across_.taps.size());
        shown.width = shownWidth_;
        shown.height = static_cast<uint32_t>(down_.taps.size());
        uint32_t widest = 0;
        rowsEnd_ = 0;
        for (const Taps& taps : down_.taps) {
            widest = std::max(widest, taps.count);
            rowsEnd_ = std::max(rowsEnd_, taps.first + taps.count);
        }
        // The rows of a batch are filtered before any of them is used, so
        // the ring holds them besides the rows the next output row needs.
        ringRows_ = widest + kBatch - 1;
        // Sizes in 64 bits: what cannot be held is refused before anything
        // is handed on. Taps may read one column past those read (a zero
        // weight that makes their count even).
        const uint64_t stride = RoundUp8(uint64_t{shownWidth_} * 3 + 1);
        // The stride covers the length that EmitRow filters, which is rounded up to 8 as well: 8
        // pixels make a stride of 32 values for a length of 24.
        const size_t ringValues = CheckedCount(stride, ringRows_, sizeof(int16_t));
        // For 100 columns a staged row needs 101 * 3 + 18 = 321 bytes, rounded up to 336.
        const uint64_t columns = columnsEnd_ - columnsFirst_;
        // A part's bytes are read in vectors from its first column on, up to
        // 18 bytes past the positions that taps read.
        stagedBytes_ = CheckedCount((columns + 1) * 3 + 18 + 15, 1) / 16 * 16;
        const size_t stagedValues = CheckedCount(stagedBytes_, kBatch, 1);
        const uint64_t partPositions = uint64_t{PlanParts()} * 3;
        const size_t transposedValues = CheckedCount((partPositions + 3 + 15) / 16 * 16, kBatch, 1);
        const size_t interleavedValues = CheckedCount(partPositions, 16, sizeof(int16_t));
        try {
            ringStride_ = CheckedCount(stride, sizeof(int16_t));
            ring_.assign(ringValues, 0);
            staged_.assign(stagedValues, 0);
#if defined(__SSE2__)
            transposed_.assign(transposedValues, 0);
            interleaved_.assign(interleavedValues, 0);
#else
            static_cast<void>(transposedValues);
            static_cast<void>(interleavedValues);
#endif
            // Large enough for the rounded length that the down pass writes, which can exceed
            // three bytes a pixel.
            out_.assign(ringStride_, 0);
            rowsUsed_.assign(ringRows_, nullptr);
            acrossPairs_.clear();
            firsts_.clear();
            counts_.clear();
            for (const Taps& taps : across_.taps) {
                firsts_.push_back(taps.first);
                counts_.push_back(taps.count);
            }
            // As every output has an even count, no pair straddles two outputs.
            for (size_t i = 0; i + 1 < across_.weights.size(); i += 2) {
                acrossPairs_.push_back(WeightPair(across_.weights[i], across_.weights[i + 1]));
            }
            indexed_ = format.bitsPerPixel == 8;
            if (indexed_) {
                colours_ = ColourTableBgr(format.colorTable);
            }
        } catch (const std::bad_alloc&) {
            ring_ = {};
            staged_ = {};
            transposed_ = {};
            interleaved_ = {};
            active_ = false;
            throw OutOfResources();
        }
    }
    // Reached only once the buffers are held, so next_ hears nothing of a picture refused above.
    next_.Begin(shown);
}

// Takes rows in rising order. pixels need not outlive the call: what the taps read is copied, as
// filtering waits for the batch.
void Resampler::Row(uint32_t y, const uint8_t* pixels) {
    if (!active_ || nextOut_ >= down_.taps.size() || y < down_.taps[nextOut_].first ||
        y >= rowsEnd_) {
        return; // outside what the rows still to come need
    }
    // A batch is known by its first row and its length alone, so a gap in the rows must close it.
    if (batchRows_ > 0 && y != batchFirst_ + batchRows_) {
        FilterBatch();
    }
    if (batchRows_ == 0) {
        batchFirst_ = y;
    }
    uint8_t* staged = &staged_[batchRows_ * stagedBytes_];
    const size_t columns = columnsEnd_ - columnsFirst_;
    if (indexed_) {
        const uint8_t* in = pixels + columnsFirst_;
        for (size_t x = 0; x < columns; ++x, staged += 3) {
            // Palette indices cannot be averaged, so they become colours before any filtering.
            std::memcpy(staged, &colours_[size_t{in[x]} * 3], 3);
        }
    } else {
        std::memcpy(staged, pixels + size_t{columnsFirst_} * 3, columns * 3);
    }
    ++batchRows_;
    // The last row needed closes a short batch, so the final output rows do not wait for End.
    if (batchRows_ == kBatch || y + 1 == rowsEnd_) {
        FilterBatch();
    }
}

void Resampler::FilterBatch() {
    if (batchRows_ == 0) {
        return;
    }
    const uint8_t* rows[kBatch];
    int16_t* slots[kBatch];
    for (uint32_t i = 0; i < kBatch; ++i) {
        // Rows past the batch's are read (and their results dropped).
        rows[i] = &staged_[std::min(i, batchRows_ - 1) * stagedBytes_];
        // A source row lives in the slot of its number modulo ringRows_. With at most 12 taps, the
        // 11 rows before batchFirst_ survive even a full batch; when rows come without gaps, the
        // next output needs none older, since one ending before this batch has already been
        // emitted.
        slots[i] = ring_.data() + ((batchFirst_ + i) % ringRows_) * ringStride_;
    }
    const size_t outputs = firsts_.size();
    if (kernel_) {
        for (const AcrossPart& part : parts_) {
            const uint8_t* partRows[kBatch];
            int16_t* partSlots[kBatch];
            for (uint32_t i = 0; i < kBatch; ++i) {
                partRows[i] = rows[i] + size_t{part.firstColumn} * 3;
                partSlots[i] = slots[i] + size_t{part.firstOutput} * 3;
            }
            const size_t positions = size_t{part.endColumn - part.firstColumn} * 3;
            // The rounded row length follows the same formula as transposedValues in Begin, and
            // the two must change together. firsts_ still count from columnsFirst_, so the part's
            // own first column is passed along.
            const AcrossBatch batch{partRows,
                                    batchRows_,
                                    partSlots,
                                    (positions + 3 + 15) / 16 * 16,
                                    positions,
                                    transposed_.data(),
                                    interleaved_.data(),
                                    part.firstColumn,
                                    firsts_.data() + part.firstOutput,
                                    counts_.data() + part.firstOutput,
                                    acrossPairs_.data() + part.firstPair,
                                    part.endOutput - part.firstOutput};
            kernel_->across(batch);
        }
    } else {
        // The scalar code needs no parts and filters just the rows really staged.
        for (uint32_t i = 0; i < batchRows_; ++i) {
            AcrossScalar(rows[i], slots[i], firsts_.data(), counts_.data(), across_.weights.data(),
                         outputs);
        }
    }
    const uint32_t last = batchFirst_ + batchRows_ - 1;
    batchRows_ = 0;
    // Emits each output whose last tap has arrived: one with taps on rows 15 to 26 waits until
    // last reaches 26. Enlarging can complete several outputs in one batch, strong shrinking none.
    while (nextOut_ < down_.taps.size() &&
           down_.taps[nextOut_].first + down_.taps[nextOut_].count - 1 <= last) {
        EmitRow();
    }
}

void Resampler::EmitRow() {
    const Taps& rows = down_.taps[nextOut_];
    const int16_t* weights = &down_.weights[rows.weights];
    for (uint32_t k = 0; k < rows.count; ++k) {
        rowsUsed_[k] = ring_.data() + ((rows.first + k) % ringRows_) * ringStride_;
    }
    // Whole groups of eight values, for the vector code: 100 pixels are filtered as 304 values,
    // the last four being surplus.
    const size_t length = static_cast<size_t>(RoundUp8(uint64_t{shownWidth_} * 3));
    if (kernel_) {
        downPairs_.clear();
        for (uint32_t k = 0; k < rows.count; k += 2) {
            // Down counts are not padded, so an odd last row is paired with a zero weight.
            downPairs_.push_back(WeightPair(weights[k], k + 1 < rows.count ? weights[k + 1] : 0));
        }
        kernel_->down(rowsUsed_.data(), downPairs_.data(), rows.count, out_.data(), length);
    } else {
        DownScalar(rowsUsed_.data(), weights, rows.count, out_.data(), length);
    }
    // The next output row overwrites out_, so next_ must be done with it when this call returns.
    next_.Row(static_cast<uint32_t>(nextOut_), out_.data());
    ++nextOut_;
}

// Filters what is left when the source stopped before rowsEnd_; after a full run the batch is
// already empty. Outputs still lacking rows are not sent.
void Resampler::End() {
    if (active_) {
        FilterBatch();
    }
    next_.End();
}

} // namespace wv
