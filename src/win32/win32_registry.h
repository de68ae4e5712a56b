#pragma once
// The real registry: through the ANSI registry functions (names and text in the program's code
// page), or through the wide ones with names and text in UTF-8 whatever the code page.
#include "handles.h"
#include "platform.h"

#include <windows.h>

namespace wv {

HKEY RootKeyHandle(RootKey root);

class Win32Registry : public Registry {
public:
    // RegCreateKeyExA (non-volatile) or RegOpenKeyExA, both with KEY_ALL_ACCESS.
    std::unique_ptr<RegistryKey> Open(RootKey root, const std::string& path, bool create) override;
};

// Names, paths and text values (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) in UTF-8, converted to and
// from the UTF-16 the wide functions (RegCreateKeyExW, RegQueryValueExW, RegSetValueExW, ...)
// take; other values as raw bytes. For text that must not pass through an ANSI code page, which
// would write what it lacks best-fitted ("Łąka" as "Laka"): the sign-in entry's program path.
class Win32Utf8Registry : public Registry {
public:
    std::unique_ptr<RegistryKey> Open(RootKey root, const std::string& path, bool create) override;
};

} // namespace wv
