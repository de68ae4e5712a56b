#pragma once
// Small Win32 helpers used in more than one place: the screen's depth, and the "no handle" value
// of the file functions turned into null.
#include <windows.h>

namespace wv {

// Bits per pixel of the device: GetDeviceCaps(BITSPIXEL) × GetDeviceCaps(PLANES).
inline int DeviceBits(HDC dc) { return GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES); }

// CreateFileA and FindFirstFileA report failure as INVALID_HANDLE_VALUE; the handle owners take
// null for "none".
inline HANDLE NullWhenInvalid(HANDLE handle) {
    return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

} // namespace wv
