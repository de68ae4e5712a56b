#pragma once
// DirectDraw, loaded at run time so that the program starts (and can say what is missing)
// on a system without it. Only the cooperative-level test is used: it fails while another
// program holds the display in exclusive mode.
#include "handles.h"

#include <windows.h>
// After windows.h, which it needs.
#include <ddraw.h>

namespace wv {

class DirectDraw {
public:
    // Loads library and calls its DirectDrawCreate for the primary display driver, asks
    // the object for IDirectDraw4, releases the first interface and sets normal,
    // non-exclusive cooperation. False when the library, its DirectDrawCreate or the
    // creation fails. A DirectDraw without IDirectDraw4 still counts as created.
    bool Create(const char* library = "ddraw.dll");

    bool HasDirectDraw4() const { return static_cast<bool>(directDraw4_); }
    // TestCooperativeLevel of IDirectDraw4; DD_OK when there is no such interface, so that
    // the guard then lets every change through.
    HRESULT TestCooperativeLevel();

private:
    // Declared first so that the interface is released before the library is freed.
    ModuleHandle library_;
    ComPtr<IDirectDraw4> directDraw4_;
};

// {9C59509A-39BD-11D1-8C4A-00C04FD930C5}
extern const GUID kIID_IDirectDraw4;

} // namespace wv
