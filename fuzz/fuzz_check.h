#pragma once
// What the fuzz targets share: a check that stops the run with a message (a
// failed check is a finding, like a sanitizer report), and an image sink that
// holds a decoder to the order of calls the ImageSink interface promises.
#include "image.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace wv::fuzz {

[[noreturn]] inline void Fail(const char* file, int line, const char* what) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
    std::abort();
}

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::wv::fuzz::Fail(__FILE__, __LINE__, #condition);                                      \
    } while (0)

// Passes everything on to next (when given) after checking it: one Begin with
// a sane format first, rows top down, each exactly once, every byte of each
// row readable (the sanitizer sees a short row), 8-bit indices inside the
// colour table, and End at most once, only after the last row.
class CheckingSink : public ImageSink {
public:
    explicit CheckingSink(ImageSink* next = nullptr) : next_(next) {}

    void Begin(const ImageFormat& format) override {
        FUZZ_CHECK(!begun_);
        FUZZ_CHECK(format.width > 0 && format.height > 0);
        FUZZ_CHECK(format.bitsPerPixel == 24 || format.bitsPerPixel == 8);
        if (format.bitsPerPixel == 8)
            FUZZ_CHECK(!format.colorTable.empty() && format.colorTable.size() <= 256);
        else
            FUZZ_CHECK(format.colorTable.empty());
        begun_ = true;
        format_ = format;
        if (next_ != nullptr)
            next_->Begin(format);
    }

    void Row(uint32_t y, const uint8_t* pixels) override {
        FUZZ_CHECK(begun_ && !ended_);
        FUZZ_CHECK(y == rows_);
        FUZZ_CHECK(y < format_.height);
        const size_t bytes = size_t{format_.width} * static_cast<size_t>(format_.bitsPerPixel) / 8;
        unsigned sum = 0;
        for (size_t i = 0; i < bytes; ++i) {
            sum += pixels[i];
            if (format_.bitsPerPixel == 8)
                FUZZ_CHECK(pixels[i] < format_.colorTable.size());
        }
        checksum_ = checksum_ + sum;
        ++rows_;
        if (next_ != nullptr)
            next_->Row(y, pixels);
    }

    void End() override {
        FUZZ_CHECK(begun_ && !ended_);
        FUZZ_CHECK(rows_ == format_.height);
        ended_ = true;
        if (next_ != nullptr)
            next_->End();
    }

    bool begun() const { return begun_; }
    bool ended() const { return ended_; }
    uint32_t rows() const { return rows_; }
    const ImageFormat& format() const { return format_; }

private:
    ImageSink* next_;
    ImageFormat format_;
    bool begun_ = false;
    bool ended_ = false;
    uint32_t rows_ = 0;
    // Kept so that the reads of the rows are not optimised away.
    volatile unsigned checksum_ = 0;
};

} // namespace wv::fuzz
