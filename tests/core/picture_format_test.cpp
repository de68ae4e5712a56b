// Which format a path's name gives it: its own extension, the last one, whatever the scan's
// search pattern let in.
#include "fake_picture_codecs.h"
#include "fake_text_rules.h"
#include "file_name.h"
#include "settings.h"

#include <gtest/gtest.h>

namespace wv {
namespace {

TEST(PictureFormatTable, APathNamesTheFormatOfItsOwnExtension) {
    FakePictureCodecs codecs;
    codecs.extensions = {".tif", ".gif"};
    const PictureFormatTable withCodecs(&codecs);
    const PictureFormatTable own;
    FakeTextRules text;
    const struct {
        const char* path;
        bool Settings::*row; // nullptr: no format's
        bool Settings::*withoutCodecs;
    } cases[] = {
        {"C:\\Pics\\a.jpg", &Settings::ImageTypeJPEG, &Settings::ImageTypeJPEG},
        {"C:\\Pics\\a.JPEG", &Settings::ImageTypeJPEG, &Settings::ImageTypeJPEG},
        {"C:\\Pics\\a.Png", &Settings::ImageTypePNG, &Settings::ImageTypePNG},
        {"C:\\Pics\\a.bmp", &Settings::ImageTypeBMP, &Settings::ImageTypeBMP},
        {"C:\\Pics\\a.tif", &Settings::ImageTypeOther, nullptr},
        // Names the scan's "*.jp*g" lets in.
        {"C:\\Pics\\x.jp.reg", nullptr, nullptr},
        {"C:\\Pics\\x.jpeg.svg", nullptr, nullptr},
        {"C:\\Pics\\x.jpg.lnk", nullptr, nullptr},
        {"C:\\Pics\\x.jpgx", nullptr, nullptr},
        // The dot of a folder's name is no extension of the file in it.
        {"C:\\Pics.jpg\\readme", nullptr, nullptr},
        {"C:\\Pics\\jpg", nullptr, nullptr},
        {"C:\\Pics\\a.", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const PictureFormat* format = FormatNamedBy(withCodecs, c.path, text);
        EXPECT_EQ(format ? FormatSetting(format->id) : nullptr, c.row);
        format = FormatNamedBy(own, c.path, text);
        EXPECT_EQ(format ? FormatSetting(format->id) : nullptr, c.withoutCodecs);
    }
}

} // namespace
} // namespace wv
