#include "picture_codecs.h"

#include "error.h"

namespace wv {

std::unique_ptr<SystemPicture> NoPictureCodecs::Open(InputFile&) {
    throw Error(PictureErrorText("no decoder"));
}

Orientation OrientationOfTag(uint32_t tag) {
    return tag >= 1 && tag <= 8 ? static_cast<Orientation>(tag) : Orientation::Upright;
}

std::string PictureErrorText(const std::string& text) { return "Picture error: " + text; }

void BgraOverBackground(const uint8_t* bgra, uint8_t* bgr, uint32_t width, uint32_t background) {
    const unsigned red = background & 0xFF, green = background >> 8 & 0xFF,
                   blue = background >> 16 & 0xFF;
    for (uint32_t x = 0; x < width; ++x, bgra += 4, bgr += 3) {
        const unsigned a = bgra[3];
        bgr[0] = BlendOver(bgra[0], blue, a);
        bgr[1] = BlendOver(bgra[1], green, a);
        bgr[2] = BlendOver(bgra[2], red, a);
    }
}

} // namespace wv
