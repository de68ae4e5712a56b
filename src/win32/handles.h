#pragma once
// Every scope guard of the program: owners for Windows handles and COM interfaces, each closing
// what it holds when it goes out of scope (they move but never copy), and guards that undo a
// state change at the end of a scope (a device context, a selected GDI object, windows disabled
// around a modal loop, COM on the thread).
#include <windows.h>

#include <utility>
#include <vector>

namespace wv {

template <typename H, typename Close> class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(H handle) : handle_(handle) {}
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) {
            Reset(other.Release());
        }
        return *this;
    }
    ~UniqueHandle() { Reset(); }

    H Get() const { return handle_; }
    explicit operator bool() const { return handle_ != H{}; }
    // Gives up ownership without closing.
    H Release() { return std::exchange(handle_, H{}); }
    void Reset(H handle = H{}) {
        H old = std::exchange(handle_, handle);
        if (old != H{}) {
            Close{}(old);
        }
    }

private:
    H handle_{};
};

struct CloseIcon {
    void operator()(HICON icon) const { DestroyIcon(icon); }
};
struct CloseMenu {
    void operator()(HMENU menu) const { DestroyMenu(menu); }
};
struct CloseKernelHandle {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
struct CloseGdiObject {
    void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
struct CloseModule {
    void operator()(HMODULE module) const { FreeLibrary(module); }
};
struct CloseRegistryKey {
    void operator()(HKEY key) const { RegCloseKey(key); }
};
struct CloseFind {
    void operator()(HANDLE handle) const { FindClose(handle); }
};

using IconHandle = UniqueHandle<HICON, CloseIcon>;
using MenuHandle = UniqueHandle<HMENU, CloseMenu>;
// A kernel object handle; null (not INVALID_HANDLE_VALUE) means none.
using KernelHandle = UniqueHandle<HANDLE, CloseKernelHandle>;
using ModuleHandle = UniqueHandle<HMODULE, CloseModule>;
// An open registry key, closed with RegCloseKey.
using RegistryKeyHandle = UniqueHandle<HKEY, CloseRegistryKey>;
// A file search of FindFirstFile, ended with FindClose; held only once the search has started
// (never INVALID_HANDLE_VALUE).
using FindHandle = UniqueHandle<HANDLE, CloseFind>;

// Holds one reference to a COM interface and releases it.
template <typename T> class ComPtr {
public:
    ComPtr() = default;
    // Takes over a reference the caller owns.
    explicit ComPtr(T* pointer) : pointer_(pointer) {}
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
    ComPtr& operator=(ComPtr&& other) noexcept {
        if (this != &other) {
            Reset(std::exchange(other.pointer_, nullptr));
        }
        return *this;
    }
    ~ComPtr() { Reset(); }

    T* Get() const { return pointer_; }
    T* operator->() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }
    void Reset(T* pointer = nullptr) {
        T* old = std::exchange(pointer_, pointer);
        if (old != nullptr) {
            old->Release();
        }
    }
    // For out-parameters: releases what is held, then gives the address to fill.
    T** Put() {
        Reset();
        return &pointer_;
    }

private:
    T* pointer_ = nullptr;
};

// A window's device context from GetDC, released when it goes out of scope; the null window
// gives the screen's.
class WindowDc {
public:
    explicit WindowDc(HWND window = nullptr) : window_(window), dc_(GetDC(window)) {}
    ~WindowDc() {
        if (dc_ != nullptr) {
            ReleaseDC(window_, dc_);
        }
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    HDC Get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// An object selected into a device context; the one it replaced is selected again when this
// goes out of scope. The object itself stays the caller's.
class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
    ~SelectedObject() {
        if (old_ != nullptr && old_ != HGDI_ERROR) {
            SelectObject(dc_, old_);
        }
    }
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

// The thread's visible, enabled top-level windows other than except, disabled while this
// lives and enabled again when it goes out of scope.
class DisabledWindows {
public:
    explicit DisabledWindows(HWND except = nullptr);
    ~DisabledWindows();
    DisabledWindows(const DisabledWindows&) = delete;
    DisabledWindows& operator=(const DisabledWindows&) = delete;

private:
    static BOOL CALLBACK Visit(HWND window, LPARAM self);
    HWND except_;
    std::vector<HWND> windows_;
};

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
