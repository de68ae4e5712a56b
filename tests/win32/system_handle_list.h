#pragma once
// The handles a process holds as the system's handle list counts them, for a system whose
// GetProcessHandleCount answers nothing (Wine counts 0). Used by the handle tests and by the
// end-to-end driver, which counts the running program's.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace wv {

// The entries of the system's handle list (SystemHandleInformation) that processId owns; -1 when
// the list cannot be had.
inline long CountHandlesInSystemList(DWORD processId) {
    using NtQuerySystemInformationFn = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
    constexpr ULONG kSystemHandleInformation = 16;
    constexpr LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004L);
    struct Entry {
        ULONG ownerPid;
        BYTE objectType;
        BYTE flags;
        USHORT value;
        PVOID object;
        ULONG access;
    };
    const auto query = reinterpret_cast<NtQuerySystemInformationFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
    if (query == nullptr) {
        return -1;
    }
    std::vector<BYTE> buffer(1 << 20);
    for (int attempt = 0; attempt < 8; ++attempt) {
        ULONG needed = 0;
        const LONG status = query(kSystemHandleInformation, buffer.data(),
                                  static_cast<ULONG>(buffer.size()), &needed);
        if (status == kInfoLengthMismatch) {
            buffer.resize(std::max<size_t>(buffer.size() * 2, needed + 4096));
            continue;
        }
        if (status < 0) {
            return -1;
        }
        const ULONG count = *reinterpret_cast<ULONG*>(buffer.data());
        const Entry* entries = reinterpret_cast<const Entry*>(buffer.data() + sizeof(ULONG_PTR));
        long owned = 0;
        for (ULONG i = 0; i < count; ++i) {
            owned += entries[i].ownerPid == processId;
        }
        return owned;
    }
    return -1;
}

} // namespace wv
