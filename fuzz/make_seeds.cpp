// Writes small seed inputs for every fuzz target into <folder>/<target>/:
// JPEG, PNG and bitmap files made by the test fixtures, texts and registry records.
// Usage: fuzz_make_seeds <folder>   (the seeds kept in fuzz/seeds)
#include "bmp_fixtures.h"
#include "exif_fixtures.h"
#include "jpeg_fixtures.h"
#include "png_fixtures.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::filesystem::path root;

void Write(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path folder = root / target;
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", (folder / name).c_str());
        std::exit(1);
    }
}

void WriteText(const std::string& target, const std::string& name, const std::string& text) {
    Write(target, name, std::vector<uint8_t>(text.begin(), text.end()));
}

// The decoder target's input: the depth byte, then the file.
void WriteJpeg(const std::string& name, wv::JpegColor color, const wv::JpegOptions& options,
               uint32_t width = 13, uint32_t height = 9) {
    const std::vector<uint8_t> jpeg =
        wv::MakeJpeg(width, height, color,
                     wv::TestPicture(width, height, wv::JpegComponents(color), 3), options);
    for (uint8_t depth : {uint8_t{0}, uint8_t{1}}) {
        std::vector<uint8_t> input{depth};
        input.insert(input.end(), jpeg.begin(), jpeg.end());
        Write("jpeg_decode", name + (depth ? "-24" : "-8"), input);
    }
}

void JpegSeeds() {
    using wv::JpegColor;
    wv::JpegOptions plain;
    plain.quality = 75;
    WriteJpeg("color", JpegColor::Color, plain);
    WriteJpeg("grey", JpegColor::Grey, plain);
    WriteJpeg("cmyk", JpegColor::Cmyk, plain, 8, 8);
    wv::JpegOptions noAdobe = plain;
    noAdobe.adobeMarker = false;
    WriteJpeg("cmyk-plain", JpegColor::Cmyk, noAdobe, 8, 8);
    WriteJpeg("ycck", JpegColor::Ycck, plain, 8, 8);
    wv::JpegOptions progressive = plain;
    progressive.progressive = true;
    WriteJpeg("progressive", JpegColor::Color, progressive);
    wv::JpegOptions arithmetic = plain;
    arithmetic.arithmetic = true;
    WriteJpeg("arithmetic", JpegColor::Color, arithmetic);
    wv::JpegOptions restarts = plain;
    restarts.restartRows = 1;
    restarts.fullChroma = true;
    WriteJpeg("restarts", JpegColor::Color, restarts, 24, 20);
}

void BmpSeeds() {
    std::vector<uint32_t> indices(12), rgb(12);
    for (uint32_t i = 0; i < 12; ++i) {
        indices[i] = i * 5 % 16;
        rgb[i] = 0x102030u * i + 0x0A0B0C;
    }
    const std::vector<uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF,
                                           0xFFFF00, 0x00FFFF, 0xFF00FF, 0xFFFFFF};
    struct Seed {
        const char* name;
        wv::BmpSpec spec;
        bool indexed;
    };
    std::vector<Seed> seeds;
    const auto add = [&](const char* name, int bits, bool indexed) {
        wv::BmpSpec spec;
        spec.width = 4;
        spec.height = 3;
        spec.bits = bits;
        if (indexed)
            spec.palette =
                std::vector<uint32_t>(palette.begin(), palette.begin() + (bits == 1 ? 2 : 8));
        seeds.push_back({name, spec, indexed});
        return &seeds.back().spec;
    };
    add("bits1", 1, true);
    add("bits4", 4, true);
    add("bits8", 8, true)->clrUsed = 5;
    add("bits16", 16, false);
    add("bits24", 24, false);
    add("bits32", 32, false)->topDown = true;
    {
        wv::BmpSpec* s = add("bitfields16", 16, false);
        s->compression = 3;
        s->masks[0] = 0xF800;
        s->masks[1] = 0x07E0;
        s->masks[2] = 0x001F;
    }
    {
        wv::BmpSpec* s = add("bitfields32-v5", 32, false);
        s->compression = 3;
        s->headerSize = 124;
        s->masks[0] = 0x3FF00000;
        s->masks[1] = 0x000FFC00;
        s->masks[2] = 0x000003FF;
    }
    add("core8", 8, true)->headerSize = 12;
    add("v4-24", 24, false)->headerSize = 108;
    add("cut24", 24, false)->cutFromEnd = 2;
    for (const Seed& seed : seeds) {
        std::vector<uint32_t> pixels = indices;
        if (!seed.indexed)
            pixels = rgb;
        if (seed.spec.bits == 1)
            for (uint32_t& p : pixels)
                p &= 1;
        if (seed.spec.bits == 16)
            for (uint32_t& p : pixels)
                p &= 0xFFFF;
        Write("bmp_reader", seed.name, wv::MakeBmp(seed.spec, pixels));
    }
}

// PNG pictures of several forms, each for both output paths.
void PngSeeds() {
    struct Seed {
        const char* name;
        uint8_t colorType, bitDepth;
        bool interlaced;
        bool trns;
    };
    const Seed seeds[] = {
        {"grey1", 0, 1, false, false},    {"grey16-trns", 0, 16, false, true},
        {"rgb8", 2, 8, false, false},     {"palette4-trns", 3, 4, false, true},
        {"ga8-adam7", 4, 8, true, false}, {"rgba16-adam7", 6, 16, true, false},
    };
    for (const Seed& seed : seeds) {
        wv::PngSpec spec;
        spec.width = 13;
        spec.height = 9;
        spec.colorType = seed.colorType;
        spec.bitDepth = seed.bitDepth;
        spec.interlaced = seed.interlaced;
        if (seed.colorType == 3) {
            for (int i = 0; i < (1 << seed.bitDepth) * 3; ++i)
                spec.palette.push_back(static_cast<uint8_t>(i * 17));
        }
        if (seed.trns)
            spec.trns = seed.colorType == 3 ? std::vector<uint8_t>{0, 128, 255}
                                            : std::vector<uint8_t>{0, 0};
        const std::vector<uint8_t> png = wv::MakePng(spec, wv::PngTestRows(spec));
        for (const uint8_t path : {0, 1}) {
            std::vector<uint8_t> input{static_cast<uint8_t>(path | 0x40)};
            input.insert(input.end(), png.begin(), png.end());
            Write("png_decode", std::string(seed.name) + (path ? "-composite" : "-bitmap"), input);
        }
    }
}

// The orientation target's input: 0 and an Exif block, or 1 and a JPEG's
// start with the block in its Exif segment.
void OrientationSeeds() {
    const std::vector<uint8_t> jpeg =
        wv::MakeJpeg(8, 8, wv::JpegColor::Grey, wv::TestPicture(8, 8, 1), {.quality = 50});
    const struct {
        const char* name;
        wv::ExifTag tag;
    } seeds[] = {
        {"intel6", {wv::ByteOrder::Intel, 6}},       {"motorola8", {wv::ByteOrder::Motorola, 8}},
        {"intel3", {wv::ByteOrder::Intel, 3}},       {"motorola5", {wv::ByteOrder::Motorola, 5}},
        {"out-of-range", {wv::ByteOrder::Intel, 9}},
    };
    for (const auto& seed : seeds) {
        const std::vector<uint8_t> tiff = wv::ExifTiff(seed.tag);
        std::vector<uint8_t> input{0};
        input.insert(input.end(), tiff.begin(), tiff.end());
        Write("orientation", std::string(seed.name) + "-exif", input);
        const std::vector<uint8_t> tagged = wv::WithSegment(jpeg, wv::ExifSegment(tiff), true);
        input = {1};
        input.insert(input.end(), tagged.begin(), tagged.end());
        Write("orientation", std::string(seed.name) + "-jpeg", input);
    }
    // An empty block: an empty eXIf chunk and an Exif segment with nothing after its name.
    Write("orientation", "empty-exif", {0});
}

// The shape reader's input: a file. Pictures of each kind, turned and not, and PNGs whose chunk
// claims nearly 4 GiB: one that the walk must not step over, and an eXIf chunk whose held bytes
// would turn the picture.
void ShapeSeeds() {
    Write("picture_shape", "bmp", wv::MakeBmp24(3, 5, std::vector<uint32_t>(15, 0x102030)));
    wv::PngSpec spec;
    spec.width = 6;
    spec.height = 4;
    const std::vector<uint8_t> png = wv::MakePng(spec, wv::PngTestRows(spec));
    const std::vector<uint8_t> turned = wv::ExifTiff({.value = 6});
    Write("picture_shape", "png", png);
    Write("picture_shape", "png-turned", wv::InsertBeforeIdat(png, wv::PngChunk("eXIf", turned)));
    Write("picture_shape", "png-long-chunk",
          wv::InsertBeforeIdat(png, wv::PngChunkClaiming("tEXt", 0xFFFFFFF4, {'a', 0, 'b'})));
    Write("picture_shape", "png-long-exif",
          wv::InsertBeforeIdat(png, wv::PngChunkClaiming("eXIf", 0xFFFFFFF4, turned)));
    const std::vector<uint8_t> jpeg =
        wv::MakeJpeg(8, 6, wv::JpegColor::Grey, wv::TestPicture(8, 6, 1), {.quality = 50});
    Write("picture_shape", "jpeg", jpeg);
    Write("picture_shape", "jpeg-turned",
          wv::WithSegment(jpeg, wv::ExifSegment(wv::ExifTiff({wv::ByteOrder::Motorola, 8})), true));
}

void TextSeeds() {
    WriteText("desktop_color", "plain", "58 110 165");
    WriteText("desktop_color", "bases", " 0x3A\t0156 -91");
    WriteText("desktop_color", "odd", "+0X 09 4294967551");
    WriteText("desktop_color", "short", "255");

    WriteText("interval_text", "plain", "15");
    WriteText("interval_text", "trailing", " \t+30 minutes");
    WriteText("interval_text", "negative", "-2147483649");
    WriteText("interval_text", "long", "000000000000000000001440");
}

// One registry record: name byte, type byte, 16-bit length, data.
// The online pictures' readers: feeds of each kind, the picture of the day's document, side
// records and the remembered state.
void OnlineSeeds() {
    WriteText("picture_feed", "rss",
              "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><ttl>720</ttl><item>"
              "<title>Dawn</title><link>https://s.example/dawn</link><author>Ann</author>"
              "<enclosure url=\"https://s.example/dawn.jpg\" type=\"image/jpeg\"/></item>"
              "</channel></rss>");
    WriteText("picture_feed", "media",
              "<rss xmlns:media=\"http://search.yahoo.com/mrss/\" "
              "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><channel><item><dc:creator>B"
              "</dc:creator><media:group><media:content url=\"https://m.example/l\" "
              "medium=\"image\" width=\"40\" height=\"20\"/></media:group><media:title>H"
              "</media:title><media:license>CC0</media:license></item></channel></rss>");
    WriteText("picture_feed", "atom",
              "<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry><title>Hills</title>"
              "<author><name>Dee</name></author><rights>CC0</rights>"
              "<link href=\"https://a.example/h\"/><link rel=\"enclosure\" type=\"image/png\" "
              "href=\"https://a.example/h.png\"/></entry></feed>");
    WriteText("picture_feed", "entities",
              "<!DOCTYPE rss [<!ENTITY a \"aa\"><!ENTITY b \"&a;&a;\">]><rss><channel><item>"
              "<title>&b;</title></item></channel></rss>");
    WriteText("picture_of_the_day", "day",
              "{\"image\": {\"title\": \"File:Day.jpg\", \"file_page\": "
              "\"https://c.example/Day\", \"image\": {\"source\": \"https://u.example/d.jpg\", "
              "\"width\": 6000, \"height\": 4000}, \"thumbnail\": {\"source\": "
              "\"https://u.example/t.jpg\", \"width\": 640, \"height\": 427}, \"artist\": "
              "{\"text\": \"Eve\"}, \"license\": {\"type\": \"CC BY-SA 4.0\"}}}");
    WriteText("picture_of_the_day", "none", "{\"tfa\": {\"title\": \"x\"}, \"image\": null}");
    WriteText(
        "side_record", "record",
        "Title: Dawn\r\nAuthor: Ann\r\nLicence: CC BY 4.0\r\nSource: https://s.example/d\r\n");
    WriteText("side_record", "state",
              "source\tpicture of the day\t1799020800\t1799020800\t0\t0\t1\t\n"
              "source\thttps://f.example/rss\t1799020800\t0\t2\t720\t0\tHTTP 404\n"
              "picture\t0123456789abcdef.jpg\t1000\t1799020800\t0\n"
              "picture\tfedcba9876543210.png\t2000\t1799000000\t1\n");
}

void Record(std::vector<uint8_t>& out, uint8_t name, uint8_t type,
            const std::vector<uint8_t>& data) {
    out.push_back(name);
    out.push_back(type);
    out.push_back(static_cast<uint8_t>(data.size()));
    out.push_back(static_cast<uint8_t>(data.size() >> 8));
    out.insert(out.end(), data.begin(), data.end());
}

std::vector<uint8_t> Sz(const std::string& text) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

void RegistrySeeds() {
    enum : uint8_t {
        Interval,
        TempBitmap,
        BackgroundPath,
        RecurseDirs,
        ImageTypeBMP,
        ImageTypeJPEG,
        OrderRandom,
        MultiMon,
        Capitals = 0x08,
        Other = 0x10
    };
    // What the program itself writes.
    std::vector<uint8_t> saved{0};
    Record(saved, Interval, 4, {30, 0, 0, 0});
    Record(saved, TempBitmap, 1, Sz("C:\\Temp\\wallpaper.bmp"));
    Record(saved, BackgroundPath, 1, Sz("D:\\Pictures"));
    Record(saved, RecurseDirs, 4, {0, 0, 0, 0});
    Record(saved, ImageTypeBMP, 4, {1, 0, 0, 0});
    Record(saved, ImageTypeJPEG, 4, {1, 0, 0, 0});
    Record(saved, OrderRandom, 4, {0, 0, 0, 0});
    Record(saved, MultiMon, 4, {1, 0, 0, 0});
    Write("registry", "saved", saved);

    // Wrong types and sizes.
    std::vector<uint8_t> odd{0x10};
    Record(odd, Interval, 4, {1, 2});
    Record(odd, Interval | Capitals, 11, {5, 0, 0, 0, 0, 0, 0, 0});
    Record(odd, TempBitmap, 2, {'%', 'T', 'E', 'M', 'P', '%'});
    Record(odd, BackgroundPath, 3, Sz("C:\\"));
    Record(odd, RecurseDirs, 5, {0, 0, 0, 1});
    Record(odd, MultiMon, 4, {1, 0, 0, 0, 0});
    Record(odd, OrderRandom | Other, 4, {1, 0, 0, 0});
    Record(odd, ImageTypeBMP, 1, {});
    Write("registry", "odd", odd);

    std::vector<uint8_t> locked{0x0F};
    Record(locked, Interval, 4, {7, 0, 0, 0});
    Write("registry", "locked", locked);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    root = argv[1];
    JpegSeeds();
    BmpSeeds();
    PngSeeds();
    OrientationSeeds();
    ShapeSeeds();
    TextSeeds();
    RegistrySeeds();
    OnlineSeeds();
    return 0;
}
