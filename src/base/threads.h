#pragma once
// A lock, a condition and a thread for the core, behind a small interface
// that the platform layer implements: src/win32 with Windows' own SRWLOCK,
// CONDITION_VARIABLE and _beginthreadex, src/posix with pthread objects. Each
// object releases everything it took when it goes (a lock or condition holds
// no system object at all on Windows; on POSIX it is destroyed), so that any
// number of them, contended or not, leaves no handle behind. std::mutex is
// not used: over winpthreads a mutex that two threads once contended keeps an
// event handle for good.
#include <functional>
#include <memory>

namespace wv {

class Lock {
public:
    Lock();
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    void Acquire();
    void Release();

private:
    friend class Condition;
    struct State;
    std::unique_ptr<State> state_;
};

// Holds a lock for its scope.
class LockHold {
public:
    explicit LockHold(Lock& lock) : lock_(lock) { lock_.Acquire(); }
    ~LockHold() { lock_.Release(); }
    LockHold(const LockHold&) = delete;
    LockHold& operator=(const LockHold&) = delete;

private:
    Lock& lock_;
};

class Condition {
public:
    Condition();
    ~Condition();
    Condition(const Condition&) = delete;
    Condition& operator=(const Condition&) = delete;

    // Releases lock (held by the caller), waits until woken (or spuriously),
    // and acquires it again.
    void Wait(Lock& lock);
    void WakeAll();

private:
    struct State;
    std::unique_ptr<State> state_;
};

class Thread {
public:
    Thread();
    // Joins a thread still running.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Runs run (which must not throw) on a new thread; false when no thread
    // can be had, or one started by this object has not been joined.
    bool Start(std::function<void()> run);
    bool Running() const;
    // Waits for the thread to end and releases it; nothing when none runs.
    void Join();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The processors this process may run on (its affinity), at least 1.
unsigned ProcessorCount();

} // namespace wv
