/*
 * Covers a system without decoders, where Open always throws, and turns raw tags and error text
 * into the program's own.
 */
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

} // namespace wv
