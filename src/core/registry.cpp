#include "registry.h"

#include <algorithm>

namespace wv {

namespace {

std::vector<uint8_t> DwordBytes(uint32_t value) {
    // REG_DWORD is little-endian whatever the host is.
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
}

// A REG_DWORD counts only with exactly four bytes: a longer one is not a
// number, and a shorter one would leave part of the number undefined, so
// both fall back to the caller's default.
bool ReadDword(RegistryKey* key, const std::string& name, uint32_t& number) {
    if (key == nullptr)
        return false;
    RegistryValue value;
    if (!key->Query(name, value) || value.type != kRegDword || value.data.size() != 4)
        return false;
    number = static_cast<uint32_t>(value.data[0]) | static_cast<uint32_t>(value.data[1]) << 8 |
             static_cast<uint32_t>(value.data[2]) << 16 |
             static_cast<uint32_t>(value.data[3]) << 24;
    return true;
}

} // namespace

TSafeRegistry::TSafeRegistry(Registry& backend, const std::string& path, bool create, RootKey root,
                             bool lazyWrite)
    : lazyWrite_(lazyWrite) {
    try {
        key_ = backend.Open(root, path, create);
    } catch (...) {
        key_.reset();
    }
}

TSafeRegistry::~TSafeRegistry() {
    try {
        if (key_ && !lazyWrite_)
            key_->Flush();
    } catch (...) {
    }
}

bool TSafeRegistry::DeleteValue(const std::string& name) {
    try {
        return key_ && key_->Delete(name);
    } catch (...) {
        return false;
    }
}

bool TSafeRegistry::SafeWriteInteger(const std::string& name, int32_t value) {
    try {
        RegistryKey* key = key_.get();
        return key != nullptr &&
               key->Set(name, kRegDword, DwordBytes(static_cast<uint32_t>(value)));
    } catch (...) {
        return false;
    }
}

bool TSafeRegistry::SafeWriteString(const std::string& name, const std::string& value) {
    try {
        RegistryKey* key = key_.get();
        if (key == nullptr)
            return false;
        std::vector<uint8_t> data(value.begin(), value.end());
        data.push_back(0);
        return key->Set(name, kRegSz, data);
    } catch (...) {
        return false;
    }
}

bool TSafeRegistry::SafeWriteBool(const std::string& name, bool value) {
    try {
        RegistryKey* key = key_.get();
        return key != nullptr && key->Set(name, kRegDword, DwordBytes(value ? 1 : 0));
    } catch (...) {
        return false;
    }
}

int32_t TSafeRegistry::SafeReadInteger(const std::string& name, int32_t defaultValue) {
    try {
        uint32_t number = 0;
        if (ReadDword(key_.get(), name, number))
            return static_cast<int32_t>(number);
    } catch (...) {
    }
    return defaultValue;
}

bool TSafeRegistry::SafeReadBool(const std::string& name, bool defaultValue) {
    try {
        uint32_t number = 0;
        if (ReadDword(key_.get(), name, number))
            return number != 0;
    } catch (...) {
    }
    return defaultValue;
}

std::string TSafeRegistry::SafeReadString(const std::string& name,
                                          const std::string& defaultValue) {
    try {
        RegistryKey* key = key_.get();
        RegistryValue value;
        if (key == nullptr || !key->Query(name, value))
            return defaultValue;
        if (value.data.empty())
            return std::string();
        if (value.type != kRegSz && value.type != kRegExpandSz)
            return defaultValue;
        const auto end = std::find(value.data.begin(), value.data.end(), uint8_t{0});
        return std::string(value.data.begin(), end);
    } catch (...) {
        return defaultValue;
    }
}

std::vector<std::string>
TSafeRegistry::SafeReadStrings(const std::string& name,
                               const std::vector<std::string>& defaultValue) {
    try {
        RegistryKey* key = key_.get();
        RegistryValue value;
        if (key == nullptr || !key->Query(name, value))
            return defaultValue;
        if (value.data.empty())
            return {};
        if (value.type != kRegMultiSz)
            return defaultValue;
        std::vector<std::string> strings;
        auto start = value.data.begin();
        while (start != value.data.end()) {
            const auto end = std::find(start, value.data.end(), uint8_t{0});
            if (end == start)
                break;
            strings.emplace_back(start, end);
            start = end == value.data.end() ? end : end + 1;
        }
        return strings;
    } catch (...) {
        return defaultValue;
    }
}

bool TSafeRegistry::SafeWriteStrings(const std::string& name,
                                     const std::vector<std::string>& values) {
    try {
        RegistryKey* key = key_.get();
        if (key == nullptr)
            return false;
        std::vector<uint8_t> data;
        for (const std::string& value : values) {
            if (value.empty())
                continue;
            data.insert(data.end(), value.begin(), value.end());
            data.push_back(0);
        }
        data.push_back(0);
        return key->Set(name, kRegMultiSz, data);
    } catch (...) {
        return false;
    }
}

} // namespace wv
