#pragma once
// COM on the calling thread for the owner's lifetime.
#include <windows.h>

namespace wv {

// Initialises COM apartment-threaded, with OLE1's DDE window disabled, as the shell's verb
// handlers (which ShellExecute may load as COM objects) require of a UI thread; uninitialises
// it at the end when this initialisation counted (also when COM was already initialised the
// same way). Create it before the thread's first window.
class ComApartment {
public:
    ComApartment()
        : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    ~ComApartment() {
        if (SUCCEEDED(result_)) {
            CoUninitialize();
        }
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

    // S_OK, S_FALSE (already initialised so), or why COM could not be initialised.
    HRESULT Result() const { return result_; }

private:
    HRESULT result_;
};

} // namespace wv
