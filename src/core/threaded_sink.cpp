#include "threaded_sink.h"

#include <cstring>
#include <new>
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
    given_ = taken_ = 0;
    stopping_ = false;
    try {
        buffers_.resize(rowBytes_ * kSlots);
        rowNumbers_.assign(kSlots, 0);
        worker_.Start([this] { Work(); });
    } catch (const std::bad_alloc&) {
        // No room for the row buffers, or no thread to be had: the rows go
        // to next in this one.
    }
}

RowPieces* ThreadedSink::Pieces() { return next_.Pieces(); }

void ThreadedSink::Row(uint32_t y, const uint8_t* pixels) {
    if (!worker_.Running()) {
        next_.Row(y, pixels);
        return;
    }
    lock_.Acquire();
    while (given_ - taken_ >= kSlots && failure_ == nullptr) {
        callerWaits_ = true;
        rowTaken_.Wait(lock_);
        callerWaits_ = false;
    }
    if (failure_ != nullptr) {
        lock_.Release();
        StopAndThrow();
    }
    // The other thread reads only the slots of rows [taken_, given_).
    const size_t slot = static_cast<size_t>(given_ % kSlots);
    lock_.Release();
    std::memcpy(&buffers_[slot * rowBytes_], pixels, rowBytes_);
    rowNumbers_[slot] = y;
    lock_.Acquire();
    ++given_;
    // Only a waiting thread is woken: most rows find the other one busy.
    if (workerWaits_) {
        rowGiven_.WakeAll();
    }
    lock_.Release();
}

void ThreadedSink::End() {
    StopAndThrow();
    next_.End();
}

void ThreadedSink::Work() {
    LockHold hold(lock_);
    for (;;) {
        while (taken_ == given_ && !stopping_) {
            workerWaits_ = true;
            rowGiven_.Wait(lock_);
            workerWaits_ = false;
        }
        if (taken_ == given_) {
            return; // told to stop, and every row is taken
        }
        const size_t slot = static_cast<size_t>(taken_ % kSlots);
        lock_.Release();
        bool failed = false;
        try {
            next_.Row(rowNumbers_[slot], &buffers_[slot * rowBytes_]);
        } catch (...) {
            lock_.Acquire();
            failure_ = std::current_exception();
            failed = true;
        }
        if (failed) {
            rowTaken_.WakeAll();
            return;
        }
        lock_.Acquire();
        ++taken_;
        if (callerWaits_) {
            rowTaken_.WakeAll();
        }
    }
}

void ThreadedSink::Stop() {
    if (!worker_.Running()) {
        return;
    }
    lock_.Acquire();
    stopping_ = true;
    rowGiven_.WakeAll();
    lock_.Release();
    worker_.Join();
}

void ThreadedSink::StopAndThrow() {
    Stop();
    if (failure_ != nullptr) {
        std::rethrow_exception(std::exchange(failure_, nullptr));
    }
}

} // namespace wv
