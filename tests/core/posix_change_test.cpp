// The change cycle on real folders with the POSIX implementations, as the
// benchmark runs it.
#include "engine_fixture.h"
#include "fake_displays.h"
#include "jpeg_fixtures.h"
#include "memory_registry.h"
#include "posix_desktop.h"
#include "posix_file_search.h"
#include "posix_files.h"
#include "posix_text_rules.h"
#include "settings.h"
#include "wallpaper_engine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace wv {
namespace {

namespace fs = std::filesystem;

class PosixChangeTest : public ::testing::Test {
protected:
    PosixChangeTest() {
        std::string pattern = (fs::temp_directory_path() / "wv-change-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        dir_ = pattern;
        fs::create_directory(dir_ / "pics");
        fs::create_directory(dir_ / "temp");
        rig.settings.BackgroundPath = (dir_ / "pics").string();
        rig.settings.TempBitmapPath = (dir_ / "temp" / "wallpaper.bmp").string();
    }
    ~PosixChangeTest() override { fs::remove_all(dir_); }

    void Write(const fs::path& relative, const std::vector<uint8_t>& bytes) {
        fs::create_directories((dir_ / "pics" / relative).parent_path());
        std::ofstream(dir_ / "pics" / relative, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    fs::path Pics() const { return dir_ / "pics"; }

    fs::path dir_;
    MemoryRegistry registry;
    PosixFileSearch search;
    PosixTextRules text;
    PosixFileSystem files;
    PosixDesktop desktop;
    FakeDisplays displays;
    NoPictureCodecs codecs;
    EngineRig rig{{registry, search, text, files, desktop, displays, codecs}};
};

TEST_F(PosixChangeTest, ScanFollowsLinksButNeverRoundInACircle) {
    Write("a.JPG", {});
    Write("Sub/b.bmp", {});
    Write("Sub/notes.txt", {});
    Write("Sub/Deep/c.jpeg", {});
    fs::create_directory_symlink(Pics(), Pics() / "Sub" / "Deep" / "ToTop");
    fs::create_directory_symlink("..", Pics() / "Sub" / "Up");
    fs::create_directories(dir_ / "elsewhere");
    std::ofstream(dir_ / "elsewhere" / "e.jpg").put('x');
    fs::create_directory_symlink(dir_ / "elsewhere", Pics() / "Sub" / "Side");
    EXPECT_EQ(rig.Scan(text), (std::vector<std::string>{"a.JPG", "Sub\\b.bmp", "Sub\\Deep\\c.jpeg",
                                                        "Sub\\Side\\e.jpg"}));
}

TEST_F(PosixChangeTest, JpegBecomesTheTemporaryBitmap) {
    Write("Holiday/beach.jpg", MakeJpeg(5, 4, JpegColor::Color, TestPicture(5, 4, 3)));
    rig.engine.ChangeBackground();
    EXPECT_EQ(rig.engine.CurrentImage(), "Holiday\\beach.jpg");
    EXPECT_EQ(desktop.Wallpaper(), rig.settings.TempBitmapPath);
    // 24 bits, rows of 16 bytes.
    EXPECT_EQ(fs::file_size(rig.settings.TempBitmapPath), 54u + 4u * 16u);
    // Only the bitmap is left in its folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "temp"), fs::directory_iterator()), 1);
}

} // namespace
} // namespace wv
