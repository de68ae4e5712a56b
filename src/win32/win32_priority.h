#pragma once
#include "tray_platform.h"

#include <windows.h>

namespace wv {

// The process's priority class through SetPriorityClass: IDLE_PRIORITY_CLASS or
// NORMAL_PRIORITY_CLASS.
class Win32Priority : public ProcessPriority {
public:
    void SetIdle(bool idle) override {
        SetPriorityClass(GetCurrentProcess(), idle ? IDLE_PRIORITY_CLASS : NORMAL_PRIORITY_CLASS);
    }
};

} // namespace wv
