#include "threaded_sink.h"

#include <cstring>
#include <system_error>
#include <utility>

namespace wv {

ThreadedSink::ThreadedSink(ImageSink& next) : next_(next) {}

ThreadedSink::~ThreadedSink() { Stop(); }

void ThreadedSink::LeastUsefulSize(uint32_t& width, uint32_t& height) {
    StopAndThrow();
    next_.LeastUsefulSize(width, height);
}

PictureWindow ThreadedSink::ShownPart(uint32_t width, uint32_t height) {
    StopAndThrow();
    return next_.ShownPart(width, height);
}

void ThreadedSink::Begin(const ImageFormat& format) {
    StopAndThrow();
    next_.Begin(format);
    rowBytes_ = static_cast<size_t>((uint64_t{format.width} * format.bitsPerPixel + 7) / 8);
    buffers_.resize(rowBytes_ * kSlots);
    rowNumbers_.assign(kSlots, 0);
    given_ = taken_ = 0;
    stopping_ = false;
    try {
        worker_ = std::thread(&ThreadedSink::Work, this);
    } catch (const std::system_error&) {
        // No thread to be had: the rows go to next in this one.
    }
}

void ThreadedSink::Row(uint32_t y, const uint8_t* pixels) {
    if (!worker_.joinable()) {
        next_.Row(y, pixels);
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    rowTaken_.wait(lock, [this] { return given_ - taken_ < kSlots || failure_ != nullptr; });
    if (failure_ != nullptr) {
        lock.unlock();
        StopAndThrow();
    }
    // The other thread reads only the slots of rows [taken_, given_).
    const size_t slot = static_cast<size_t>(given_ % kSlots);
    lock.unlock();
    std::memcpy(&buffers_[slot * rowBytes_], pixels, rowBytes_);
    rowNumbers_[slot] = y;
    lock.lock();
    ++given_;
    lock.unlock();
    rowGiven_.notify_one();
}

void ThreadedSink::End() {
    StopAndThrow();
    next_.End();
}

void ThreadedSink::Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        rowGiven_.wait(lock, [this] { return taken_ < given_ || stopping_; });
        if (taken_ == given_) {
            return; // told to stop, and every row is taken
        }
        const size_t slot = static_cast<size_t>(taken_ % kSlots);
        lock.unlock();
        try {
            next_.Row(rowNumbers_[slot], &buffers_[slot * rowBytes_]);
        } catch (...) {
            lock.lock();
            failure_ = std::current_exception();
            rowTaken_.notify_one();
            return;
        }
        lock.lock();
        ++taken_;
        rowTaken_.notify_one();
    }
}

void ThreadedSink::Stop() {
    if (!worker_.joinable()) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    rowGiven_.notify_one();
    worker_.join();
}

void ThreadedSink::StopAndThrow() {
    Stop();
    if (failure_ != nullptr) {
        std::rethrow_exception(std::exchange(failure_, nullptr));
    }
}

} // namespace wv
