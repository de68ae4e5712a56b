#include "fake_picture_codecs.h"

#include "error.h"
#include "file_util.h"

#include <cstring>

namespace wv {
namespace {

constexpr char kMagic[] = "FAKEPIC";
constexpr size_t kHeaderBytes = 7 + 3 * 4;

uint32_t Le32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

class FakePicture : public SystemPicture {
public:
    explicit FakePicture(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    uint32_t Width() override { return Le32(&bytes_[7]); }
    uint32_t Height() override { return Le32(&bytes_[11]); }
    uint32_t OrientationTag() override { return Le32(&bytes_[15]); }
    void Draw(uint32_t background, ImageSink& sink) override {
        ImageFormat format;
        format.width = Width();
        format.height = Height();
        sink.Begin(format);
        std::vector<uint8_t> row(size_t{format.width} * 3);
        const size_t rowBytes = size_t{format.width} * 4;
        for (uint32_t y = 0; y < format.height; ++y) {
            const size_t at = kHeaderBytes + y * rowBytes;
            if (bytes_.size() < at + rowBytes)
                throw Error(kFakeCutShort);
            BlendRowOver(&bytes_[at], row.data(), format.width, ChannelOrder::Bgra, background);
            sink.Row(y, row.data());
        }
        sink.End();
    }

private:
    std::vector<uint8_t> bytes_;
};

} // namespace

std::vector<uint8_t> FakePictureFile(uint32_t width, uint32_t height, uint32_t tag,
                                     const std::vector<uint8_t>& bgra) {
    std::vector<uint8_t> bytes(kMagic, kMagic + 7);
    for (const uint32_t value : {width, height, tag}) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(value >> shift));
    }
    bytes.insert(bytes.end(), bgra.begin(), bgra.end());
    return bytes;
}

std::vector<std::string> FakePictureCodecs::Extensions() {
    ++extensionsAsked;
    return extensions;
}

std::unique_ptr<SystemPicture> FakePictureCodecs::Open(InputFile& file) {
    std::vector<uint8_t> bytes = ReadWholeFile(file);
    if (bytes.size() < kHeaderBytes || std::memcmp(bytes.data(), kMagic, 7) != 0)
        throw Error(kFakeUnknownFormat);
    return std::make_unique<FakePicture>(std::move(bytes));
}

} // namespace wv
