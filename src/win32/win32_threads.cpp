// The core's threads on Windows: SRWLOCK and CONDITION_VARIABLE, which hold
// no system object and need no destruction, and _beginthreadex, whose handle
// is closed once the thread is joined.
#include "threads.h"

#include <windows.h>

#include <process.h>

#include <utility>

namespace wv {

struct Lock::State {
    SRWLOCK lock = SRWLOCK_INIT;
};

Lock::Lock() : state_(std::make_unique<State>()) {}
Lock::~Lock() = default;
void Lock::Acquire() { AcquireSRWLockExclusive(&state_->lock); }
void Lock::Release() { ReleaseSRWLockExclusive(&state_->lock); }

struct Condition::State {
    CONDITION_VARIABLE condition = CONDITION_VARIABLE_INIT;
};

Condition::Condition() : state_(std::make_unique<State>()) {}
Condition::~Condition() = default;
void Condition::Wait(Lock& lock) {
    SleepConditionVariableSRW(&state_->condition, &lock.state_->lock, INFINITE, 0);
}
void Condition::WakeAll() { WakeAllConditionVariable(&state_->condition); }

struct Thread::State {
    HANDLE thread = nullptr;
    std::function<void()> run;
};

namespace {
unsigned __stdcall ThreadEntry(void* argument) {
    static_cast<std::function<void()>*>(argument)->operator()();
    return 0;
}
} // namespace

Thread::Thread() : state_(std::make_unique<State>()) {}
Thread::~Thread() { Join(); }

bool Thread::Start(std::function<void()> run) {
    if (state_->thread != nullptr) {
        return false;
    }
    state_->run = std::move(run);
    const uintptr_t thread = _beginthreadex(nullptr, 0, ThreadEntry, &state_->run, 0, nullptr);
    state_->thread = reinterpret_cast<HANDLE>(thread);
    return state_->thread != nullptr;
}

bool Thread::Running() const { return state_->thread != nullptr; }

void Thread::Join() {
    if (state_->thread != nullptr) {
        WaitForSingleObject(state_->thread, INFINITE);
        CloseHandle(state_->thread);
        state_->thread = nullptr;
    }
}

unsigned ProcessorCount() {
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        unsigned count = 0;
        for (; process != 0; process &= process - 1) {
            ++count;
        }
        return count;
    }
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? info.dwNumberOfProcessors : 1;
}

} // namespace wv
