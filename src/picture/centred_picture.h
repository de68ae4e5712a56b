#pragma once
// The sink in front of a display's area when its picture is shown as it is
// (PictureSizing::Centre).
#include "image.h"
#include "picture_placement.h"

#include <cstdint>

namespace wv {

// Hands the picture it is given on to next unchanged, and tells a decoder
// that can leave parts out (ShownPart) that only PlacePicture's source ranges
// show on the display, so that a picture larger than its display is decoded
// over its middle only. next must place the picture by the same rule, as the
// composite's DisplayArea does, and read nothing else of it.
class CentredPicture : public ImageSink {
public:
    CentredPicture(ImageSink& next, PictureExtent display) : next_(next), display_(display) {}

    PictureWindow ShownPart(uint32_t width, uint32_t height) override;
    void Begin(const ImageFormat& format) override { next_.Begin(format); }
    void Row(uint32_t y, const uint8_t* pixels) override { next_.Row(y, pixels); }
    void End() override { next_.End(); }

private:
    ImageSink& next_;
    PictureExtent display_;
};

} // namespace wv
