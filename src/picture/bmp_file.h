#pragma once
// Writing a picture as an uncompressed Windows bitmap file (the temporary
// bitmap): headers first, then each row at its place, bottom row first.
#include "files.h"
#include "image.h"

#include <cstdint>
#include <vector>

namespace wv {

// An ImageSink that writes the bitmap through an OutputFile. Rows may come in
// any order; consecutive top-down rows are held back and written as one block
// (they lie next to each other, in reverse, in the bottom-up file), so a large
// picture costs a few hundred writes rather than one per row. The caller
// commits the file after End. It takes a picture in pieces of rows as well
// (Pieces), each written at its place, once the first piece has written the
// whole pixel area as zeros. Throws what the file throws
// ("Stream write error") and Error("Out of system resources") from Begin for
// a picture that does not fit a bitmap.
class BmpFileSink : public ImageSink, private RowPieces {
public:
    explicit BmpFileSink(OutputFile& file);

    void Begin(const ImageFormat& format) override;
    RowPieces* Pieces() override;
    void Row(uint32_t y, const uint8_t* pixels) override;
    void End() override;

private:
    void Piece(uint32_t y, uint32_t x, const uint8_t* pixels, uint32_t count) override;
    void Flush();

    OutputFile& file_;
    uint32_t height_ = 0;
    uint64_t stride_ = 0;
    size_t rowBytes_ = 0;
    size_t pixelBytes_ = 3;
    bool inPieces_ = false;
    uint64_t offBits_ = 0;
    // Room for batchRows_ rows; the batch's first (topmost) row sits in the
    // last slot, so the rows held fill the end of the buffer in file order.
    std::vector<uint8_t> batch_;
    uint32_t batchRows_ = 0;
    uint32_t batchFirst_ = 0;
    uint32_t batchCount_ = 0;
};

} // namespace wv
