#pragma once
// The JPEG decoder: libjpeg feeding an ImageSink row by row.
#include "files.h"
#include "image.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace wv {

// Decodes a whole JPEG held in memory with block smoothing, at full size or,
// when the sink's LeastUsefulSize allows, reduced by 2, 4 or 8 (sizes rounded
// up) in the library's own decoding:
// 24-bit blue-green-red when the screen had more than 8 bits per pixel at
// start-up, else 8 bits with the two-pass quantiser (236 colours, Floyd-
// Steinberg); greyscale pictures always 8 bits (one-pass, 236 greys). Four-
// component pictures (CMYK, YCCK, Adobe-inverted) are converted to 24-bit
// colour whatever the screen, as the library cannot quantise them.
// Rows go to the sink top down as they are decoded; a single-scan JPEG is
// decoded in a few rows of memory, a multi-scan (progressive) one or an 8-bit
// colour result needs the library's whole-picture buffers, whose size is
// capped so that a huge picture fails as a JPEG error.
// Throws Error("JPEG error #<code>") for the library's fatal errors (an empty
// input and exhausted memory included), Error("Out of system resources") for
// a picture whose bitmap would not fit (BitmapFits), checked before any large
// allocation, and whatever the sink throws.
void DecodeJpeg(const uint8_t* data, size_t size, bool screenAbove8Bits, ImageSink& sink);

// The same for the JPEG of file.Size() bytes whose first bytes are head, the
// file standing right after them: the rest is read a piece of 64 KiB at a
// time as the library asks for it, so the file is never held whole. Throws
// Error("Stream read error") when the file ends before its size.
void DecodeJpeg(const std::vector<uint8_t>& head, InputFile& file, bool screenAbove8Bits,
                ImageSink& sink);

} // namespace wv
