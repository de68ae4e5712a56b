#pragma once
// DirectDraw, loaded at run time so that the program starts (and can say what is missing)
// on a system without it. Only the cooperative-level test is used: it fails while another
// program holds the display in exclusive mode. An object is made for one question and released
// with it, so that nothing of DirectDraw is held while the program waits.
#include "handles.h"

#include <windows.h>
// After windows.h, which it needs.
#include <ddraw.h>

namespace wv {

class DirectDraw {
public:
    // library: the DLL that Create loads, a file name looked for in the system folder only.
    explicit DirectDraw(const char* library = "ddraw.dll") : libraryName_(library) {}

    // Loads the library from the system folder and calls its DirectDrawCreate for the primary
    // display driver, asks the object for IDirectDraw4, releases the first interface and sets
    // normal, non-exclusive cooperation. False when the library, its DirectDrawCreate or the
    // creation fails. A DirectDraw without IDirectDraw4 still counts as created.
    bool Create();

    bool HasDirectDraw4() const { return static_cast<bool>(directDraw4_); }
    // TestCooperativeLevel of IDirectDraw4; DD_OK when the object has no such interface, so
    // that the guard then lets every change through. DDERR_WRONGMODE while there is no
    // object at all (Create failed or was not called), as for a stale display mode.
    HRESULT TestCooperativeLevel();

private:
    const char* libraryName_;
    // Declared before the interface so that the interface is released before the library
    // is freed.
    ModuleHandle library_;
    ComPtr<IDirectDraw4> directDraw4_;
    bool created_ = false;
};

// {9C59509A-39BD-11D1-8C4A-00C04FD930C5}
extern const GUID kIID_IDirectDraw4;

} // namespace wv
