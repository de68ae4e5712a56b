#include "picture_placement.h"

#include <algorithm>

namespace wv {

namespace {

// side × numerator / denominator rounded to the nearest, at least 1, capped.
uint32_t Proportion(uint32_t side, uint32_t numerator, uint32_t denominator) {
    const uint64_t product = uint64_t{side} * numerator;
    const uint64_t rounded = product / denominator + (product % denominator * 2 >= denominator);
    return static_cast<uint32_t>(std::clamp<uint64_t>(rounded, 1, UINT32_MAX));
}

} // namespace

PictureSizing PictureSizingFromNumber(int32_t number) {
    switch (number) {
    case static_cast<int32_t>(PictureSizing::Fill):
        return PictureSizing::Fill;
    case static_cast<int32_t>(PictureSizing::Fit):
        return PictureSizing::Fit;
    case static_cast<int32_t>(PictureSizing::Span):
        return PictureSizing::Span;
    default:
        return PictureSizing::Centre;
    }
}

PictureExtent ScaledExtent(PictureSizing sizing, PictureExtent picture, PictureExtent display) {
    if (sizing == PictureSizing::Centre || picture.width == 0 || picture.height == 0 ||
        display.width == 0 || display.height == 0) {
        return picture;
    }
    // The display is relatively wider than the picture when dw / dh > pw / ph.
    const bool displayWider =
        uint64_t{display.width} * picture.height > uint64_t{display.height} * picture.width;
    // Fill (and Span, a Fill of all displays together) matches the width on a relatively wider
    // display, Fit the height.
    const bool covers = sizing == PictureSizing::Fill || sizing == PictureSizing::Span;
    if (displayWider == covers) {
        return {display.width, Proportion(picture.height, display.width, picture.width)};
    }
    return {Proportion(picture.width, display.height, picture.height), display.height};
}

PicturePlacement PlacePicture(PictureSizing sizing, PictureExtent picture, PictureExtent display) {
    PicturePlacement placement;
    placement.scaled = ScaledExtent(sizing, picture, display);
    placement.across = PlaceAxis(placement.scaled.width, display.width);
    placement.down = PlaceAxis(placement.scaled.height, display.height);
    return placement;
}

} // namespace wv
