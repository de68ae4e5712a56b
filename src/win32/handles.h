#pragma once
// Small owners for Windows handles and COM interfaces: each closes what it holds when it
// goes out of scope; they move but never copy.
#include <windows.h>

#include <utility>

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

using IconHandle = UniqueHandle<HICON, CloseIcon>;
using MenuHandle = UniqueHandle<HMENU, CloseMenu>;
// A kernel object handle; null (not INVALID_HANDLE_VALUE) means none.
using KernelHandle = UniqueHandle<HANDLE, CloseKernelHandle>;
using ModuleHandle = UniqueHandle<HMODULE, CloseModule>;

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

} // namespace wv
