// Pictures that cannot be shown, and a disk that fills up, through a whole
// change with the Windows implementations after a first good one: the user
// is told why, the wallpaper stays, and the bitmap it shows stays byte for
// byte, with no temporary file left beside it.
#include "desktop_values.h"
#include "engine_fixture.h"
#include "error.h"
#include "fake_displays.h"
#include "jpeg_fixtures.h"
#include "scratch_folder.h"
#include "settings.h"
#include "wallpaper_engine.h"
#include "wic_decoder.h"
#include "win32_desktop.h"
#include "win32_file_search.h"
#include "win32_files.h"
#include "win32_registry.h"
#include "win32_text_rules.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <jpeglib.h>
// jerror.h after jpeglib.h: the message codes.
#include <jerror.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace wv {
namespace {

std::string JpegError(int code) { return Format("JPEG error #%d", code); }

std::optional<std::vector<uint8_t>> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::vector<uint8_t>{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
}

// Sets the wallpaper through the system and records every path it is given.
class RecordingDesktop : public Desktop {
public:
    void SetWallpaper(const std::string& path) override {
        wallpapers.push_back(path);
        system_.SetWallpaper(path);
    }
    std::vector<std::string> wallpapers;

private:
    Win32Desktop system_;
};

// The system's files on a disk with room for only limit bytes of a new file:
// the write that passes it stores what fits and fails, as WriteFile does when
// the disk is full.
class FullDiskFiles : public FileSystem {
public:
    std::unique_ptr<InputFile> OpenRead(const std::string& path) override {
        return system_.OpenRead(path);
    }
    std::unique_ptr<OutputFile> CreateReplacing(const std::string& path) override {
        return std::make_unique<LimitedFile>(system_.CreateReplacing(path), limit);
    }
    void RemoveLeftovers(const std::string& path) override { system_.RemoveLeftovers(path); }
    bool Remove(const std::string& path) override { return system_.Remove(path); }

    std::optional<uint64_t> limit;

private:
    class LimitedFile : public OutputFile {
    public:
        LimitedFile(std::unique_ptr<OutputFile> file, std::optional<uint64_t> limit)
            : file_(std::move(file)), limit_(limit) {}
        void WriteAt(uint64_t offset, const void* data, size_t size) override {
            if (!limit_ || offset + size <= *limit_) {
                file_->WriteAt(offset, data, size);
                return;
            }
            if (offset < *limit_)
                file_->WriteAt(offset, data, static_cast<size_t>(*limit_ - offset));
            throw Error("Stream write error");
        }
        void ReadAt(uint64_t offset, void* data, size_t size) override {
            file_->ReadAt(offset, data, size);
        }
        void Commit() override { file_->Commit(); }

    private:
        std::unique_ptr<OutputFile> file_;
        std::optional<uint64_t> limit_;
    };

    Win32FileSystem system_;
};

// One scratch folder with a first good change behind it: First\first.jpg
// decoded into Temp\wallpaper.bmp, which is the wallpaper. Pictures is the
// picture folder from then on, empty until the test fills it.
struct ScenePlatform {
    DesktopValues keep;
    ScratchFolder scratch;
    const std::string first = scratch.Path() + "\\First";
    const std::string pictures = scratch.Path() + "\\Pictures";
    const std::string temp = scratch.Path() + "\\Temp";
    Win32Registry registry;
    Win32FileSearch search;
    Win32TextRules text;
    FullDiskFiles files;
    RecordingDesktop desktop;
    FakeDisplays displays;
    WicPictureCodecs codecs;
};

struct Scene : ScenePlatform, EngineRig {
    std::vector<uint8_t> previous;

    Scene() : EngineRig({registry, search, text, files, desktop, displays, codecs}) {
        for (const std::string& folder : {first, pictures, temp})
            CreateDirectoryA(folder.c_str(), nullptr);
        settings.TempBitmapPath = temp + "\\wallpaper.bmp";
        settings.OrderRandom = false;
        settings.BackgroundPath = first;
        WriteFile(first + "\\first.jpg", MakeJpeg(5, 4, JpegColor::Color, TestPicture(5, 4, 3)));
        random.Seed(1);
        const std::string message = ChangeMessage();
        if (!message.empty())
            ADD_FAILURE() << "the first change failed: " << message;
        previous = ReadFile(settings.TempBitmapPath).value_or(std::vector<uint8_t>{});
        if (previous.size() != 54u + 4u * 16u)
            ADD_FAILURE() << "the first bitmap has " << previous.size() << " bytes";
        settings.BackgroundPath = pictures;
    }

    // The first change's bitmap is still there, byte for byte, alone in its
    // folder, and still the wallpaper: the system was not asked again.
    void ExpectNothingChanged() {
        EXPECT_EQ(ReadFile(settings.TempBitmapPath), previous);
        EXPECT_EQ(ListFolder(temp), std::vector<std::string>{"wallpaper.bmp"});
        EXPECT_EQ(desktop.wallpapers, std::vector<std::string>{settings.TempBitmapPath});
        EXPECT_EQ(ReadString(kDesktopKey, "Wallpaper"), settings.TempBitmapPath);
    }
};

std::vector<uint8_t> ColorJpeg(uint32_t width, uint32_t height) {
    return MakeJpeg(width, height, JpegColor::Color, TestPicture(width, height, 3));
}

TEST(BadPictures, FailuresKeepTheWallpaperAndItsBitmap) {
    const std::vector<uint8_t> jpeg = ColorJpeg(40, 30);
    std::vector<uint8_t> huge = ColorJpeg(16, 16);
    SetJpegSize(huge, 65500, 65500);
    std::vector<uint8_t> cut = jpeg;
    cut.resize(FindJpegSegment(jpeg, 0xDA));
    const struct {
        const char* name;
        std::vector<uint8_t> bytes; // empty with folder
        bool folder;
        std::string message; // after the full path for "Cannot open file "
    } cases[] = {
        {"empty.jpg", {}, false, JpegError(JERR_INPUT_EMPTY)},
        {"cut.jpg", cut, false, JpegError(JERR_SOF_NO_SOS)},
        // 12.9 GB as 24 bits: more than any bitmap may be.
        {"huge.jpg", huge, false, "Out of system resources"},
        {"Shots.jpg", {}, true, "Cannot open file "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        const std::string path = scene.pictures + "\\" + c.name;
        if (c.folder)
            ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr));
        else
            WriteFile(path, c.bytes);

        const std::string expected =
            c.message == "Cannot open file " ? c.message + path : c.message;
        EXPECT_EQ(scene.ChangeMessage(), expected);

        EXPECT_EQ(scene.engine.CurrentImage(), c.name);
        EXPECT_EQ(scene.engine.Picker().LastIndex, 0);
        scene.ExpectNothingChanged();
    }
}

TEST(BadPictures, FileHeldOpenWithoutSharing) {
    Scene scene;
    const std::string path = scene.pictures + "\\busy.jpg";
    const std::vector<uint8_t> jpeg = ColorJpeg(8, 8);
    WriteFile(path, jpeg);
    const HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    EXPECT_EQ(scene.ChangeMessage(), "Cannot open file " + path);
    EXPECT_EQ(scene.engine.CurrentImage(), "busy.jpg");
    scene.ExpectNothingChanged();

    // Once the other program lets go, the same picture is shown.
    CloseHandle(held);
    EXPECT_EQ(scene.ChangeMessage(), "");
    EXPECT_EQ(ReadFile(scene.settings.TempBitmapPath)->size(), 54u + 8u * 24u);
    EXPECT_EQ(scene.desktop.wallpapers.size(), 2u);
}

TEST(BadPictures, JpegCutInItsScanIsCompleted) {
    Scene scene;
    std::vector<uint8_t> jpeg = ColorJpeg(40, 30);
    const size_t scan = JpegSegmentEnd(jpeg, FindJpegSegment(jpeg, 0xDA));
    jpeg.resize((scan + jpeg.size()) / 2);
    WriteFile(scene.pictures + "\\cut.jpg", jpeg);

    EXPECT_EQ(scene.ChangeMessage(), "");
    EXPECT_EQ(ReadFile(scene.settings.TempBitmapPath)->size(), 54u + 30u * 120u);
    EXPECT_EQ(ListFolder(scene.temp), std::vector<std::string>{"wallpaper.bmp"});
    EXPECT_EQ(scene.desktop.wallpapers.size(), 2u);
}

// The disk fills up at several points of the new bitmap: before its first
// byte, in its headers, halfway through its pixel rows, one byte short.
TEST(BadPictures, FullDisk) {
    constexpr uint32_t kWidth = 700, kHeight = 530;
    const uint64_t size = 54 + uint64_t{2100} * kHeight;
    const std::vector<uint8_t> jpeg = ColorJpeg(kWidth, kHeight);
    for (const uint64_t limit : {uint64_t{0}, uint64_t{30}, size / 2 + 1000, size - 1}) {
        SCOPED_TRACE(limit);
        Scene scene;
        WriteFile(scene.pictures + "\\big.jpg", jpeg);
        scene.files.limit = limit;

        EXPECT_EQ(scene.ChangeMessage(), "Stream write error");

        EXPECT_EQ(scene.engine.CurrentImage(), "big.jpg");
        scene.ExpectNothingChanged();
    }
    // Room for exactly the whole file.
    Scene scene;
    WriteFile(scene.pictures + "\\big.jpg", jpeg);
    scene.files.limit = size;
    EXPECT_EQ(scene.ChangeMessage(), "");
    EXPECT_EQ(ReadFile(scene.settings.TempBitmapPath)->size(), size);
    EXPECT_EQ(ListFolder(scene.temp), std::vector<std::string>{"wallpaper.bmp"});
}

} // namespace
} // namespace wv
