// Windows Imaging Component as the system's decoders: which extensions the machine's decoders
// read, and pictures read through the stream over the open file, a band at a time. The TIFFs
// are written here, uncompressed; the formats as ImageMagick writes them are the end-to-end
// test other_formats.
#include "desktop_values.h"
#include "error.h"
#include "scratch_folder.h"
#include "wic_decoder.h"
#include "win32_files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace wv {
namespace {

// An uncompressed RGB TIFF, one strip, little-endian; with an orientation tag when orientation
// is not 0. The strip is at offset 8 unless stripAt says otherwise.
std::vector<uint8_t> MakeTiff(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb,
                              uint16_t orientation = 0, uint32_t stripAt = 8) {
    std::vector<uint8_t> out = {'I', 'I', 42, 0, 0, 0, 0, 0};
    const auto put16 = [&](uint32_t value) {
        out.push_back(static_cast<uint8_t>(value));
        out.push_back(static_cast<uint8_t>(value >> 8));
    };
    const auto put32 = [&](uint32_t value) {
        put16(value & 0xFFFF);
        put16(value >> 16);
    };
    out.resize(8 + rgb.size());
    std::copy(rgb.begin(), rgb.end(), out.begin() + 8);
    if (out.size() % 2 != 0)
        out.push_back(0);
    const uint32_t bitsAt = static_cast<uint32_t>(out.size());
    put16(8);
    put16(8);
    put16(8);
    const uint32_t ifdAt = static_cast<uint32_t>(out.size());
    for (int i = 0; i < 4; ++i)
        out[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(ifdAt >> (8 * i));
    struct Entry {
        uint16_t tag, type;
        uint32_t count, value;
    };
    std::vector<Entry> entries = {
        {256, 4, 1, width}, {257, 4, 1, height}, {258, 3, 3, bitsAt},
        {259, 3, 1, 1},     {262, 3, 1, 2},      {273, 4, 1, stripAt},
        {277, 3, 1, 3},     {278, 4, 1, height}, {279, 4, 1, static_cast<uint32_t>(rgb.size())},
        {284, 3, 1, 1},
    };
    if (orientation != 0)
        entries.insert(entries.begin() + 6, Entry{274, 3, 1, orientation});
    put16(static_cast<uint32_t>(entries.size()));
    for (const Entry& e : entries) {
        put16(e.tag);
        put16(e.type);
        put32(e.count);
        put32(e.value);
    }
    put32(0);
    return out;
}

// Every row the decoder delivers, after the format.
struct RecordingSink : ImageSink {
    void Begin(const ImageFormat& f) override { format = f; }
    void Row(uint32_t y, const uint8_t* pixels) override {
        rowNumbers.push_back(y);
        bgr.insert(bgr.end(), pixels, pixels + format.width * 3);
    }
    void End() override { ended = true; }

    ImageFormat format;
    std::vector<uint32_t> rowNumbers;
    std::vector<uint8_t> bgr;
    bool ended = false;
};

// What the picture error of a call says; "" when there is none.
template <typename Call> std::string ErrorOf(Call call) {
    try {
        call();
    } catch (const Error& error) {
        return error.what();
    }
    return "";
}

TEST(WicPictureCodecs, ListsTheDecodersExtensionsLowerCaseEachOnce) {
    const std::vector<std::string> extensions = WicPictureCodecs().Extensions();
    std::string listed;
    for (const std::string& extension : extensions)
        listed += extension + " ";
    for (const char* expected : {".tif", ".tiff", ".gif", ".ico", ".jpg", ".png", ".bmp"})
        EXPECT_NE(std::find(extensions.begin(), extensions.end(), expected), extensions.end())
            << expected << " among " << listed;
    for (const std::string& extension : extensions) {
        EXPECT_EQ(extension[0], '.') << extension;
        EXPECT_TRUE(std::none_of(extension.begin(), extension.end(), ::isupper)) << extension;
        EXPECT_EQ(std::count(extensions.begin(), extensions.end(), extension), 1) << extension;
    }
}

TEST(WicPictureCodecs, ReadsEachDecodersListOfExtensions) {
    const struct {
        const wchar_t* list;
        std::vector<std::string> expected;
    } cases[] = {
        {L".tiff,.TIF", {".tiff", ".tif"}},
        {L".jpg;.jpeg;.jfif", {".jpg", ".jpeg", ".jfif"}},
        {L".jpg, .JPEG,.jpg", {".jpg", ".jpeg"}},
        {L"", {}},
        {L".,tif,.h\x00E9i", {}}, // a bare dot, no dot, a name outside ASCII
    };
    for (const auto& c : cases) {
        std::vector<std::string> list;
        AddExtensions(c.list, list);
        EXPECT_EQ(list, c.expected);
    }
}

TEST(WicPictureCodecs, ErrorsCarryTheSystemsTextOrTheResultInHex) {
    EXPECT_EQ(WicErrorText(static_cast<HRESULT>(0x8898FFFF)), "Picture error: 0x8898FFFF");
    const std::string text = WicErrorText(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(text.rfind("Picture error: ", 0), 0u) << text;
    EXPECT_GT(text.size(), std::string("Picture error: ").size()) << text;
    EXPECT_EQ(text.find("0x"), std::string::npos) << text;
    EXPECT_NE(text.back(), '\n');
    EXPECT_NE(text.back(), '\r');
}

TEST(WicPictureCodecs, BandsAreAFewDozenRowsAndNeverNone) {
    EXPECT_EQ(BandRows(100), 64u);
    EXPECT_EQ(BandRows(2000), 32u);
    EXPECT_EQ(BandRows(1u << 20), 1u);
    EXPECT_EQ(BandRows(0xFFFFFFFFu), 1u);
}

class WicPictures : public ::testing::Test {
protected:
    // The picture in bytes, opened from a file through the Windows file system.
    std::unique_ptr<SystemPicture> Open(const std::vector<uint8_t>& bytes) {
        WriteFile(path_, bytes);
        file_ = files_.OpenRead(path_);
        return codecs_.Open(*file_);
    }

    ScratchFolder scratch_;
    const std::string path_ = scratch_.Path() + "\\picture.tif";
    Win32FileSystem files_;
    WicPictureCodecs codecs_;
    std::unique_ptr<InputFile> file_;
};

TEST_F(WicPictures, ATiffComesOutRowByRowInBandsWithItsOrientation) {
    // 3 x 100: more rows than one band.
    const uint32_t width = 3, height = 100;
    std::vector<uint8_t> rgb(width * height * 3);
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = static_cast<uint8_t>(i * 7 + i / 9);
    for (const uint16_t orientation : {0, 1, 6, 8}) {
        SCOPED_TRACE(orientation);
        std::unique_ptr<SystemPicture> picture = Open(MakeTiff(width, height, rgb, orientation));
        EXPECT_EQ(picture->Width(), width);
        EXPECT_EQ(picture->Height(), height);
        EXPECT_EQ(picture->OrientationTag(), orientation);
        RecordingSink sink;
        picture->Draw(0, sink);
        EXPECT_TRUE(sink.ended);
        EXPECT_EQ(sink.format.bitsPerPixel, 24);
        ASSERT_EQ(sink.rowNumbers.size(), height);
        for (uint32_t y = 0; y < height; ++y)
            EXPECT_EQ(sink.rowNumbers[y], y);
        std::vector<uint8_t> bgr = rgb;
        for (size_t i = 0; i < bgr.size(); i += 3)
            std::swap(bgr[i], bgr[i + 2]);
        EXPECT_EQ(sink.bgr, bgr);
        picture.reset();
        file_.reset();
    }
}

TEST_F(WicPictures, WhatNoDecoderReadsFailsAsAPictureError) {
    std::vector<uint8_t> rgb(4 * 40 * 3, 0x55);
    const std::vector<uint8_t> tiff = MakeTiff(4, 40, rgb);
    const std::vector<uint8_t> cases[] = {
        {},
        {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'},
        std::vector<uint8_t>(tiff.begin(), tiff.begin() + 40), // cut in the pixels
        std::vector<uint8_t>(tiff.begin(), tiff.begin() + 8),  // cut after the header
    };
    for (const std::vector<uint8_t>& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        const std::string message = ErrorOf([&] {
            std::unique_ptr<SystemPicture> picture = Open(bytes);
            RecordingSink sink;
            picture->Draw(0, sink);
        });
        EXPECT_EQ(message.rfind("Picture error: ", 0), 0u) << message;
        file_.reset();
    }
}

} // namespace
} // namespace wv
