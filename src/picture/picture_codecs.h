#pragma once
// The picture decoders the system brings (on Windows, those of Windows Imaging Component): the
// formats that have no decoder of their own here (TIFF, GIF, ICO, JPEG XR and whatever codecs
// the machine has installed) are read through them, row by row into an ImageSink like the rest.
#include "files.h"
#include "image.h"
#include "orientation.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wv {

// One picture opened by a system decoder: its first frame.
class SystemPicture {
public:
    virtual ~SystemPicture() = default;
    // The stored width and height.
    virtual uint32_t Width() = 0;
    virtual uint32_t Height() = 0;
    // The picture's orientation tag as stored (1 to 8 as Exif's); any other value, 0 among them,
    // when it has none or its metadata cannot be read. Throws nothing.
    virtual uint32_t OrientationTag() = 0;
    // Delivers the picture to sink, 24 bits (Begin, every row top down once, End), pixels of
    // partial opacity blended over background (0x00BBGGRR), a band of rows at a time. Called
    // once. Throws Error("Picture error: <the system's text>") when decoding fails, and
    // OutOfResources for a picture whose bitmap would not fit (BitmapFits).
    virtual void Draw(uint32_t background, ImageSink& sink) = 0;
};

class PictureCodecs {
public:
    virtual ~PictureCodecs() = default;
    // The extensions of the files the system's decoders read, lower case, dot included, each
    // once; the same list every time it is asked.
    virtual std::vector<std::string> Extensions() = 0;
    // Opens the picture in file, read from its start; file must outlive the picture. Throws
    // Error("Picture error: <the system's text>") when no decoder accepts the file.
    virtual std::unique_ptr<SystemPicture> Open(InputFile& file) = 0;
};

// No decoders: where the system brings none (the POSIX builds).
class NoPictureCodecs : public PictureCodecs {
public:
    std::vector<std::string> Extensions() override { return {}; }
    std::unique_ptr<SystemPicture> Open(InputFile& file) override;
};

// The orientation of a system decoder's tag: Upright for a value outside 1 to 8.
Orientation OrientationOfTag(uint32_t tag);

// "Picture error: " and text, the message of every failure of a system decoder.
std::string PictureErrorText(const std::string& text);

} // namespace wv
