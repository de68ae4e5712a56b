#pragma once
// A picture's shape from its file's header alone, without decoding: the upright size (after the
// turn its orientation tag asks for) of a bitmap, a PNG or a JPEG, and whether it suits a
// display's shape.
#include "files.h"
#include "picture_placement.h"

#include <optional>

namespace wv {

// The upright size the header of file declares (BMP: the info header; PNG: IHDR, turned by the
// eXIf chunk before the pixel data; JPEG: the frame header, turned by the Exif segment); none
// when the file is no such picture or its header cannot be read within the first
// kShapeHeadBytes. Reads from the file's current position, which should be its start.
std::optional<PictureExtent> UprightSizeOf(InputFile& file);

// How far into a file its shape is looked for: a JPEG's Exif segment with its thumbnail comes
// before the frame header, and takes at most 64 KB.
constexpr size_t kShapeHeadBytes = 128 * 1024;

// True when picture has the shape of display: taller than wide on a display taller than wide,
// wider than tall on one wider than tall. A square picture or display suits any.
bool SuitsShape(PictureExtent picture, PictureExtent display);

} // namespace wv
