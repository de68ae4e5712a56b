#pragma once
// Pictures travel row by row from a decoder into a sink (the temporary bitmap
// file, or one display's area of the composite), so no full-size copy of a
// picture is ever held.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace wv {

struct ImageFormat {
    uint32_t width = 0;
    uint32_t height = 0;
    int bitsPerPixel = 24; // 24: blue, green, red per pixel; 8: colour-table index
    // For 8 bits: the colour table, 0x00RRGGBB (blue in the low byte), as the
    // entries of a BMP colour table. Empty for 24 bits.
    std::vector<uint32_t> colorTable;
};

// A part of a picture: columns [left, right) of rows [top, bottom).
struct PictureWindow {
    uint32_t left = 0, top = 0, right = 0, bottom = 0;
};

// What a sink that writes each row at its own place (a bitmap file) offers
// a source that has rows only in pieces: see ImageSink::Pieces.
class RowPieces {
public:
    virtual ~RowPieces() = default;
    // count pixels of row y from column x on.
    virtual void Piece(uint32_t y, uint32_t x, const uint8_t* pixels, uint32_t count) = 0;
};

class ImageSink {
public:
    virtual ~ImageSink() = default;
    // Asked at most once, before Begin, by a decoder that can hand out the
    // picture reduced at little cost by a factor of its own choosing: width and
    // height come in as the picture's size and go out as the least size the
    // sink can use without losing detail. Begin then describes what the
    // decoder chose, no smaller than that on either axis. By default the sink
    // wants the full size.
    virtual void LeastUsefulSize(uint32_t& width, uint32_t& height) {
        static_cast<void>(width);
        static_cast<void>(height);
    }
    // Asked at most once, after LeastUsefulSize and before Begin, by a decoder
    // that can leave parts of the picture out at little cost: width and
    // height are the size Begin will describe; the answer is the part the
    // sink reads. The decoder may then leave out rows outside it, and in the
    // rows it hands out the columns outside it may hold anything. By default
    // the sink reads the whole picture.
    virtual PictureWindow ShownPart(uint32_t width, uint32_t height) {
        return {0, 0, width, height};
    }
    // Called once, before the first row.
    virtual void Begin(const ImageFormat& format) = 0;
    // Asked after Begin by a source that has the picture's rows only in
    // pieces: a sink that writes each row at its place takes the whole
    // picture as pieces of rows instead of Row calls, each pixel once, in any
    // order, from one thread at a time, and then End. nullptr (the default)
    // when it cannot; the source then gives rows as usual.
    virtual RowPieces* Pieces() { return nullptr; }
    // Row y, counted from the top; width × bitsPerPixel / 8 bytes. The
    // pointer is valid only during the call.
    virtual void Row(uint32_t y, const uint8_t* pixels) = 0;
    // Asked after Begin by a source that can make its rows straight in
    // memory of the sink's (a decoder), before each group of rows: room for
    // the next rows, count comes in as how many the source would make and
    // goes out as how many the room holds (at least one), each row stride
    // bytes after the one before. The source fills the first rows of the
    // room and hands them over with RowsPut, or asks again. nullptr (the
    // default) when the sink has no room to offer; the source then calls
    // Row.
    virtual uint8_t* RowRoom(uint32_t& count, size_t& stride) {
        static_cast<void>(count);
        static_cast<void>(stride);
        return nullptr;
    }
    // Rows y to y + count - 1 are the first count rows of the room that
    // RowRoom gave last: the sink takes them as it would take as many calls
    // of Row.
    virtual void RowsPut(uint32_t y, uint32_t count) {
        static_cast<void>(y);
        static_cast<void>(count);
    }
    // Called once after the last row of a picture that decoded completely; a
    // sink that holds rows back must hand them on here. Not called when the
    // decoding fails.
    virtual void End() {}
};

// Where the red of a pixel of four bytes stands: first (red, green, blue, opacity) or third
// (blue, green, red, opacity).
enum class ChannelOrder { Rgba, Bgra };

// A row of width pixels of four bytes, the opacity last and not premultiplied, as blue, green,
// red, blended over background (0x00BBGGRR), each channel rounded.
void BlendRowOver(const uint8_t* in, uint8_t* out, uint32_t width, ChannelOrder order,
                  uint32_t background);

// The 256 entries of an 8-bit picture's colour table as blue, green, red, three bytes each;
// indices past the table are black.
std::vector<uint8_t> ColourTableBgr(const std::vector<uint32_t>& colorTable);

// The largest pixel area (stride × height, in bytes) of a bitmap this program
// makes. A BMP file records its size in 32 bits, so file and pixel sizes must
// stay below 4 GiB; the 32-bit product also keeps to 1 GiB, as the desktop
// loads the whole bitmap into an address space of 2 GiB.
constexpr uint64_t kMaxBitmapPixelBytes =
    sizeof(void*) >= 8 ? 0xFFFFFFFFull - 54 - 4 * 256 : (1ull << 30);

// True when a bitmap of this size and depth stays within kMaxBitmapPixelBytes.
bool BitmapFits(uint32_t width, uint32_t height, int bitsPerPixel);

// The stride of a BMP row: ((width × bits + 31) / 32) × 4.
uint64_t BmpStride(uint32_t width, int bitsPerPixel);
// The 54 bytes of file and information header plus the 4 × N bytes of the
// colour table (N = 2^bitsPerPixel whenever bitsPerPixel <= 8, so 256 for 8
// bits, the table padded with zero entries and cut at N; 0 otherwise).
// Throws Error("Out of system resources") when !BitmapFits.
std::vector<uint8_t> BmpHeaders(uint32_t width, uint32_t height, int bitsPerPixel,
                                const std::vector<uint32_t>& colorTable);

} // namespace wv
