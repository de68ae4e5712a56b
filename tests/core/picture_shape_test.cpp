// A picture's shape from its header: the upright size of each format, turned by its orientation
// tag, and the pick of a picture that suits a display's shape.
#include "bmp_fixtures.h"
#include "catalogue.h"
#include "engine_fixture.h"
#include "exif_fixtures.h"
#include "jpeg_fixtures.h"
#include "picture_shape.h"
#include "png_fixtures.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace wv {
namespace {

std::optional<PictureExtent> SizeOf(const std::vector<uint8_t>& bytes) {
    MemoryFileSystem files;
    files.AddFolder("C:\\Pics");
    files.AddFile("C:\\Pics\\p", bytes);
    const auto file = files.OpenRead("C:\\Pics\\p");
    return UprightSizeOf(*file);
}

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

std::vector<uint8_t> Jpeg(uint32_t width, uint32_t height) {
    return MakeJpeg(width, height, JpegColor::Grey,
                    std::vector<uint8_t>(size_t{width} * height, 0x80));
}

std::vector<uint8_t> Png(uint32_t width, uint32_t height) {
    PngSpec spec;
    spec.width = width;
    spec.height = height;
    return MakePng(spec, PngTestRows(spec));
}

// The PNG with an eXIf chunk right after its header chunk.
std::vector<uint8_t> TaggedPng(uint32_t width, uint32_t height, uint16_t orientation) {
    std::vector<uint8_t> png = Png(width, height);
    const std::vector<uint8_t> chunk = PngChunk("eXIf", ExifTiff({.value = orientation}));
    png.insert(png.begin() + 33, chunk.begin(), chunk.end());
    return png;
}

std::vector<uint8_t> TaggedJpeg(uint32_t width, uint32_t height, uint16_t orientation,
                                bool afterJfif) {
    return WithSegment(Jpeg(width, height), ExifSegment(ExifTiff({.value = orientation})),
                       afterJfif);
}

TEST(PictureShape, TheUprightSizeComesFromTheHeader) {
    std::vector<uint8_t> topDown = MakeBmp24(3, 5, std::vector<uint32_t>(15, 0));
    topDown[22] = static_cast<uint8_t>(-5); // the height as a negative number: rows top down
    for (int i = 23; i < 26; ++i)
        topDown[i] = 0xFF;
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        std::optional<PictureExtent> size;
    } cases[] = {
        {"bitmap", MakeBmp24(3, 5, std::vector<uint32_t>(15, 0)), PictureExtent{3, 5}},
        {"top-down bitmap", topDown, PictureExtent{3, 5}},
        {"PNG", Png(40, 24), PictureExtent{40, 24}},
        {"PNG turned right", TaggedPng(40, 24, 6), PictureExtent{24, 40}},
        {"PNG upside down", TaggedPng(40, 24, 3), PictureExtent{40, 24}},
        {"JPEG", Jpeg(48, 16), PictureExtent{48, 16}},
        {"JPEG turned left, Exif after JFIF", TaggedJpeg(48, 16, 8, true), PictureExtent{16, 48}},
        {"JPEG transposed, Exif first", TaggedJpeg(48, 16, 5, false), PictureExtent{16, 48}},
        {"JPEG with a tag out of range", TaggedJpeg(48, 16, 9, true), PictureExtent{48, 16}},
        {"no picture", {'h', 'e', 'l', 'l', 'o'}, std::nullopt},
        {"JPEG cut before its frame header", Cut(Jpeg(48, 16), 20), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<PictureExtent> size = SizeOf(c.bytes);
        ASSERT_EQ(size.has_value(), c.size.has_value());
        if (size) {
            EXPECT_EQ(size->width, c.size->width);
            EXPECT_EQ(size->height, c.size->height);
        }
    }
}

TEST(PictureShape, APictureSuitsADisplayOfItsShape) {
    const struct {
        PictureExtent picture, display;
        bool suits;
    } cases[] = {
        {{40, 30}, {1920, 1080}, true}, {{30, 40}, {1920, 1080}, false},
        {{30, 40}, {1080, 1920}, true}, {{40, 30}, {1080, 1920}, false},
        {{30, 30}, {1080, 1920}, true}, {{30, 40}, {1024, 1024}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SuitsShape(c.picture, c.display), c.suits)
            << c.picture.width << "x" << c.picture.height << " on " << c.display.width << "x"
            << c.display.height;
    }
}

// The pick for a display turned to portrait: in cycled order the next portrait picture from the
// last one on, wrapping once, the plain next when the folder has none; in random order draws
// until one suits. Off, the pick is as before.
TEST(PictureShape, ThePickSuitsTheDisplay) {
    struct Rig : MemoryEngine {
        explicit Rig(bool random) {
            settings.BackgroundPath = "C:\\Pics";
            settings.OrderRandom = random;
            settings.MatchOrientation = true;
        }
        Catalogue catalogue{text};
        void Add(const std::string& name, uint32_t width, uint32_t height) {
            AddFile("C:\\Pics\\" + name, Jpeg(width, height));
            catalogue.Add(name);
        }
    };
    const PictureExtent portrait = {1080, 1920};
    {
        Rig rig(false);
        rig.Add("a.jpg", 32, 16);
        rig.Add("b.jpg", 16, 32);
        rig.Add("c.jpg", 32, 16);
        rig.Add("d.jpg", 16, 32);
        rig.engine.Picker().LastIndex = 1;
        EXPECT_EQ(rig.engine.Picker().PickImageFor(rig.catalogue, portrait), "C:\\Pics\\d.jpg");
        EXPECT_EQ(rig.engine.Picker().PickImageFor(rig.catalogue, portrait), "C:\\Pics\\b.jpg");
        EXPECT_EQ(rig.engine.Picker().PickImageFor(rig.catalogue, {1920, 1080}), "C:\\Pics\\c.jpg");
        rig.settings.MatchOrientation = false;
        EXPECT_EQ(rig.engine.Picker().PickImageFor(rig.catalogue, portrait), "C:\\Pics\\d.jpg");
    }
    {
        Rig rig(false);
        rig.Add("a.jpg", 32, 16);
        rig.Add("b.jpg", 32, 16);
        rig.engine.Picker().LastIndex = 0;
        EXPECT_EQ(rig.engine.Picker().PickImageFor(rig.catalogue, portrait), "C:\\Pics\\b.jpg")
            << "none suits: the plain next";
    }
    {
        Rig rig(true);
        for (int i = 0; i < 9; ++i)
            rig.Add("land" + std::to_string(i) + ".jpg", 32, 16);
        rig.Add("tall.jpg", 16, 32);
        rig.random.Seed(7);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(rig.engine.Picker().PickImageFor(rig.catalogue, portrait),
                      "C:\\Pics\\tall.jpg");
        // The one picture of the shape stays the pick while it shows; with a second one of the
        // shape, the pick is the other.
        EXPECT_EQ(rig.engine.Picker().PickImageFor(rig.catalogue, portrait, "C:\\Pics\\tall.jpg"),
                  "C:\\Pics\\tall.jpg");
        rig.Add("tall2.jpg", 16, 32);
        std::string showing = "C:\\Pics\\tall.jpg";
        for (int i = 0; i < 6; ++i) {
            const std::string pick =
                rig.engine.Picker().PickImageFor(rig.catalogue, portrait, showing);
            EXPECT_NE(pick, showing) << i;
            EXPECT_EQ(pick.rfind("C:\\Pics\\tall", 0), 0u) << pick;
            showing = pick;
        }
    }
}

// Counts the files opened for reading: each header the shape rule reads is one.
class CountedOpens : public FileSystem {
public:
    explicit CountedOpens(FileSystem& inner) : inner_(inner) {}
    std::unique_ptr<InputFile> OpenRead(const std::string& path) override {
        ++opens;
        return inner_.OpenRead(path);
    }
    std::unique_ptr<OutputFile> CreateReplacing(const std::string& path) override {
        return inner_.CreateReplacing(path);
    }
    void RemoveLeftovers(const std::string& path) override { inner_.RemoveLeftovers(path); }
    bool Remove(const std::string& path) override { return inner_.Remove(path); }

    int opens = 0;

private:
    FileSystem& inner_;
};

// In cycled order the shape rule looks as far as random order draws, kShapeDraws entries from
// the last pick on, whatever the size of the folder: a portrait display over a folder of
// landscapes must not read every header of it at every change.
TEST(PictureShape, ACycledPickReadsAtMostAsManyHeadersAsRandomDraws) {
    constexpr int kPictures = 300;
    const int bound = PicturePicker::kShapeDraws;
    const struct {
        const char* name;
        std::optional<int> portraitAt; // steps after the last pick
        int picked;                    // steps after the last pick
        int opens;
    } cases[] = {
        {"a portrait within reach", 40, 40, 40},
        {"the last entry within reach", bound, bound, bound},
        {"a portrait out of reach: the plain next", bound + 1, 1, bound},
        {"a portrait far out of reach", 200, 1, bound},
        {"none", std::nullopt, 1, bound},
    };
    const std::vector<uint8_t> landscape = Jpeg(32, 16), portrait = Jpeg(16, 32);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryPlatform platform;
        CountedOpens counted(platform.files);
        EngineRig rig({platform.registry, platform.search, platform.text, counted, platform.desktop,
                       platform.displays, platform.codecs});
        rig.settings.BackgroundPath = "C:\\Pics";
        rig.settings.OrderRandom = false;
        rig.settings.MatchOrientation = true;
        Catalogue catalogue(platform.text);
        const auto name = [](int index) {
            const std::string digits = std::to_string(1000 + index);
            return "p" + digits + ".jpg";
        };
        for (int i = 0; i < kPictures; ++i) {
            platform.AddFile("C:\\Pics\\" + name(i),
                             c.portraitAt && i == 10 + *c.portraitAt ? portrait : landscape);
            catalogue.Add(name(i));
        }
        rig.engine.Picker().LastIndex = 10;
        EXPECT_EQ(rig.engine.Picker().PickImageFor(catalogue, {1080, 1920}),
                  "C:\\Pics\\" + name(10 + c.picked));
        EXPECT_EQ(counted.opens, c.opens);
    }
}

} // namespace
} // namespace wv
