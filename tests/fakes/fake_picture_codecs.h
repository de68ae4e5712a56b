#pragma once
// System decoders in memory, reading a made-up format: "FAKEPIC", then the width, the height
// and the orientation tag (each 32 bits, little-endian), then the pixels as blue, green, red and
// opacity, top row first. A file that does not begin so is refused as the system refuses an
// unknown format; one cut short delivers its whole rows and then fails.
#include "picture_codecs.h"

#include <cstdint>
#include <string>
#include <vector>

namespace wv {

// The message of a file no fake decoder accepts, and of one cut short.
constexpr const char* kFakeUnknownFormat = "Picture error: No imaging component can read it.";
constexpr const char* kFakeCutShort = "Picture error: The file ends too soon.";

// A fake picture file: width x height pixels of bgra (4 bytes each, top row first), with tag.
std::vector<uint8_t> FakePictureFile(uint32_t width, uint32_t height, uint32_t tag,
                                     const std::vector<uint8_t>& bgra);

class FakePictureCodecs : public PictureCodecs {
public:
    std::vector<std::string> Extensions() override;
    std::unique_ptr<SystemPicture> Open(InputFile& file) override;

    // What Extensions reports.
    std::vector<std::string> extensions;
    // How often Extensions was asked.
    int extensionsAsked = 0;
};

} // namespace wv
