#pragma once
// A sink that lets a decoder and the sinks behind it (scaling, writing into
// the composite) work side by side, on two threads.
#include "image.h"
#include "threads.h"

#include <cstdint>
#include <exception>
#include <vector>

namespace wv {

// Hands the rows it is given to next on a thread of its own, through a ring
// of row buffers, so that the caller's thread can decode the following rows
// meanwhile. next sees exactly the calls it would see without this sink, in
// the same order, one at a time: LeastUsefulSize, ShownPart, Begin and End in
// the caller's thread, the rows in between on the other one. A decoder can
// make its rows straight in the ring (RowRoom, RowsPut) instead of handing
// each over with Row, which copies it there. The rows go across in groups
// (half the ring), each with one turn of the lock, and a thread
// waiting for the other is woken only when a group is ready for it. Where no
// thread can be started, the rows go to next in the caller's thread. The
// lock, the conditions and the thread are the platform's (threads.h):
// nothing of them outlives the sink.
//
// A failure of next while it takes a row is thrown to the caller at one of
// its next calls (End at the latest), once the other thread has stopped; the
// rows after it never reach next. A decoder that gives up and one that
// begins again after it may share one sink: the rows of the first are done
// before the second asks anything. The destructor waits until next has taken
// every row already handed over (a failure then goes unreported), so that
// nobody touches what next draws into before it is done: keep this sink's
// life within the drawing of one picture.
class ThreadedSink : public ImageSink {
public:
    explicit ThreadedSink(ImageSink& next);
    ~ThreadedSink() override;
    ThreadedSink(const ThreadedSink&) = delete;
    ThreadedSink& operator=(const ThreadedSink&) = delete;

    void LeastUsefulSize(uint32_t& width, uint32_t& height) override;
    PictureWindow ShownPart(uint32_t width, uint32_t height) override;
    void Begin(const ImageFormat& format) override;
    // next's, handed on as they are: pieces go to next in the caller's thread.
    RowPieces* Pieces() override;
    void Row(uint32_t y, const uint8_t* pixels) override;
    // Room in the ring, up to its end; nullptr where no thread runs.
    uint8_t* RowRoom(uint32_t& count, size_t& stride) override;
    void RowsPut(uint32_t y, uint32_t count) override;
    void End() override;

private:
    // Row buffers in the ring, and the rows that go across at a time.
    static constexpr uint32_t kSlots = 64;
    static constexpr uint32_t kGroup = kSlots / 2;

    // The other thread: takes rows until told to stop and none is left.
    void Work();
    // Hands the rows put over to the other thread, waking it when it waits,
    // and learns how many slots it has freed; with waitForRoom, first waits
    // until a slot is free. Throws what next threw, once the other thread has
    // stopped.
    void HandOver(bool waitForRoom);
    // Lets the other thread take every row handed over (up to a failure,
    // which stays in failure_), then ends it.
    void Stop();
    // Stop, then throws what next threw on the other thread, if anything.
    void StopAndThrow();

    ImageSink& next_;
    size_t rowBytes_ = 0;
    std::vector<uint8_t> buffers_;
    std::vector<uint32_t> rowNumbers_;
    // Rows [taken_, given_) wait in slots taken_ % kSlots onwards for the
    // other thread; the caller has put rows up to put_ (>= given_), and knew
    // free_ slots to be free after them when it last looked.
    uint64_t given_ = 0;
    uint64_t taken_ = 0;
    uint64_t put_ = 0;
    uint64_t free_ = 0;
    bool stopping_ = false;
    bool workerWaits_ = false; // the other thread waits for rows
    bool callerWaits_ = false; // the caller waits for a free slot
    std::exception_ptr failure_;
    Lock lock_;
    Condition rowGiven_;
    Condition rowTaken_;
    Thread worker_;
};

} // namespace wv
