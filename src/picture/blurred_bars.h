#pragma once
// The area of a display that its picture leaves free (Centre of a smaller picture, Fit of
// another shape) filled with the same picture scaled to Fill, blurred strongly and darkened a
// little, instead of the desktop colour. The blur works on a reduced copy: a small Fill of the
// picture, which a decoder that reduces at little cost hands out cheaply, blurred there and
// scaled up to the display only where the bars show, so that it costs a small part of the
// drawing of the picture itself.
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

// A sink in front of a display's area (the composite's DisplayArea, which then gets a picture
// of the display's own size, 24 bits): it takes the picture as its placing sink hands it on
// (CentredPicture's picture as it is, a Resampler's scaled one), places it by PlaceAxis on each
// axis as the area would, and fills every pixel around it from backdrop, scaled up to the
// display bilinearly (pixel centres matched), rounded to the nearest level. Rows go on top
// down, those below the picture at End. An empty backdrop gives black bars.
class BlurredBars : public ImageSink {
public:
    BlurredBars(ImageSink& next, PictureExtent display, Backdrop backdrop);

    void Begin(const ImageFormat& format) override;
    void Row(uint32_t y, const uint8_t* pixels) override;
    void End() override;

private:
    // Backdrop pixels for columns [from, to) of display row y into row_.
    void FillBackdrop(uint32_t y, uint32_t from, uint32_t to);
    // Hands on backdrop rows until row y.
    void BarsUntil(uint32_t y);

    ImageSink& next_;
    PictureExtent display_;
    Backdrop backdrop_;
    // The bilinear taps of each display column and row in the backdrop.
    struct Tap {
        uint32_t first = 0, second = 0;
        float weight = 0.0f; // of second
    };
    std::vector<Tap> columns_, rows_;
    int64_t sourceX_ = 0, sourceY_ = 0, sourceEndY_ = 0;
    uint32_t destX_ = 0, destEndX_ = 0, destY_ = 0;
    std::vector<uint8_t> colours_; // 8-bit pictures: the table as blue, green, red
    bool indexed_ = false;
    std::vector<uint8_t> row_;
    uint32_t nextRow_ = 0;
};

} // namespace wv
