// One wallpaper change with in-memory folders, files, registry and desktop.
#include "bmp_fixtures.h"
#include "catalogue.h"
#include "desktop_registry.h"
#include "engine_fixture.h"
#include "error.h"
#include "file_name.h"
#include "jpeg_fixtures.h"
#include "png_fixtures.h"
#include "settings.h"
#include "wallpaper_engine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>

#include <optional>
#include <string>
#include <vector>

namespace wv {
namespace {

constexpr const char* kRoot = "C:\\Pics";
constexpr const char* kTempBitmap = "C:\\Temp\\wallpaper.bmp";
// What the library says about data that does not start like a JPEG.
const std::string kNoJpegMessage = Format("JPEG error #%d", JERR_NO_SOI);

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<uint8_t> ColorJpeg(uint32_t width = 3, uint32_t height = 2) {
    return MakeJpeg(width, height, JpegColor::Color, TestPicture(width, height, 3));
}

class ChangeTest : public ::testing::Test, protected MemoryEngine {
protected:
    ChangeTest() {
        settings.BackgroundPath = kRoot;
        settings.TempBitmapPath = kTempBitmap;
        random.Seed(1);
        folders.AddFolder(kRoot);
        files.AddFolder(kRoot);
        files.AddFolder("C:\\Temp");
    }

    // A picture file, seen by the search and readable.
    void AddPicture(const std::string& relative, std::vector<uint8_t> bytes = ColorJpeg(),
                    uint32_t attributes = kAttrArchive) {
        const std::string path = settings.BackgroundPath + "\\" + relative;
        folders.AddFile(path, attributes);
        files.AddFile(path, std::move(bytes));
    }
    void AddFolder(const std::string& relative, uint32_t attributes = 0) {
        const std::string path = settings.BackgroundPath + "\\" + relative;
        folders.AddFolder(path, attributes);
        files.AddFolder(path);
    }

    void SetMarker(uint32_t type, std::vector<uint8_t> data) {
        registry.Open(RootKey::CurrentUser, kSettingsKey, true)->Set(kResetTileValue, type, data);
    }
};

// The leftovers of cut-off changes go from beside the temporary bitmap the settings name, and
// only from there.
TEST(LeftoversTest, GoFromBesideTheTemporaryBitmap) {
    MemoryEngine e;
    e.settings.TempBitmapPath = "C:\\Temp\\wallpaper.bmp";
    for (const char* path :
         {"C:\\Temp\\wallpaper.bmp", "C:\\Temp\\~wv0000abcd.tmp", "C:\\Temp\\~wvffff0000.tmp",
          "C:\\Temp\\notes.txt", "C:\\Other\\~wv0000abcd.tmp"})
        e.files.AddFile(path, {1});
    e.engine.RemoveLeftovers();
    EXPECT_EQ(e.files.List("C:\\Temp"), (std::vector<std::string>{"notes.txt", "wallpaper.bmp"}));
    EXPECT_EQ(e.files.List("C:\\Other"), std::vector<std::string>{"~wv0000abcd.tmp"});
}

TEST(CRandom, ReproducesTheRuntimeGenerator) {
    CRandom random;
    random.Seed(1);
    EXPECT_EQ(random.Next(), 130);
    // The state after the seed's own draw and the one above.
    EXPECT_EQ(random.state, 22695477u * 22695477u + 22695477u + 1u);
    for (int i = 0; i < 1000; ++i) {
        const uint32_t before = random.state;
        const int draw = random.Next();
        EXPECT_EQ(random.state, before * 22695477u + 1u);
        EXPECT_EQ(draw, static_cast<int>((random.state >> 16) & 0x7FFF));
    }
}

TEST_F(ChangeTest, CatalogueOfTheFolderTree) {
    AddPicture("b.jpg");
    AddPicture("A.bmp");
    AddFolder("Sub");
    AddPicture("Sub\\c.jpg");
    AddFolder("H", kAttrHidden);
    AddPicture("H\\d.jpg");
    AddPicture("notes.txt");
    struct Case {
        bool recurse;
        std::vector<std::string> expected;
    };
    for (const Case& c :
         {Case{true, {"A.bmp", "b.jpg", "Sub\\c.jpg"}}, Case{false, {"A.bmp", "b.jpg"}}}) {
        settings.RecurseDirs = c.recurse;
        EXPECT_EQ(Scan(), c.expected) << c.recurse;
    }
}

TEST_F(ChangeTest, SearchesDepthFirstWithBitmapsBeforeJpegsBeforePngs) {
    AddFolder("Sub");
    AddFolder("Sub\\Deep");
    AddFolder("Other");
    Scan();
    EXPECT_EQ(search.searches, (std::vector<std::string>{
                                   "C:\\Pics\\* 16",
                                   "C:\\Pics\\Sub\\* 16",
                                   "C:\\Pics\\Sub\\Deep\\* 16",
                                   "C:\\Pics\\Sub\\Deep\\*.bmp 63",
                                   "C:\\Pics\\Sub\\Deep\\*.jp*g 63",
                                   "C:\\Pics\\Sub\\Deep\\*.png 63",
                                   "C:\\Pics\\Sub\\*.bmp 63",
                                   "C:\\Pics\\Sub\\*.jp*g 63",
                                   "C:\\Pics\\Sub\\*.png 63",
                                   "C:\\Pics\\Other\\* 16",
                                   "C:\\Pics\\Other\\*.bmp 63",
                                   "C:\\Pics\\Other\\*.jp*g 63",
                                   "C:\\Pics\\Other\\*.png 63",
                                   "C:\\Pics\\*.bmp 63",
                                   "C:\\Pics\\*.jp*g 63",
                                   "C:\\Pics\\*.png 63",
                               }));
    // Each type's setting leaves its search out.
    struct Case {
        bool bmp, jpeg, png;
        std::vector<std::string> searches;
    };
    const Case cases[] = {
        {false, true, true, {"C:\\Pics\\*.jp*g 63", "C:\\Pics\\*.png 63"}},
        {true, false, true, {"C:\\Pics\\*.bmp 63", "C:\\Pics\\*.png 63"}},
        {true, true, false, {"C:\\Pics\\*.bmp 63", "C:\\Pics\\*.jp*g 63"}},
        {false, false, true, {"C:\\Pics\\*.png 63"}},
    };
    settings.RecurseDirs = false;
    for (const Case& c : cases) {
        search.searches.clear();
        settings.ImageTypeBMP = c.bmp;
        settings.ImageTypeJPEG = c.jpeg;
        settings.ImageTypePNG = c.png;
        Scan();
        EXPECT_EQ(search.searches, c.searches);
    }
}

TEST_F(ChangeTest, HiddenAndSystemFilesAndMatchingFoldersAreCatalogued) {
    AddPicture("hidden.jpg", ColorJpeg(), kAttrHidden);
    AddPicture("system.bmp", Bytes("BM"), kAttrSystem);
    AddFolder("Shots.jpg");
    AddPicture("Shots.jpg\\inside.jpg");
    EXPECT_EQ(Scan(), (std::vector<std::string>{"hidden.jpg", "Shots.jpg", "Shots.jpg\\inside.jpg",
                                                "system.bmp"}));

    // Picking the folder fails when it is to be opened; the pick is made.
    settings.OrderRandom = false;
    engine.Picker().LastIndex = 0;
    EXPECT_EQ(ChangeMessage(), "Cannot open file C:\\Pics\\Shots.jpg");
    EXPECT_EQ(engine.Picker().LastIndex, 1);
    EXPECT_EQ(engine.CurrentImage(), "Shots.jpg");
    EXPECT_TRUE(desktop.wallpapers.empty());
    EXPECT_EQ(files.OpenFiles(), 0);
}

TEST_F(ChangeTest, JpegsAreDecodedOtherPicturesHandedOver) {
    const std::vector<uint8_t> bitmap = Bytes("BM not looked at");
    struct Case {
        const char* name;
        bool decoded;
    };
    const Case cases[] = {
        {"PHOTO.JPG", true}, {"scan.JPEG", true},  {"scan.jpng", false},      {"a.jpgx", false},
        {"x.bmp", false},    {"Sub\\y.JpG", true}, {"Sub.jpg\\z.bmp", false},
    };
    for (const Case& c : cases) {
        AddPicture(c.name, c.decoded ? ColorJpeg(3, 2) : bitmap);
        const std::string path = std::string(kRoot) + "\\" + c.name;
        files.Remove(kTempBitmap);
        desktop.wallpapers.clear();

        engine.SetWallpaper(path);

        ASSERT_EQ(desktop.wallpapers.size(), 1u) << c.name;
        EXPECT_EQ(desktop.wallpapers[0], c.decoded ? kTempBitmap : path) << c.name;
        const auto written = files.Content(kTempBitmap);
        ASSERT_EQ(written.has_value(), c.decoded) << c.name;
        if (c.decoded) {
            // A 24-bit bitmap of 3 × 2 pixels: rows of 12 bytes.
            ASSERT_EQ(written->size(), 54u + 24u) << c.name;
            EXPECT_EQ((*written)[0], 'B');
            EXPECT_EQ((*written)[1], 'M');
            EXPECT_EQ(U32(*written, 18), 3u);
            EXPECT_EQ(U32(*written, 22), 2u);
        }
        EXPECT_EQ(files.OpenFiles(), 0) << c.name;
    }
}

// A PNG pick is decoded like a JPEG, by its name alone, into a 24-bit
// temporary bitmap with its transparent parts blended over the desktop colour,
// on any screen.
TEST_F(ChangeTest, PngsAreDecodedOverTheDesktopColour) {
    registry.Open(RootKey::CurrentUser, kColorsKey, true)
        ->Set(kBackgroundValue, kRegSz, {'5', '8', ' ', '1', '1', '0', ' ', '1', '6', '5', 0});
    PngSpec spec;
    spec.width = 3;
    spec.height = 1;
    spec.colorType = 6;
    // Opaque red, red at half opacity, fully transparent.
    const std::vector<uint8_t> png = MakePng(spec, {200, 0, 0, 255, 200, 0, 0, 128, 9, 9, 9, 0});
    for (const int screenBits : {32, 8}) {
        WallpaperEngine screenEngine(
            EnginePlatform{registry, search, text, files, desktop, displays, codecs}, settings,
            random, screenBits);
        for (const char* name : {"pic.png", "PIC.PNG", "Sub.png\\x.Png"}) {
            SCOPED_TRACE(std::string(name) + ", screen " + std::to_string(screenBits));
            AddPicture(name, png);
            files.Remove(kTempBitmap);
            desktop.wallpapers.clear();
            screenEngine.SetWallpaper(std::string(kRoot) + "\\" + name);
            EXPECT_EQ(desktop.wallpapers, std::vector<std::string>{kTempBitmap});
            const auto written = files.Content(kTempBitmap);
            ASSERT_TRUE(written.has_value());
            // Blue, green, red per pixel, the row padded to 12 bytes.
            const std::vector<uint8_t> pixels(written->begin() + 54, written->end());
            EXPECT_EQ(pixels,
                      (std::vector<uint8_t>{0, 0, 200, 82, 55, 129, 165, 110, 58, 0, 0, 0}));
        }
    }
    // Names the format does not claim are handed over as they are.
    for (const char* name : {"a.pngx", "a.png.bak"}) {
        AddPicture(name, png);
        desktop.wallpapers.clear();
        engine.SetWallpaper(std::string(kRoot) + "\\" + name);
        EXPECT_EQ(desktop.wallpapers, std::vector<std::string>{std::string(kRoot) + "\\" + name});
    }
}

TEST_F(ChangeTest, ExtensionRule) {
    struct Case {
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"C:\\Pics\\a.jpg", ".jpg"},
        {"C:\\Pics\\a.tar.JPEG", ".JPEG"},
        {"C:\\Pics.jpg\\a", ""},
        {"C:\\Pics\\a.", "."},
        {"D:.jpg", ".jpg"},
        {"D:x.jpg:stream", ""},
        {"C:\\Pics\\noext", ""},
        {"", ""},
        // 0x83 0x5C is one double-byte character in Shift-JIS whose second
        // byte is "\" in ASCII.
        {"C:\\a.jp\x83\x5C", ""},
        // UTF-8, the program's own code page (no double-byte lead bytes): two-, three- and
        // four-byte sequences right before and after the dot and the separators.
        {"C:\\Fotos \xE2\x80\x93 \xC5\x81\xC3\xB3\x64\xC5\xBA\\\xE6\x9D\xB1\xE4\xBA\xAC \xC3\x9F "
         "\xE2\x9C\x93.jpg",
         ".jpg"},
        {"C:\\Fotos\\\xF0\x9F\x8C\x85.bmp", ".bmp"},
        {"C:\\\xC3\x9F.\xC3\x9F", ".\xC3\x9F"},
        {"C:\\a.\xE6\x9D\xB1\xE4\xBA\xAC", ".\xE6\x9D\xB1\xE4\xBA\xAC"},
        {"C:\\a.jpg\\\xF0\x9F\x8C\x85", ""},
        {"C:\\a.jpg\xF0\x9F\x8C\x85:\xE2\x9C\x93", ""},
        {"C:\\\xE2\x9C\x93.\xF0\x9F\x8C\x85.JPEG", ".JPEG"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileExtension(c.path, text), c.expected) << c.path;

    text.SetShiftJisLeadBytes();
    EXPECT_EQ(FileExtension("C:\\a.jp\x83\x5C", text), ".jp\x83\x5C");
    EXPECT_EQ(FileExtension("C:\\x.jpg\\\x83\x5Cg", text), "");
    EXPECT_EQ(FileExtension("C:\\\x83\x5C.jpg", text), ".jpg");
}

TEST_F(ChangeTest, CycledPicksGoOnByPosition) {
    struct Case {
        int entries;
        int32_t lastIndex;
        int32_t expected;
    };
    // Wrapping at the end; a catalogue that shrank since the last pick.
    const Case cases[] = {{3, 2, 0}, {3, 0, 1}, {4, 7, 0}, {4, 5, 2}, {1, 0, 0}, {1, 41, 0}};
    settings.OrderRandom = false;
    for (const Case& c : cases) {
        Catalogue catalogue(text);
        for (int i = 0; i < c.entries; ++i)
            catalogue.Add(std::string(1, static_cast<char>('a' + i)) + ".jpg");
        engine.Picker().LastIndex = c.lastIndex;
        const std::string path = engine.Picker().PickImage(catalogue);
        EXPECT_EQ(engine.Picker().LastIndex, c.expected) << c.entries << " " << c.lastIndex;
        EXPECT_EQ(engine.CurrentImage(), catalogue[static_cast<size_t>(c.expected)]);
        EXPECT_EQ(path, std::string(kRoot) + "\\" + engine.CurrentImage());
    }
}

TEST_F(ChangeTest, FirstPickAfterStartIsRandomInEitherOrder) {
    Catalogue catalogue(text);
    for (int i = 0; i < 100; ++i)
        catalogue.Add("p" + std::to_string(1000 + i) + ".jpg");
    for (const bool orderRandom : {false, true}) {
        settings.OrderRandom = orderRandom;
        random.Seed(1);
        engine.Picker().LastIndex = -1;
        engine.Picker().PickImage(catalogue);
        EXPECT_EQ(engine.Picker().LastIndex, 30) << orderRandom; // 130 modulo 100
        EXPECT_EQ(engine.CurrentImage(), "p1030.jpg");
        CRandom same;
        same.Seed(1);
        same.Next();
        const int32_t secondDraw = same.Next();
        engine.Picker().PickImage(catalogue);
        EXPECT_EQ(engine.Picker().LastIndex, orderRandom ? secondDraw % 100 : 31);
    }
}

TEST_F(ChangeTest, RandomPicksReachEveryEntryOnBothSidesOf32768) {
    // Up to 32768 entries a pick is one draw, as ever: the same seed picks the
    // same pictures. Above, two draws make the number, and the later entries
    // (beyond 32767) are picked as often as the earlier ones.
    struct Case {
        int entries;
        bool twoDraws;
    };
    const Case cases[] = {{32767, false}, {32768, false}, {32769, true}, {50000, true}};
    settings.OrderRandom = true;
    for (const Case& c : cases) {
        Catalogue catalogue(text);
        for (int i = 0; i < c.entries; ++i)
            catalogue.Add("p" + std::to_string(100000 + i) + ".jpg");
        ASSERT_EQ(catalogue.Count(), static_cast<size_t>(c.entries));
        random.Seed(7);
        CRandom same;
        same.Seed(7);
        int above = 0; // picks of an index above 32767
        const int picks = 20000;
        for (int i = 0; i < picks; ++i) {
            int64_t expected = same.Next();
            if (c.twoDraws)
                expected = (expected << 15) | same.Next();
            engine.Picker().PickImage(catalogue);
            ASSERT_EQ(engine.Picker().LastIndex, expected % c.entries)
                << c.entries << " pick " << i;
            above += engine.Picker().LastIndex > 32767;
        }
        if (c.twoDraws) {
            // The share of picks beyond 32767 is that of those entries.
            const double share = double(c.entries - 32768) / c.entries;
            EXPECT_NEAR(double(above) / picks, share, 0.02) << c.entries;
        } else {
            EXPECT_EQ(above, 0) << c.entries;
        }
    }
}

TEST_F(ChangeTest, DriveRootKeepsItsSeparator) {
    settings.BackgroundPath = "D:\\";
    settings.OrderRandom = false;
    AddPicture("x.jpg", Bytes("BM"));
    AddFolder("Sub");
    AddPicture("Sub\\y.jpg");
    EXPECT_EQ(Scan(), (std::vector<std::string>{"Sub\\y.jpg", "x.jpg"}));
    EXPECT_EQ(search.searches[0], "D:\\\\* 16");
    EXPECT_EQ(search.searches[1], "D:\\\\Sub\\* 16");
    EXPECT_EQ(search.searches[2], "D:\\\\Sub\\*.bmp 63");
    EXPECT_EQ(search.searches.back(), "D:\\\\*.png 63");

    engine.Picker().LastIndex = 1;
    EXPECT_EQ(ChangeMessage(), "");
    EXPECT_EQ(engine.CurrentImage(), "Sub\\y.jpg");
    EXPECT_EQ(desktop.wallpapers, (std::vector<std::string>{kTempBitmap}));
    EXPECT_EQ(ChangeMessage(), kNoJpegMessage);
    EXPECT_EQ(engine.CurrentImage(), "x.jpg");
}

TEST_F(ChangeTest, NothingToPickChangesNothing) {
    enum class Setup { MissingFolder, EmptyFolder, NoTypes };
    for (const Setup setup : {Setup::MissingFolder, Setup::EmptyFolder, Setup::NoTypes}) {
        settings.BackgroundPath = setup == Setup::MissingFolder ? "C:\\Nowhere" : kRoot;
        settings.ImageTypeBMP = settings.ImageTypeJPEG = setup != Setup::NoTypes;
        if (setup == Setup::NoTypes)
            AddPicture("a.jpg");
        SetMarker(kRegDword, {1, 0, 0, 0});
        engine.Picker().LastIndex = 5;
        engine.Picker().CurrentImage = "old.jpg";

        EXPECT_EQ(ChangeMessage(), "");
        EXPECT_TRUE(desktop.wallpapers.empty());
        EXPECT_EQ(engine.Picker().LastIndex, 5);
        EXPECT_EQ(engine.CurrentImage(), "old.jpg");
        EXPECT_TRUE(Value(kSettingsKey, kResetTileValue).has_value());
        EXPECT_FALSE(Value(kDesktopKey, "TileWallpaper").has_value());
    }
}

TEST_F(ChangeTest, ResetTileMarker) {
    AddPicture("a.bmp", Bytes("BM"));
    registry.Open(RootKey::CurrentUser, kDesktopKey, true)
        ->Set("TileWallpaper", kRegSz, Bytes(std::string("1", 2)));
    struct Case {
        const char* name;
        std::optional<RegistryValue> marker;
        bool reset;
    };
    const Case cases[] = {
        {"true", RegistryValue{kRegDword, {1, 0, 0, 0}}, true},
        {"two", RegistryValue{kRegDword, {2, 0, 0, 0}}, true},
        {"false", RegistryValue{kRegDword, {0, 0, 0, 0}}, false},
        {"absent", std::nullopt, false},
        {"string", RegistryValue{kRegSz, Bytes(std::string("1", 2))}, false},
    };
    for (const Case& c : cases) {
        registry.Open(RootKey::CurrentUser, kDesktopKey, false)
            ->Set("TileWallpaper", kRegSz, Bytes(std::string("1", 2)));
        if (c.marker)
            SetMarker(c.marker->type, c.marker->data);
        EXPECT_EQ(ChangeMessage(), "") << c.name;
        EXPECT_FALSE(Value(kSettingsKey, kResetTileValue).has_value()) << c.name;
        const auto tile = Value(kDesktopKey, "TileWallpaper");
        ASSERT_TRUE(tile.has_value());
        EXPECT_EQ(tile->type, kRegSz);
        EXPECT_EQ(tile->data, Bytes(std::string(c.reset ? "0" : "1", 2))) << c.name;
    }
}

TEST_F(ChangeTest, ResetTileHappensBeforeAFailingPick) {
    AddPicture("broken.jpg", Bytes("not a JPEG"));
    registry.Open(RootKey::CurrentUser, kDesktopKey, true)
        ->Set("TileWallpaper", kRegSz, Bytes(std::string("1", 2)));
    SetMarker(kRegDword, {1, 0, 0, 0});
    EXPECT_EQ(ChangeMessage(), kNoJpegMessage);
    EXPECT_FALSE(Value(kSettingsKey, kResetTileValue).has_value());
    EXPECT_EQ(Value(kDesktopKey, "TileWallpaper")->data, Bytes(std::string("0", 2)));
    EXPECT_EQ(engine.CurrentImage(), "broken.jpg");
    EXPECT_TRUE(desktop.wallpapers.empty());
}

TEST_F(ChangeTest, ResetTileWithoutDesktopKeyWritesNothing) {
    AddPicture("a.bmp", Bytes("BM"));
    SetMarker(kRegDword, {1, 0, 0, 0});
    EXPECT_EQ(ChangeMessage(), "");
    EXPECT_FALSE(Value(kSettingsKey, kResetTileValue).has_value());
    EXPECT_FALSE(registry.KeyExists(RootKey::CurrentUser, kDesktopKey));
    EXPECT_EQ(desktop.wallpapers.size(), 1u);
}

TEST_F(ChangeTest, MultiMonLeavesTheMarkerAlone) {
    AddPicture("a.jpg");
    displays.AddDisplay(0, 0, 4, 3);
    displays.FitVirtualScreen();
    settings.MultiMon = true;
    SetMarker(kRegDword, {1, 0, 0, 0});
    EXPECT_EQ(ChangeMessage(), "");
    EXPECT_TRUE(Value(kSettingsKey, kResetTileValue).has_value());
    EXPECT_EQ(desktop.wallpapers, (std::vector<std::string>{kTempBitmap}));
}

TEST_F(ChangeTest, TempBitmapInAMissingFolder) {
    settings.TempBitmapPath = "C:\\Missing\\wallpaper.bmp";
    settings.OrderRandom = false;
    AddPicture("a.jpg");
    AddPicture("b.bmp", Bytes("BM"));
    engine.Picker().LastIndex = 1; // next: a.jpg
    EXPECT_EQ(ChangeMessage(), "Cannot create file C:\\Missing\\wallpaper.bmp");
    EXPECT_EQ(engine.CurrentImage(), "a.jpg");
    EXPECT_TRUE(desktop.wallpapers.empty());
    EXPECT_EQ(ChangeMessage(), "");
    EXPECT_EQ(desktop.wallpapers, (std::vector<std::string>{"C:\\Pics\\b.bmp"}));
    EXPECT_EQ(files.OpenFiles(), 0);
}

// Whatever stops a JPEG change, the bitmap shown so far stays as it was and
// no partly written file is left beside it.
TEST_F(ChangeTest, FailedChangeKeepsTheOldBitmap) {
    const std::vector<uint8_t> old = Bytes("BM the previous wallpaper");
    std::vector<uint8_t> huge = ColorJpeg();
    SetJpegSize(huge, 65500, 65500);
    std::vector<uint8_t> cut = ColorJpeg(64, 64);
    cut.resize(cut.size() / 2);
    struct Case {
        const char* name;
        std::vector<uint8_t> picture;
        std::function<void()> setup;
        std::string message;
    };
    const Case cases[] = {
        {"disk full", ColorJpeg(64, 64), [&] { files.SetWriteLimit(500); }, "Stream write error"},
        {"no JPEG", Bytes("GIF89a"), [] {}, kNoJpegMessage},
        {"too large", huge, [] {}, "Out of system resources"},
        {"read cut short", ColorJpeg(), [&] { files.SetReadLimit("C:\\Pics\\p.jpg", 10); },
         "Stream read error"},
        {"bitmap locked", ColorJpeg(), [&] { files.SetLocked(kTempBitmap, true); },
         "Cannot create file C:\\Temp\\wallpaper.bmp"},
    };
    for (const Case& c : cases) {
        files.AddFile(kTempBitmap, old);
        AddPicture("p.jpg", c.picture);
        c.setup();

        EXPECT_EQ(ChangeMessage(), c.message) << c.name;

        EXPECT_EQ(files.Content(kTempBitmap), old) << c.name;
        EXPECT_EQ(files.List("C:\\Temp"), (std::vector<std::string>{"wallpaper.bmp"})) << c.name;
        EXPECT_EQ(files.OpenFiles(), 0) << c.name;
        EXPECT_TRUE(desktop.wallpapers.empty()) << c.name;
        files.SetWriteLimit(std::nullopt);
        files.SetReadLimit("C:\\Pics\\p.jpg", std::nullopt);
        files.SetLocked(kTempBitmap, false);
    }
    // A file cut short is no failure: the library completes the picture.
    AddPicture("p.jpg", cut);
    EXPECT_EQ(ChangeMessage(), "");
    EXPECT_EQ(U32(*files.Content(kTempBitmap), 18), 64u);
}

TEST_F(ChangeTest, LinksBackIntoTheTreeAreNotFollowedRound) {
    AddPicture("a.jpg");
    AddFolder("Sub");
    AddPicture("Sub\\s.jpg");
    folders.AddLink("C:\\Pics\\Loop", kRoot);
    folders.AddLink("C:\\Pics\\Sub\\Up", "c:\\pics\\");
    AddFolder("Sub\\Deep");
    folders.AddLink("C:\\Pics\\Sub\\Deep\\Back", "C:\\Pics\\Sub");
    // Links to folders the scan is not inside are followed.
    folders.AddFolder("C:\\Elsewhere");
    folders.AddFile("C:\\Elsewhere\\e.jpg");
    folders.AddLink("C:\\Pics\\Sub\\Side", "C:\\Elsewhere");
    folders.AddLink("C:\\Pics\\Sub\\Deep\\Side", "C:\\Elsewhere");
    EXPECT_EQ(Scan(), (std::vector<std::string>{"a.jpg", "Sub\\Deep\\Side\\e.jpg", "Sub\\s.jpg",
                                                "Sub\\Side\\e.jpg"}));
}

// Every folder with index 0 (on one volume) must not look like the root, or
// like the folder above: no sub-folder may be lost.
TEST_F(ChangeTest, ScanWithZeroFolderIndicesLosesNoSubFolder) {
    search.zeroIndices = true;
    AddPicture("a.jpg");
    AddFolder("Sub");
    AddPicture("Sub\\s.jpg");
    AddFolder("Sub\\Deep");
    AddPicture("Sub\\Deep\\d.bmp");
    AddFolder("Other");
    AddPicture("Other\\o.jpg");
    EXPECT_EQ(Scan(), (std::vector<std::string>{"a.jpg", "Other\\o.jpg", "Sub\\Deep\\d.bmp",
                                                "Sub\\s.jpg"}));
}

} // namespace
} // namespace wv
