/*
 * Tests ReadWholeFile with an in-memory file whose told size is set apart from the bytes it holds.
 * Matching sizes must give back the exact bytes, and a size that is too large must end in an Error
 * with the expected message.
 */
#include "error.h"
#include "file_util.h"

#include <gtest/gtest.h>

#include <cstring>

namespace wv {
namespace {

// A file that tells a size and hands out its bytes in small pieces, possibly
// fewer bytes than it told.
struct PieceFile : InputFile {
    PieceFile(std::vector<uint8_t> bytes, uint64_t told) : bytes(std::move(bytes)), told(told) {}
    uint64_t Size() override { return told; }
    size_t Read(void* buffer, size_t size) override {
        // At most 7 bytes go out per call, so 100 bytes take at least 15 reads; once position
        // reaches the end, this gives 0.
        const size_t n = std::min({size, bytes.size() - position, size_t{7}});
        // An empty vector's data() may be null, which memcpy must not be given even for zero
        // bytes.
        if (n > 0)
            std::memcpy(buffer, bytes.data() + position, n);
        position += n;
        return n;
    }
    void Rewind() override { position = 0; }
    std::vector<uint8_t> bytes;
    uint64_t told;
    size_t position = 0;
};

TEST(ReadWholeFile, GathersTheToldSizeFromShortReads) {
    std::vector<uint8_t> bytes(100);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i);
    PieceFile file(bytes, bytes.size());
    EXPECT_EQ(ReadWholeFile(file), bytes);
    PieceFile empty({}, 0);
    EXPECT_TRUE(ReadWholeFile(empty).empty());
}

TEST(ReadWholeFile, FailsWhenTheFileEndsEarlyOrCannotBeHeld) {
    // No buffer can hold UINT64_MAX bytes, so that case expects the resource message, not the read
    // error.
    const struct {
        size_t has;
        uint64_t told;
        const char* message;
    } cases[] = {
        {50, 100, "Stream read error"},
        {0, 1, "Stream read error"},
        {0, UINT64_MAX, "Out of system resources"},
    };
    for (const auto& c : cases) {
        PieceFile file(std::vector<uint8_t>(c.has, 1), c.told);
        try {
            ReadWholeFile(file);
            // Reached only if nothing was thrown; it records the failure and lets the remaining
            // cases run.
            ADD_FAILURE() << "no error for " << c.told;
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

} // namespace
} // namespace wv
