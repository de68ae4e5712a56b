#pragma once
// How large a display's own picture is shown in the multi-display composite:
// as it is, or scaled, proportions kept, to cover or to fit its display.
#include "composite.h"

#include <cstdint>

namespace wv {

// Stored as the "PictureSize" number; other numbers read as Centre.
enum class PictureSizing : int32_t {
    Centre = 0, // as it is, centred, the overflow cropped
    Fill = 1,   // the smallest size that covers the display, the overflow cropped
    Fit = 2,    // the largest size that lies inside the display
    // One picture for all displays together: Fill of the smallest rectangle holding every
    // display, each display showing the part that lies under it.
    Span = 3,
};

// Centre for any number that names no sizing.
PictureSizing PictureSizingFromNumber(int32_t number);

struct PictureExtent {
    uint32_t width = 0, height = 0;
};

// The size a picture of picture.width × picture.height takes on a display of
// display.width × display.height. Centre keeps the picture's size. Fill and
// Fit scale smaller pictures up as well as larger ones down: the side that
// decides matches the display exactly, the other is the picture's proportion
// of it, rounded to the nearest pixel and at least 1 (capped at 2^32 - 1). A
// picture or display of no pixels keeps the picture's size.
PictureExtent ScaledExtent(PictureSizing sizing, PictureExtent picture, PictureExtent display);

// Which part of the picture, once scaled to ScaledExtent, shows on the display
// and where: PlaceAxis of the scaled size on each axis.
struct PicturePlacement {
    PictureExtent scaled;
    AxisPlacement across, down;
};
PicturePlacement PlacePicture(PictureSizing sizing, PictureExtent picture, PictureExtent display);

} // namespace wv
