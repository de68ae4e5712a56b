// The sink that hands rows to a second thread: what the sink behind it sees,
// and how failures on either side come back.
#include "error.h"
#include "image.h"
#include "threaded_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace wv {
namespace {

// Records every call, with the bytes of each row and the thread that made it.
// Slow (a short sleep) on rows divisible by slowEvery, so that the row
// buffers fill up; throws Error on row failAt.
class RecordingSink : public ImageSink {
public:
    void LeastUsefulSize(uint32_t& width, uint32_t& height) override {
        calls.push_back("least " + std::to_string(width) + "x" + std::to_string(height));
        width /= 2;
        height /= 2;
    }
    PictureWindow ShownPart(uint32_t width, uint32_t height) override {
        calls.push_back("shown " + std::to_string(width) + "x" + std::to_string(height));
        return {1, 2, width - 1, height - 2};
    }
    void Begin(const ImageFormat& format) override {
        calls.push_back("begin " + std::to_string(format.width) + "x" +
                        std::to_string(format.height) + "x" + std::to_string(format.bitsPerPixel));
        rowBytes = size_t{format.width} * format.bitsPerPixel / 8;
    }
    void Row(uint32_t y, const uint8_t* pixels) override {
        if (slowEvery != 0 && y % slowEvery == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (y == failAt) {
            throw Error("Stream write error");
        }
        calls.push_back("row " + std::to_string(y));
        rows.emplace_back(pixels, pixels + rowBytes);
        rowThreads.push_back(std::this_thread::get_id());
    }
    void End() override { calls.push_back("end"); }

    uint32_t slowEvery = 0;
    uint32_t failAt = UINT32_MAX;
    size_t rowBytes = 0;
    std::vector<std::string> calls;
    std::vector<std::vector<uint8_t>> rows;
    std::vector<std::thread::id> rowThreads;
};

// The bytes of row y: different in every row and column.
std::vector<uint8_t> RowBytes(uint32_t y, size_t size) {
    std::vector<uint8_t> row(size);
    for (size_t x = 0; x < size; ++x) {
        row[x] = static_cast<uint8_t>(y * 31 + x * 7);
    }
    return row;
}

// How a decoder hands its rows over.
enum class Handing {
    Rows,   // Row for each, from one buffer that it overwrites for each row
    InRoom, // made straight in the sink's room, a few at a time, where it has room (RowRoom)
};

// What a decoder does: asks, begins, hands out rows 0 .. rows - 1, and ends.
void Decode(ImageSink& sink, uint32_t width, uint32_t height, int bits, uint32_t rows, bool end,
            Handing handing = Handing::Rows) {
    uint32_t w = width, h = height;
    sink.LeastUsefulSize(w, h);
    const PictureWindow part = sink.ShownPart(width, height);
    EXPECT_EQ(part.left, 1u);
    EXPECT_EQ(part.bottom, height - 2);
    ImageFormat format;
    format.width = width;
    format.height = height;
    format.bitsPerPixel = bits;
    sink.Begin(format);
    std::vector<uint8_t> buffer(size_t{width} * bits / 8);
    for (uint32_t y = 0; y < rows;) {
        // Five rows at most, so that some groups reach past the end of the ring.
        uint32_t count = std::min(5u, rows - y);
        size_t stride = 0;
        uint8_t* room = handing == Handing::InRoom ? sink.RowRoom(count, stride) : nullptr;
        if (room != nullptr) {
            EXPECT_GE(count, 1u);
            EXPECT_LE(count, std::min(5u, rows - y));
            EXPECT_GE(stride, buffer.size());
            for (uint32_t i = 0; i < count; ++i) {
                const std::vector<uint8_t> row = RowBytes(y + i, buffer.size());
                std::memcpy(room + stride * i, row.data(), row.size());
            }
            sink.RowsPut(y, count);
            y += count;
            continue;
        }
        const std::vector<uint8_t> row = RowBytes(y, buffer.size());
        std::memcpy(buffer.data(), row.data(), row.size());
        sink.Row(y, buffer.data());
        std::memset(buffer.data(), 0xEE, buffer.size());
        ++y;
    }
    if (end) {
        sink.End();
    }
}

TEST(ThreadedSink, TheSinkBehindSeesWhatItWouldSeeDirectlyWithRowsOnAnotherThread) {
    struct Case {
        uint32_t width, height;
        int bits;
        uint32_t slowEvery;
    };
    // Fast and slow takers (the buffers full), 24- and 8-bit rows, fewer rows
    // than buffers.
    const Case cases[] = {{37, 300, 24, 0}, {37, 300, 24, 7}, {64, 120, 8, 3}, {5, 4, 24, 0}};
    for (const Case& c : cases) {
        for (const Handing handing : {Handing::Rows, Handing::InRoom}) {
            SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) +
                         (handing == Handing::InRoom ? " in the room" : ""));
            RecordingSink direct, behind;
            behind.slowEvery = c.slowEvery;
            Decode(direct, c.width, c.height, c.bits, c.height, true, handing);
            {
                ThreadedSink threaded(behind);
                Decode(threaded, c.width, c.height, c.bits, c.height, true, handing);
            }
            EXPECT_EQ(behind.calls, direct.calls);
            EXPECT_EQ(behind.rows, direct.rows);
            for (const std::thread::id& id : behind.rowThreads) {
                EXPECT_NE(id, std::this_thread::get_id());
            }
        }
    }
}

// Rows in the room and rows handed over one by one may follow each other.
TEST(ThreadedSink, RowsInTheRoomAndHandedOverMix) {
    RecordingSink direct, behind;
    behind.slowEvery = 11;
    ImageFormat format;
    format.width = 9;
    format.height = 200;
    const auto decode = [&format](ImageSink& sink) {
        sink.Begin(format);
        for (uint32_t y = 0; y < format.height;) {
            uint32_t count = 1 + y % 4;
            size_t stride = 0;
            uint8_t* room = y % 3 == 0 ? sink.RowRoom(count, stride) : nullptr;
            if (room == nullptr) {
                sink.Row(y, RowBytes(y, 27).data());
                ++y;
                continue;
            }
            for (uint32_t i = 0; i < count; ++i) {
                std::memcpy(room + stride * i, RowBytes(y + i, 27).data(), 27);
            }
            sink.RowsPut(y, count);
            y += count;
        }
        sink.End();
    };
    decode(direct);
    {
        ThreadedSink threaded(behind);
        decode(threaded);
    }
    EXPECT_EQ(behind.calls, direct.calls);
    EXPECT_EQ(behind.rows, direct.rows);
}

TEST(ThreadedSink, AFailureBehindComesBackToTheDecoder) {
    // At a later row, or at End when the rows are all handed over by then.
    for (const uint32_t rows : {200u, 20u}) {
        for (const Handing handing : {Handing::Rows, Handing::InRoom}) {
            RecordingSink behind;
            behind.failAt = 10;
            ThreadedSink threaded(behind);
            try {
                Decode(threaded, 16, rows, 24, rows, true, handing);
                ADD_FAILURE() << "no failure came back";
            } catch (const Error& error) {
                EXPECT_STREQ(error.what(), "Stream write error");
            }
            ASSERT_EQ(behind.rows.size(), 10u);
            EXPECT_EQ(behind.calls.back(), "row 9"); // no row after the failure, no End
        }
    }
}

TEST(ThreadedSink, AGivenUpDecodingLeavesEveryRowTakenOnceTheSinkIsGone) {
    RecordingSink behind;
    behind.slowEvery = 2;
    {
        ThreadedSink threaded(behind);
        Decode(threaded, 16, 100, 24, 40, false); // the decoder fails after 40 rows
    }
    EXPECT_EQ(behind.rows.size(), 40u);
    EXPECT_EQ(behind.calls.back(), "row 39");

    // A second decoder may begin again on the same sink.
    RecordingSink again;
    {
        ThreadedSink threaded(again);
        Decode(threaded, 16, 100, 24, 30, false);
        Decode(threaded, 8, 6, 24, 6, true);
    }
    ASSERT_EQ(again.rows.size(), 36u);
    EXPECT_EQ(again.rows.back(), RowBytes(5, 24));
    EXPECT_EQ(again.calls.back(), "end");
}

} // namespace
} // namespace wv
