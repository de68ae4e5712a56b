#pragma once
// The program's registry key: a TSafeRegistry opens one key below a root key
// with full access for as long as it lives, and its six accessors never throw:
// they give false or the caller's default. Each operation makes its own for
// the key it needs, so no key is open between two operations.
#include "platform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wv {

class TSafeRegistry {
public:
    // Opens path below root, creating the missing keys (non-volatile) when
    // create is true. Never throws: when the key cannot be had the object
    // holds none, every read gives its default and every write false.
    // lazyWrite off flushes the key to disk when the object closes it.
    TSafeRegistry(Registry& backend, const std::string& path, bool create,
                  RootKey root = RootKey::CurrentUser, bool lazyWrite = true);
    ~TSafeRegistry(); // closes the key
    TSafeRegistry(const TSafeRegistry&) = delete;
    TSafeRegistry& operator=(const TSafeRegistry&) = delete;

    bool IsOpen() const { return key_ != nullptr; }
    bool DeleteValue(const std::string& name);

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
    // REG_MULTI_SZ: its strings in order, up to the first empty one (the list's end); a value
    // without data is the empty list. Missing value, no key or any other type: the default.
    std::vector<std::string> SafeReadStrings(const std::string& name,
                                             const std::vector<std::string>& defaultValue);
    // As REG_MULTI_SZ, each string ended by a zero and the list by one more. An empty string
    // would end the list where it stands, so empty strings are left out.
    bool SafeWriteStrings(const std::string& name, const std::vector<std::string>& values);

private:
    std::unique_ptr<RegistryKey> key_;
    bool lazyWrite_;
};

} // namespace wv
