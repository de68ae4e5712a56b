/*
 * Passes rows on to the next sink from a worker thread, through a ring of row buffers. The caller
 * fills slots and counts them in put_, publishes them in groups by moving given_ under the lock,
 * and the worker moves taken_ once next_ has had them. Begin and End first drain and join the
 * worker, so next_ sees them in order with the rows. A failure in the worker is kept and rethrown
 * in the caller's thread.
 */
#include "threaded_sink.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace wv {

ThreadedSink::ThreadedSink(ImageSink& next) : next_(next) {}

// Rows still waiting go to next_ first, so it must outlive this object; a stored failure is not
// rethrown here.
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
    // Rounded up to whole bytes: 10 pixels of 1 bit take 2.
    rowBytes_ = static_cast<size_t>((uint64_t{format.width} * format.bitsPerPixel + 7) / 8);
    given_ = taken_ = put_ = 0;
    free_ = kSlots;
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
    uint32_t count = 1;
    size_t stride = 0;
    uint8_t* room = RowRoom(count, stride);
    if (room == nullptr) {
        next_.Row(y, pixels);
        return;
    }
    std::memcpy(room, pixels, rowBytes_);
    RowsPut(y, 1);
}

uint8_t* ThreadedSink::RowRoom(uint32_t& count, size_t& stride) {
    if (!worker_.Running()) {
        return nullptr;
    }
    if (free_ == 0) {
        HandOver(true);
    }
    // The other thread reads only the slots of rows [taken_, given_).
    const uint64_t slot = put_ % kSlots;
    // The room must be contiguous, so it stops at the ring's end: two slots before it, a request
    // for five gets at most two.
    count = static_cast<uint32_t>(std::min<uint64_t>({std::max(count, 1u), free_, kSlots - slot}));
    stride = rowBytes_;
    return &buffers_[static_cast<size_t>(slot) * rowBytes_];
}

void ThreadedSink::RowsPut(uint32_t y, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        rowNumbers_[static_cast<size_t>((put_ + i) % kSlots)] = y + i;
    }
    put_ += count;
    // free_ is the caller's own count, brought up to date in HandOver; taken_ only grows
    // meanwhile, so it may be too low but not too high.
    free_ -= count;
    if (put_ - given_ >= kGroup) {
        HandOver(false);
    }
}

void ThreadedSink::HandOver(bool waitForRoom) {
    lock_.Acquire();
    given_ = put_;
    // Only a waiting thread is woken: most groups find the other one busy.
    if (workerWaits_ && given_ > taken_) {
        rowGiven_.WakeAll();
    }
    // A failed worker no longer moves taken_, so without the test of failure_ this would wait for
    // ever.
    while (waitForRoom && given_ - taken_ >= kSlots && failure_ == nullptr) {
        callerWaits_ = true;
        rowTaken_.Wait(lock_);
        callerWaits_ = false;
    }
    const bool failed = failure_ != nullptr;
    free_ = kSlots - (put_ - taken_);
    // Released before StopAndThrow, whose join waits for a thread that may need the lock.
    lock_.Release();
    if (failed) {
        StopAndThrow();
    }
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
        const uint64_t first = taken_;
        const uint64_t count = std::min<uint64_t>(given_ - taken_, kGroup);
        // next_ runs without the lock, so the caller can go on filling other slots.
        lock_.Release();
        uint64_t done = 0;
        try {
            for (; done < count; ++done) {
                const size_t slot = static_cast<size_t>((first + done) % kSlots);
                next_.Row(rowNumbers_[slot], &buffers_[slot * rowBytes_]);
            }
        } catch (...) {
            lock_.Acquire();
            failure_ = std::current_exception();
        }
        // Only a throw leaves done short. The lock is held again here, as hold expects on return.
        if (done < count) {
            rowTaken_.WakeAll();
            return;
        }
        lock_.Acquire();
        // Moved only after the whole group, as this frees its slots for overwriting.
        taken_ += count;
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
    // Publishes a last group smaller than kGroup too; the worker leaves only when all is taken or
    // a row fails.
    given_ = put_;
    stopping_ = true;
    rowGiven_.WakeAll();
    lock_.Release();
    worker_.Join();
}

void ThreadedSink::StopAndThrow() {
    Stop();
    if (failure_ != nullptr) {
        // Cleared as it is thrown, so that it is reported once.
        std::rethrow_exception(std::exchange(failure_, nullptr));
    }
}

} // namespace wv
