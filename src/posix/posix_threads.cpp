// The core's threads on POSIX: pthread objects, each destroyed with its owner.
#include "threads.h"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <new>
#include <utility>

namespace wv {

struct Lock::State {
    pthread_mutex_t mutex;
};

Lock::Lock() : state_(std::make_unique<State>()) {
    if (pthread_mutex_init(&state_->mutex, nullptr) != 0) {
        throw std::bad_alloc();
    }
}
Lock::~Lock() { pthread_mutex_destroy(&state_->mutex); }
void Lock::Acquire() { pthread_mutex_lock(&state_->mutex); }
void Lock::Release() { pthread_mutex_unlock(&state_->mutex); }

struct Condition::State {
    pthread_cond_t condition;
};

Condition::Condition() : state_(std::make_unique<State>()) {
    if (pthread_cond_init(&state_->condition, nullptr) != 0) {
        throw std::bad_alloc();
    }
}
Condition::~Condition() { pthread_cond_destroy(&state_->condition); }
void Condition::Wait(Lock& lock) { pthread_cond_wait(&state_->condition, &lock.state_->mutex); }
void Condition::WakeAll() { pthread_cond_broadcast(&state_->condition); }

struct Thread::State {
    pthread_t thread{};
    bool running = false;
    std::function<void()> run;
};

namespace {
void* ThreadEntry(void* argument) {
    static_cast<std::function<void()>*>(argument)->operator()();
    return nullptr;
}
} // namespace

Thread::Thread() : state_(std::make_unique<State>()) {}
Thread::~Thread() { Join(); }

bool Thread::Start(std::function<void()> run) {
    if (state_->running) {
        return false;
    }
    state_->run = std::move(run);
    state_->running = pthread_create(&state_->thread, nullptr, ThreadEntry, &state_->run) == 0;
    return state_->running;
}

bool Thread::Running() const { return state_->running; }

void Thread::Join() {
    if (state_->running) {
        pthread_join(state_->thread, nullptr);
        state_->running = false;
    }
}

unsigned ProcessorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
        return static_cast<unsigned>(CPU_COUNT(&set));
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 1;
}

} // namespace wv
