#include "direct_draw.h"

#include "system_functions.h"

namespace wv {

const GUID kIID_IDirectDraw4 = {
    0x9c59509a, 0x39bd, 0x11d1, {0x8c, 0x4a, 0x00, 0xc0, 0x4f, 0xd9, 0x30, 0xc5}};

bool DirectDraw::Create() {
    // Made again, the interface goes before the library it came from.
    directDraw4_.Reset();
    created_ = false;
    // From the system folder only: ddraw.dll is no known DLL, so a bare name would find one
    // put beside the program (a portable copy in Downloads) before the system's.
    library_.Reset(LoadSystemLibrary(libraryName_));
    if (!library_) {
        return false;
    }
    const DirectDrawCreateFn create = DirectDrawCreateIn(library_.Get());
    if (create == nullptr) {
        return false;
    }
    ComPtr<IDirectDraw> directDraw1;
    if (create(nullptr, directDraw1.Put(), nullptr) != DD_OK || !directDraw1) {
        return false;
    }
    void* directDraw4 = nullptr;
    if (directDraw1->QueryInterface(kIID_IDirectDraw4, &directDraw4) == S_OK &&
        directDraw4 != nullptr) {
        directDraw4_.Reset(static_cast<IDirectDraw4*>(directDraw4));
    }
    directDraw1.Reset();
    if (directDraw4_) {
        directDraw4_->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
    }
    created_ = true;
    return true;
}

HRESULT DirectDraw::TestCooperativeLevel() {
    if (!created_) {
        return DDERR_WRONGMODE;
    }
    return directDraw4_ ? directDraw4_->TestCooperativeLevel() : DD_OK;
}

} // namespace wv
