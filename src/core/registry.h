#pragma once
// The program's registry class: one current key at a time below a root key,
// full access, lazy writing. TSafeRegistry adds the six accessors, which
// never throw and fall back to false or the caller's default.
#include "platform.h"

#include <cstdint>
#include <memory>
#include <string>

namespace wv {

class TRegistry {
public:
    explicit TRegistry(Registry& backend);
    virtual ~TRegistry(); // closes the current key
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    wv::RootKey RootKey = wv::RootKey::CurrentUser;
    // On: CloseKey just closes. Off: CloseKey flushes the key first.
    bool LazyWrite = true;

    // Opens path below RootKey (creating missing keys when create is true).
    // A successful open first closes the previous current key. Never throws.
    bool OpenKey(const std::string& path, bool create);
    void CloseKey();
    bool DeleteValue(const std::string& name);

protected:
    RegistryKey* CurrentKey() { return current_.get(); }

private:
    Registry& backend_;
    std::unique_ptr<RegistryKey> current_;
};

class TSafeRegistry : public TRegistry {
public:
    using TRegistry::TRegistry;

    bool SafeWriteInteger(const std::string& name, int32_t value);
    bool SafeWriteString(const std::string& name, const std::string& value);
    bool SafeWriteBool(const std::string& name, bool value);
    // REG_DWORD of exactly 4 bytes only; the default otherwise (a shorter
    // one too: part of its number would be undefined).
    int32_t SafeReadInteger(const std::string& name, int32_t defaultValue);
    // Accepts what SafeReadInteger accepts: true when its number is not 0.
    bool SafeReadBool(const std::string& name, bool defaultValue);
    // Missing value or no key: the default. Existing value without data: "".
    // REG_SZ / REG_EXPAND_SZ: up to the first zero byte, never expanded.
    // Any other type: the default.
    std::string SafeReadString(const std::string& name, const std::string& defaultValue);
};

} // namespace wv
