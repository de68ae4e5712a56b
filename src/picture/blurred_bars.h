#pragma once
// The area of a display that its picture leaves free (Centre of a smaller picture, Fit of
// another shape) filled with the same picture scaled to Fill, blurred strongly and darkened a
// little, instead of the desktop colour. The blur works on a reduced copy, taken from the rows of
// the picture's own decoding on their way (every few rows and columns, then a small Fill of
// those), blurred there and scaled up to the display only where the bars show, so that it costs
// a small part of the drawing of the picture itself.
#include "image.h"
#include "picture_placement.h"

#include <cstdint>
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
// or 8 bits); Take hands it over once End has come, empty before or when no picture came whole.
class BackdropSink : public ImageSink {
public:
    void Begin(const ImageFormat& format) override;
    void Row(uint32_t y, const uint8_t* pixels) override;
    void End() override { complete_ = true; }
    Backdrop Take();

private:
    ImageFormat format_;
    Backdrop backdrop_;
    bool complete_ = false;
};

// Blurs the copy in place with three box passes of radius BackdropRadius(width) on each axis
// (about a Gaussian), the edges repeating their last pixel, then darkens it by
// kBackdropDarkening.
void BlurBackdrop(Backdrop& backdrop);

// Passes every call on to next (the sink that places the picture on its display) unchanged,
// but for ShownPart, where it asks for the whole picture (next's answer is not taken: the copy
// reads every row), and hands copy every BackdropStep-th pixel of every BackdropStep-th row of
// what Begin describes, as a picture of its own (24 bits, or 8 with the table), rows top down,
// then End. Picture() is the picture's own size, as the decoder first told it (before a
// reduction of its own).
class BackdropTap : public ImageSink {
public:
    BackdropTap(ImageSink& next, ImageSink& copy, PictureExtent reduced)
        : next_(next), copy_(copy), reduced_(reduced) {}

    void LeastUsefulSize(uint32_t& width, uint32_t& height) override;
    PictureWindow ShownPart(uint32_t width, uint32_t height) override;
    void Begin(const ImageFormat& format) override;
    void Row(uint32_t y, const uint8_t* pixels) override;
    void End() override;
    PictureExtent Picture() const { return picture_; }

private:
    ImageSink& next_;
    ImageSink& copy_;
    PictureExtent reduced_;
    PictureExtent picture_;
    bool pictureKnown_ = false;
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

// The parts of a display of display's size that a picture placed as placement leaves free:
// the rows above and below it, and beside it the columns left and right; empty parts left out.
std::vector<PictureWindow> FreeParts(PictureExtent display, const PicturePlacement& placement);

} // namespace wv
