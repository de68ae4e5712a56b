#pragma once
// The Exif orientation of a photo: how the picture as stored is to be turned
// or mirrored to stand upright. Cameras and phones store what the sensor read
// and record the turn in the tag (a portrait photo is stored landscape, with
// orientation 6 or 8).
#include <cstddef>
#include <cstdint>
#include <optional>

namespace wv {

// Exif's orientation values: where the stored picture's first row and first
// column belong in the upright picture.
enum class Orientation : uint8_t {
    Upright = 1,     // as stored
    Mirrored = 2,    // mirrored left to right
    UpsideDown = 3,  // turned by 180 degrees
    Flipped = 4,     // mirrored top to bottom
    Transposed = 5,  // first row becomes the left column, first column the top row
    TurnedRight = 6, // turned 90 degrees clockwise
    Transversed = 7, // first row becomes the right column, first column the bottom row
    TurnedLeft = 8,  // turned 90 degrees anticlockwise
};

// True when the upright picture's width is the stored height and its height
// the stored width (orientations 5 to 8).
bool SwapsAxes(Orientation orientation);

// The orientation tag (0x0112) of the first image directory of an Exif TIFF
// block (it begins with "II*\0" or "MM\0*"), in either byte order. Upright
// when the tag is missing, its value is not 1 to 8, or the block is damaged
// or cut anywhere on the way to it: the picture itself is fine then.
Orientation ExifOrientation(const uint8_t* tiff, size_t size);

// The orientation in a JPEG's first Exif APP1 segment ("Exif\0\0" and the
// TIFF block) among the segments before the first scan, wherever it stands
// among them (a JFIF APP0 segment usually comes first). Upright as for
// ExifOrientation, and also when there is no such segment or the segments
// are damaged before it.
Orientation JpegOrientation(const uint8_t* data, size_t size);

// JpegOrientation for the first size bytes of a JPEG file: nullopt when they
// end before the segments tell (the answer may lie further on); otherwise
// what JpegOrientation gives for the whole file.
std::optional<Orientation> JpegOrientationOfStart(const uint8_t* data, size_t size);

} // namespace wv
