/*
 * Asks PlacePicture for the centred placement of a picture on the display and returns just its
 * source ranges, narrowed to 32 bits.
 */
#include "centred_picture.h"

namespace wv {

PictureWindow CentredPicture::ShownPart(uint32_t width, uint32_t height) {
    const PicturePlacement placement =
        PlacePicture(PictureSizing::Centre, {width, height}, display_);
    return {static_cast<uint32_t>(placement.across.sourceFrom),
            static_cast<uint32_t>(placement.down.sourceFrom),
            static_cast<uint32_t>(placement.across.sourceTo),
            static_cast<uint32_t>(placement.down.sourceTo)};
}

} // namespace wv
