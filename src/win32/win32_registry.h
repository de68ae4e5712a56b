#pragma once
// The real registry, through the ANSI registry functions.
#include "handles.h"
#include "platform.h"

#include <windows.h>

namespace wv {

struct CloseRegistryKey {
    void operator()(HKEY key) const { RegCloseKey(key); }
};
// An open registry key, closed with RegCloseKey.
using RegistryKeyHandle = UniqueHandle<HKEY, CloseRegistryKey>;

HKEY RootKeyHandle(RootKey root);

class Win32Registry : public Registry {
public:
    // RegCreateKeyExA (non-volatile) or RegOpenKeyExA, both with KEY_ALL_ACCESS.
    std::unique_ptr<RegistryKey> Open(RootKey root, const std::string& path, bool create) override;
};

} // namespace wv
