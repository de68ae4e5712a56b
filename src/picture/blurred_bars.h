#pragma once
// The area of a display that its picture leaves free (Centre of a smaller picture, Fit of
// another shape) filled with the same picture scaled to Fill, blurred strongly and darkened a
// little, instead of the desktop colour. The blur works on a reduced copy, taken from the rows of
// the picture's own decoding on their way (every few rows and columns, then a small Fill of
// those), blurred there and scaled up to the display only where the bars show, so that it costs
// a small part of the drawing of the picture itself.
#include "image.h"
#include "picture_placement.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace wv {

// The reduced copy is the display's size divided by this on each axis (rounded up).
constexpr uint32_t kBackdropReduction = 16;
// What is left of each channel once blurred: the bars stay behind the picture.
constexpr float kBackdropDarkening = 0.8f;

// The reduced copy: width × height pixels of blue, green, red, as floating values 0 to 255.
struct Backdrop {
    uint32_t width = 0, height = 0;
    std::vector<float> bgr;
    bool Empty() const { return width == 0 || height == 0; }
};

// The size of the reduced copy for a display: each side divided by kBackdropReduction,
// rounded up, at least 1 (0 for a display of no pixels).
PictureExtent BackdropExtent(PictureExtent display);
// The radius of each of the blur's box passes on a reduced copy of that width: about 1/40 of
// its width (so of the display's), at least 1.
uint32_t BackdropRadius(uint32_t reducedWidth);

// Takes the reduced copy as a Resampler with PictureSizing::Fill of BackdropExtent gives it (24
// or 8 bits), rows top down, and blurs it as the rows come: three box passes of radius
// BackdropRadius(width) on each axis (about a Gaussian), the edges repeating their last pixel,
// then the darkening by kBackdropDarkening. A row is blurred across as it comes and down as soon
// as the rows below it that the passes reach have come, so that the backdrop's rows are done top
// down while the picture is still being decoded. Memory: the backdrop and 3 × (2 × radius + 2)
// rows of it.
class BackdropBlur : public ImageSink {
public:
    void Begin(const ImageFormat& format) override;
    void Row(uint32_t y, const uint8_t* pixels) override;
    void End() override;
    // The backdrop's rows [0, RowsDone()) are blurred and darkened, final; the rest are not yet.
    uint32_t RowsDone() const { return done_[kStages - 1]; }
    // Every row has come and is done.
    bool Complete() const { return began_ && RowsDone() == backdrop_.height; }
    // The backdrop, of the size Begin described; only its done rows are meaningful.
    const Backdrop& Result() const { return backdrop_; }

private:
    // Stage 0 holds the rows blurred across; stages 1 to 3 the passes down, the last one (into
    // the backdrop itself) darkened.
    static constexpr int kStages = 4;
    // Works out the next row of stage s from the rows of stage s - 1.
    void DoRow(int s);
    // Does every row of stages 1 to 3 that the rows come so far allow, highest stage first, so
    // that no stage's ring drops a row that the next one still reads.
    void Advance();
    const float* StageRow(int s, uint32_t y) const;

    ImageFormat format_;
    Backdrop backdrop_;
    bool began_ = false;
    uint32_t radius_ = 1, ringRows_ = 0;
    uint32_t done_[kStages] = {0, 0, 0, 0};
    // Stages 0 to 2, each a ring of ringRows_ rows (row y at y % ringRows_).
    std::vector<float> rings_[kStages - 1];
    std::vector<float> sum_;
};

// Works out rows of a display's backdrop: backdrop scaled up to display bilinearly (pixel
// centres matched), rounded to the nearest level, as blue, green, red. Row y reads only the
// backdrop's first RowsRead(y) rows, so it can be worked out once those are done.
class BackdropScaler {
public:
    BackdropScaler(const Backdrop& backdrop, PictureExtent display);
    // The number of backdrop rows, from the top, that display row y reads.
    uint32_t RowsRead(uint32_t y) const;
    // Columns [left, right) of display row y into out, 3 bytes a pixel.
    void Row(uint32_t y, uint32_t left, uint32_t right, uint8_t* out);

private:
    struct Tap {
        uint32_t first, second;
        float weight;
    };
    static Tap TapOf(uint32_t i, uint32_t displayLength, uint32_t length);

    const Backdrop& backdrop_;
    PictureExtent display_;
    std::vector<Tap> columns_;
    std::vector<float> line_;
};

// Passes every call on to next (the sink that places the picture on its display) unchanged,
// but for ShownPart, where it asks for the whole picture (next's answer is not taken: the copy
// reads every row), and hands copy every BackdropStep-th pixel of every BackdropStep-th row of
// what Begin describes, as a picture of its own (24 bits, or 8 with the table), rows top down,
// then End.
class BackdropTap : public ImageSink {
public:
    BackdropTap(ImageSink& next, ImageSink& copy, PictureExtent reduced)
        : next_(next), copy_(copy), reduced_(reduced) {}

    void LeastUsefulSize(uint32_t& width, uint32_t& height) override;
    PictureWindow ShownPart(uint32_t width, uint32_t height) override;
    void Begin(const ImageFormat& format) override;
    void Row(uint32_t y, const uint8_t* pixels) override;
    void End() override;

private:
    ImageSink& next_;
    ImageSink& copy_;
    PictureExtent reduced_;
    uint32_t step_ = 1, bytes_ = 3;
    ImageFormat sampled_;
    std::vector<uint8_t> row_;
};

// The step of BackdropTap's samples for a picture of the given size and a reduced copy of
// reduced: the largest that keeps at least twice the Fill of reduced on each axis, at least 1.
uint32_t BackdropStep(PictureExtent picture, PictureExtent reduced);

// Draws part of a display's backdrop (columns [left, right) of rows [top, bottom), in display
// pixels) into sink as a 24-bit picture of the part's size, rows top down, then End: backdrop
// scaled up to display bilinearly (pixel centres matched), rounded to the nearest level. An
// empty backdrop or part draws nothing.
void DrawBackdrop(const Backdrop& backdrop, PictureExtent display, PictureWindow part,
                  ImageSink& sink);

// A display's picture and its blurred bars put together row by row, so that each row of the
// display reaches area once, whole: Picture() takes the picture's rows as the display's area
// takes them (24 bits, or 8 with a colour table, placed by PlaceAxis on each axis), Copy() the
// reduced copy as BackdropBlur does. area is begun as a 24-bit picture of the display's size,
// and gets row y once the picture's row there (if any) has come and the backdrop's rows under
// it are blurred, rows top down. Picture rows waiting for their backdrop are held, up to
// holdBytes: beyond that the first of them goes on at once, its bars for now in fallback (blue,
// green, red), and once the backdrop is whole its bars are drawn with DrawBackdrop into the
// sinks that patch(part) gives for those parts of the display. A picture begun again (after a
// decoder gave up) starts everything over. Finish, called once the picture's drawing returned,
// hands on whatever is still held, and when the copy never came whole, with bars of fallback;
// then area's End. Used from one thread at a time.
class BarredPicture {
public:
    using PatchSinks = std::function<std::unique_ptr<ImageSink>(const PictureWindow& part)>;
    BarredPicture(ImageSink& area, PictureExtent display, const uint8_t fallback[3],
                  PatchSinks patch, size_t holdBytes = kDefaultHoldBytes);
    BarredPicture(const BarredPicture&) = delete;
    BarredPicture& operator=(const BarredPicture&) = delete;

    ImageSink& Picture() { return picture_; }
    ImageSink& Copy() { return copy_; }
    void Finish();

    // Enough for the rows of a 3840 × 2160 display's picture to wait for nearly all of their
    // backdrop, and little enough that four displays of 7680 × 4320 drawn at once stay under
    // 48 MB.
    static constexpr size_t kDefaultHoldBytes = size_t{4} << 20;

private:
    struct PictureSide : ImageSink {
        explicit PictureSide(BarredPicture& owner) : owner_(owner) {}
        void Begin(const ImageFormat& format) override { owner_.BeginPicture(format); }
        void Row(uint32_t y, const uint8_t* pixels) override { owner_.PictureRow(y, pixels); }
        BarredPicture& owner_;
    };
    struct CopySide : ImageSink {
        explicit CopySide(BarredPicture& owner) : owner_(owner) {}
        void Begin(const ImageFormat& format) override { owner_.BeginCopy(format); }
        void Row(uint32_t y, const uint8_t* pixels) override {
            owner_.blur_.Row(y, pixels);
            owner_.Drain();
        }
        void End() override {
            owner_.blur_.End();
            owner_.Drain();
        }
        BarredPicture& owner_;
    };

    void BeginPicture(const ImageFormat& format);
    void BeginCopy(const ImageFormat& format);
    void PictureRow(uint32_t y, const uint8_t* pixels);
    // Hands on every row that can go, then, while more than holdBytes are held, the first held
    // row with its bars in fallback.
    void Drain();
    // Display row y to area: its picture part, if any, the first held row; its bars from the
    // backdrop, or in fallback when early (and then drawn later).
    void Emit(uint32_t y, bool early);

    ImageSink& area_;
    PictureExtent display_;
    uint8_t fallback_[3];
    PatchSinks patch_;
    size_t holdBytes_;
    PictureSide picture_{*this};
    CopySide copy_{*this};
    BackdropBlur blur_;
    std::optional<BackdropScaler> scaler_;
    bool began_ = false, finished_ = false;
    // The picture's part of the display: columns [left_, right_) of rows [top_, bottom_), from
    // the picture's column sourceX_ and row sourceY_ on.
    uint32_t left_ = 0, right_ = 0, top_ = 0, bottom_ = 0, sourceX_ = 0, sourceY_ = 0;
    uint32_t inputBytes_ = 3;
    std::vector<uint8_t> colours_;
    // Picture rows of the display [firstHeld_, endHeld_), waiting: a ring of slots_ rows of
    // (right_ - left_) pixels, display row y at slot (y - top_) % slots_.
    std::vector<uint8_t> ring_;
    uint32_t slots_ = 0, firstHeld_ = 0, endHeld_ = 0;
    // The next display row to hand on.
    uint32_t next_ = 0;
    // Display rows handed on early: their bars are drawn once the backdrop is whole.
    std::vector<uint32_t> early_;
    std::vector<uint8_t> row_;
};

} // namespace wv
