// Decodes JPEG files into bitmaps the way a wallpaper change does, with the
// Windows build's own libjpeg, for jpeg_decode_matches_native.sh to compare
// with the Linux build's decoder.
//
//   decode_jpeg DEPTH IN.jpg OUT.bmp [DEPTH IN.jpg OUT.bmp ...]
// DEPTH is "24" for a true-colour screen or "8" for a 256-colour one.
#include "bmp_file.h"
#include "error.h"
#include "image.h"
#include "jpeg_decoder.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Writes straight into the file; the comparison only needs the bytes.
class StdioFile : public wv::OutputFile {
public:
    explicit StdioFile(std::FILE* file) : file_(file) {}
    void WriteAt(uint64_t offset, const void* data, size_t size) override {
        if (_fseeki64(file_, static_cast<long long>(offset), SEEK_SET) != 0 ||
            std::fwrite(data, 1, size, file_) != size)
            throw wv::Error("Stream write error");
    }
    // The bitmap sink never reads back what it wrote.
    void ReadAt(uint64_t, void*, size_t) override { throw wv::Error("Stream read error"); }
    void Commit() override {}

private:
    std::FILE* file_;
};

std::vector<uint8_t> ReadAll(const char* path) {
    std::vector<uint8_t> bytes;
    if (std::FILE* in = std::fopen(path, "rb")) {
        uint8_t buffer[65536];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + got);
        std::fclose(in);
    }
    return bytes;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4 || (argc - 1) % 3 != 0) {
        std::fprintf(stderr, "usage: decode_jpeg DEPTH IN.jpg OUT.bmp [...]\n");
        return 2;
    }
    int status = 0;
    for (int i = 1; i < argc; i += 3) {
        const bool screenAbove8Bits = std::strcmp(argv[i], "8") != 0;
        const std::vector<uint8_t> jpeg = ReadAll(argv[i + 1]);
        std::FILE* out = std::fopen(argv[i + 2], "wb");
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", argv[i + 2]);
            return 1;
        }
        try {
            StdioFile file(out);
            wv::BmpFileSink sink(file);
            wv::DecodeJpeg(jpeg.data(), jpeg.size(), screenAbove8Bits, sink);
        } catch (const wv::Error& error) {
            std::fprintf(stderr, "%s: %s\n", argv[i + 1], error.what());
            status = 1;
        }
        std::fclose(out);
    }
    return status;
}
