#pragma once
// Runs an action when the scope it lives in is left, by its end, a return or an exception: for a
// function's one-off "afterwards". An owner with a meaning of its own (a handle, a state to
// undo that others use too) gets a named class instead.
#include <utility>

namespace wv {

template <typename Action> class ScopeExit {
public:
    explicit ScopeExit(Action action) : action_(std::move(action)) {}
    // The action must not throw: it may run while an exception unwinds.
    ~ScopeExit() { action_(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    Action action_;
};

} // namespace wv
