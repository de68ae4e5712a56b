/*
 * Tests the bitmap writer from its arithmetic up: row stride and size limit, then the header
 * bytes, then the sink that turns rows or pieces into a bottom-up file. The sink writes either to
 * the in-memory file system, where the finished bytes are compared or a full disk is imitated, or
 * to a recorder that shows the offset and size of the writes. The expected files take their
 * headers from BmpHeaders, so their comparison relies on the header test for those bytes. A sink
 * is driven in the order Begin, rows or pieces, End, and the file is committed before it is read
 * back.
 */
#include "bmp_file.h"
#include "bmp_fixtures.h"
#include "error.h"
#include "memory_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>

namespace wv {
namespace {

// Five 24-bit pixels are 15 bytes and give 16; 33 one-bit pixels are 5 bytes and give 8. The
// widest case needs more than 32 bits, so the result must be computed in 64.
TEST(BmpFile, StrideIsTheRowRoundedUpToFourBytes) {
    const struct {
        uint32_t width;
        int bits;
        uint64_t stride;
    } cases[] = {
        {1, 24, 4}, {3, 24, 12}, {4, 24, 12}, {5, 24, 16},
        {1, 8, 4},  {4, 8, 4},   {5, 8, 8},   {1, 32, 4},
        {3, 16, 8}, {2, 16, 4},  {1, 1, 4},   {32, 1, 4},
        {33, 1, 8}, {9, 4, 8},   {0, 24, 0},  {0xFFFFFFFF, 32, 0x3FFFFFFFCull},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BmpStride(c.width, c.bits), c.stride) << c.width << " × " << c.bits;
}

TEST(BmpFile, HeadersFollowTheLayout) {
    const struct {
        int bits;
        uint32_t entries;
    } cases[] = {{1, 2}, {4, 16}, {8, 256}, {16, 0}, {24, 0}, {32, 0}};
    // The second entry has a non-zero top byte to show that it does not reach the file.
    const std::vector<uint32_t> table = {0x00102030, 0xFF405060};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        const std::vector<uint8_t> h = BmpHeaders(7, 5, c.bits, table);
        // The file header takes 14 bytes, the info header 40 and a table entry 4, so the pixels of
        // an 8-bit bitmap start at 54 + 1024 = 1078.
        const uint32_t offBits = 54 + 4 * c.entries;
        // At 24 bits, 7 pixels are 21 bytes, padded to 24, and 5 rows make 120.
        const uint32_t imageSize = static_cast<uint32_t>(BmpStride(7, c.bits) * 5);
        ASSERT_EQ(h.size(), offBits);
        EXPECT_EQ(h[0], 'B');
        EXPECT_EQ(h[1], 'M');
        EXPECT_EQ(U32(h, 2), offBits + imageSize);
        EXPECT_EQ(U32(h, 6), 0u);
        EXPECT_EQ(U32(h, 10), offBits);
        EXPECT_EQ(U32(h, 14), 40u);
        EXPECT_EQ(U32(h, 18), 7u);
        // A positive height marks the rows as stored bottom up.
        EXPECT_EQ(U32(h, 22), 5u);
        EXPECT_EQ(U16(h, 26), 1u);
        EXPECT_EQ(U16(h, 28), c.bits);
        EXPECT_EQ(U32(h, 30), 0u);
        EXPECT_EQ(U32(h, 34), imageSize);
        EXPECT_EQ(U32(h, 38), 0u);
        EXPECT_EQ(U32(h, 42), 0u);
        // The count is that of the full table although only two entries were passed, and it is 0
        // above 8 bits, where the passed table is ignored.
        EXPECT_EQ(U32(h, 46), c.entries);
        EXPECT_EQ(U32(h, 50), 0u);
        if (c.entries > 0) {
            // Blue, green, red, 0; the fourth byte is always 0; the rest zero.
            EXPECT_EQ(std::vector<uint8_t>(h.begin() + 54, h.begin() + 62),
                      (std::vector<uint8_t>{0x30, 0x20, 0x10, 0, 0x60, 0x50, 0x40, 0}));
            // For 1 bit the table ends at 62, so this range is empty and the check holds
            // trivially.
            EXPECT_TRUE(std::all_of(h.begin() + 62, h.end(), [](uint8_t b) { return b == 0; }));
        }
    }
}

TEST(BmpFile, AColourTableLongerThanTheDepthAllowsIsCut) {
    // One bit allows two entries, hence 54 + 8 = 62 bytes. Byte 58 is the blue of the second
    // entry, which shows that the third was dropped and not the first.
    const std::vector<uint8_t> h = BmpHeaders(1, 1, 1, {0x111111, 0x222222, 0x333333});
    ASSERT_EQ(h.size(), 62u);
    EXPECT_EQ(h[58], 0x22);
}

TEST(BmpFile, ABitmapBeyondTheSizeLimitIsRefused) {
    // These pixels take exactly 2^30 bytes. Comparing with the constant keeps the check valid if
    // the limit is changed.
    EXPECT_TRUE(BitmapFits(16384, 16384, 32) == (kMaxBitmapPixelBytes >= (uint64_t{1} << 30)));
    // The stride is 196500, so the pixels come to about 12.9 GB, more than 32 bits can count.
    EXPECT_FALSE(BitmapFits(65500, 65500, 24));
    // The product is close to 2^66 and does not even fit in 64 bits.
    EXPECT_FALSE(BitmapFits(0xFFFFFFFF, 0xFFFFFFFF, 32));
    // Without rows there are no pixel bytes, however wide the picture is.
    EXPECT_TRUE(BitmapFits(0xFFFFFFFF, 0, 32));
    try {
        BmpHeaders(65500, 65500, 24, {});
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Out of system resources");
    }
}

// The file a sink makes of the rows, for a picture of width × height bytes
// per row in an 8-bit bitmap: headers, then the rows bottom up, padded.
std::vector<uint8_t> ExpectedFile(uint32_t width, const std::vector<std::vector<uint8_t>>& rows,
                                  const std::vector<uint32_t>& table) {
    std::vector<uint8_t> file = BmpHeaders(width, static_cast<uint32_t>(rows.size()), 8, table);
    const size_t stride = static_cast<size_t>(BmpStride(width, 8));
    // The last row of the picture comes first in the file.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        file.insert(file.end(), row->begin(), row->end());
        // A row of 5 bytes has stride 8 and gets three zeros.
        file.insert(file.end(), stride - row->size(), 0);
    }
    return file;
}

// Also when the rows come as pieces.
TEST(BmpFileSink, WritesRowsBottomUpWhateverOrderTheyCome) {
    const uint32_t width = 5, height = 7;
    std::vector<std::vector<uint8_t>> rows(height);
    // The values run from 1 to 101 and are all different, so a misplaced pixel shows and none
    // looks like zero padding.
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            rows[y].push_back(static_cast<uint8_t>(1 + y * 16 + x));
    const std::vector<uint32_t> table = {0x000000, 0xFFFFFF, 0x123456};

    std::vector<uint32_t> topDown(height);
    std::iota(topDown.begin(), topDown.end(), 0u);
    std::vector<uint32_t> shuffled = topDown;
    // The fixed seed keeps the order the same from run to run.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    std::vector<uint32_t> bottomUp(topDown.rbegin(), topDown.rend());
    for (const auto& order : {topDown, shuffled, bottomUp}) {
        for (bool inPieces : {false, true}) {
            MemoryFileSystem files;
            auto out = files.CreateReplacing("C:\\wallpaper.bmp");
            BmpFileSink sink(*out);
            sink.Begin({width, height, 8, table});
            // Asked for after Begin, and also when whole rows follow, so the request alone must
            // not disturb them.
            RowPieces* pieces = sink.Pieces();
            ASSERT_NE(pieces, nullptr);
            for (uint32_t y : order) {
                if (inPieces) {
                    // Each row as two pieces, the right one first; no
                    // piece writes a row's padding.
                    pieces->Piece(y, 2, rows[y].data() + 2, width - 2);
                    pieces->Piece(y, 0, rows[y].data(), 2);
                } else {
                    sink.Row(y, rows[y].data());
                }
            }
            // End comes before Commit, because the sink may still hold rows, and the path has no
            // content until the commit.
            sink.End();
            out->Commit();
            EXPECT_EQ(*files.Content("C:\\wallpaper.bmp"), ExpectedFile(width, rows, table));
        }
    }
}

// Keeps each write, to see how the sink spends them.
struct RecordingFile : OutputFile {
    void WriteAt(uint64_t offset, const void* data, size_t size) override {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        // A second write at the same offset replaces the first one here, while order keeps both.
        writes[offset] = std::vector<uint8_t>(bytes, bytes + size);
        order.emplace_back(offset, size);
    }
    // The sink never reads back what it wrote.
    void ReadAt(uint64_t, void*, size_t) override { throw Error("Stream read error"); }
    void Commit() override {}
    std::map<uint64_t, std::vector<uint8_t>> writes;
    std::vector<std::pair<uint64_t, size_t>> order;
};

TEST(BmpFileSink, WritesABigPictureInFewContiguousBlocks) {
    const uint32_t width = 4000, height = 300; // 12000-byte rows, 3.6 MB
    RecordingFile file;
    BmpFileSink sink(file);
    sink.Begin({width, height, 24, {}});
    std::vector<uint8_t> row(width * 3);
    for (uint32_t y = 0; y < height; ++y) {
        // The value wraps at 256, so row 256 is filled like row 0; the check below wraps in the
        // same way.
        std::fill(row.begin(), row.end(), static_cast<uint8_t>(y));
        sink.Row(y, row.data());
    }
    sink.End();

    EXPECT_LE(file.writes.size(), 10u);
    // Together the writes cover the file once, without gaps or overlaps, and
    // each row holds its own pixels.
    uint64_t next = 0;
    std::vector<uint8_t> whole;
    // The map runs by ascending offset, whatever the order of writing, so comparing with next
    // finds both gaps and overlaps.
    for (const auto& [offset, bytes] : file.writes) {
        EXPECT_EQ(offset, next);
        next = offset + bytes.size();
        whole.insert(whole.end(), bytes.begin(), bytes.end());
    }
    ASSERT_EQ(whole.size(), 54u + 12000u * height);
    for (uint32_t y = 0; y < height; ++y) {
        // Row 0 is stored last, at 54 + 299 * 12000 = 3588054.
        const size_t at = 54 + size_t{height - 1 - y} * 12000;
        EXPECT_EQ(whole[at], static_cast<uint8_t>(y));
        EXPECT_EQ(whole[at + 11999], static_cast<uint8_t>(y));
    }
}

// A picture in pieces: before its first piece, the whole pixel area is laid
// down from its start in large blocks, so that no piece lands past the end
// of the file or among holes.
TEST(BmpFileSink, LaysThePixelAreaDownBeforeTheFirstPiece) {
    const uint32_t width = 4000, height = 300;
    RecordingFile file;
    BmpFileSink sink(file);
    sink.Begin({width, height, 24, {}});
    const std::vector<uint8_t> pixels(30, 7);
    // Column and count are in pixels: 10 pixels from column 100 become 30 bytes at byte 300 of the
    // row.
    sink.Pieces()->Piece(0, 100, pixels.data(), 10); // the top row: the file's end
    sink.Pieces()->Piece(height - 1, 0, pixels.data(), 10);
    sink.End();

    const uint64_t end = 54 + uint64_t{12000} * height;
    // The least possible is the headers, one block and the two pieces.
    ASSERT_GE(file.order.size(), 4u);
    EXPECT_EQ(file.order.front(), (std::pair<uint64_t, size_t>{0, 54}));
    uint64_t next = 54;
    size_t i = 1;
    for (; i < file.order.size() && next < end; ++i) {
        EXPECT_EQ(file.order[i].first, next);
        // Blocks of 512 KiB or more, apart from a shorter last one, mean at most 7 for these 3.6
        // million bytes.
        EXPECT_GE(file.order[i].second, std::min<uint64_t>(512 * 1024, end - next));
        next += file.order[i].second;
    }
    EXPECT_EQ(next, end);
    // Exactly two writes remain, so a piece goes out as it is and End adds nothing.
    ASSERT_EQ(file.order.size(), i + 2);
    EXPECT_EQ(file.order[i], (std::pair<uint64_t, size_t>{end - 12000 + 300, 30}));
    EXPECT_EQ(file.order[i + 1], (std::pair<uint64_t, size_t>{54, 30}));
    // The piece shares its offset with the first block, so the map now holds the piece.
    EXPECT_EQ(file.writes.at(54)[0], 7);
}

TEST(BmpFileSink, AFullDiskEndsTheWriting) {
    const uint32_t width = 100, height = 100;
    std::vector<uint8_t> row(width * 3, 0x55);
    // The first limit runs out inside the 54 bytes of headers, the second after room for 50 of the
    // 100 rows of 300 bytes.
    for (uint64_t limit : {20u, 54u + 300u * 50u}) {
        MemoryFileSystem files;
        files.SetWriteLimit(limit);
        auto out = files.CreateReplacing("C:\\wallpaper.bmp");
        BmpFileSink sink(*out);
        try {
            sink.Begin({width, height, 24, {}});
            for (uint32_t y = 0; y < height; ++y)
                sink.Row(y, row.data());
            // Inside the try because held-back rows may reach the file only here.
            sink.End();
            ADD_FAILURE() << "no error at " << limit;
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "Stream write error");
        }
    }
}

} // namespace
} // namespace wv
