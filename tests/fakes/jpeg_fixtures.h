#pragma once
// Small JPEG files made at test time with libjpeg's compressor, and the
// pictures to put in them.
#include <cstdint>
#include <string>
#include <vector>

namespace wv {

enum class JpegColor {
    Grey,  // one component
    Color, // red, green, blue in, stored as YCbCr
    Cmyk,  // four components in, stored as they come
    Ycck,  // four components in (CMYK), stored as YCCK
};

struct JpegOptions {
    int quality = 90;
    bool progressive = false;
    bool arithmetic = false;
    // Whether a CMYK or YCCK file carries the Adobe marker (libjpeg writes it
    // by default; YCCK cannot be told apart without it).
    bool adobeMarker = true;
    // Every component at full resolution instead of libjpeg's default 2 × 2
    // subsampling of the colour components.
    bool fullChroma = false;
    // Restart markers every this many MCU rows; 0 for none.
    int restartRows = 0;
};

// Components per pixel for the pictures handed to MakeJpeg.
int JpegComponents(JpegColor color);

// Encodes width × height pixels, rows top down, JpegComponents(color) bytes
// each. Aborts the test program if the library refuses (a fault in the test).
std::vector<uint8_t> MakeJpeg(uint32_t width, uint32_t height, JpegColor color,
                              const std::vector<uint8_t>& pixels, const JpegOptions& options = {});

// A picture that is neither flat nor noise: smooth gradients in each
// component plus a little pseudo-random grain (the same for the same seed),
// so that the encoder, the upsampler and a quantiser all have work to do.
std::vector<uint8_t> TestPicture(uint32_t width, uint32_t height, int components,
                                 uint32_t seed = 1);

// A picture made like a photograph, in red, green, blue: a sky fading into
// ground, discs with hard and soft edges, patches of fine texture up to a
// third of the pixel rate, and a little grain; laid out in proportion to the
// size, so that every size shows the same scene.
std::vector<uint8_t> PhotoLikePicture(uint32_t width, uint32_t height, uint32_t seed = 1);

// One flat colour: the given component values for every pixel.
std::vector<uint8_t> FlatPicture(uint32_t width, uint32_t height,
                                 const std::vector<uint8_t>& components);

// Byte offset of the frame header's precision byte (the byte after the SOFn
// marker's length), for tests that edit a header; npos when there is none.
size_t FindFrameHeader(const std::vector<uint8_t>& jpeg);
// Rewrites the picture size in the frame header.
void SetJpegSize(std::vector<uint8_t>& jpeg, uint16_t width, uint16_t height);

// Byte offset of the first marker segment of the given type (its 0xFF byte)
// among the segments up to and including the first start of scan (0xDA);
// npos when there is none.
size_t FindJpegSegment(const std::vector<uint8_t>& jpeg, uint8_t marker);
// Byte offset just past the segment that starts at at: its marker, its
// length field and its contents. For a start of scan that is where the
// scan's entropy-coded data begins.
size_t JpegSegmentEnd(const std::vector<uint8_t>& jpeg, size_t at);

} // namespace wv
