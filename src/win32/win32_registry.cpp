#include "win32_registry.h"

#include "ansi_text.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace wv {

namespace {

class Win32RegistryKey : public RegistryKey {
public:
    explicit Win32RegistryKey(RegistryKeyHandle key) : key_(std::move(key)) {}

    bool Query(const std::string& name, RegistryValue& value) override {
        DWORD type = REG_NONE;
        DWORD size = 0;
        LONG result = RegQueryValueExA(key_.Get(), name.c_str(), nullptr, &type, nullptr, &size);
        // The size asked for first can be too small when the value changes in
        // between, and for text the ANSI call may report more than it returns.
        std::vector<uint8_t> data;
        while (result == ERROR_SUCCESS || result == ERROR_MORE_DATA) {
            data.resize(size);
            result = RegQueryValueExA(key_.Get(), name.c_str(), nullptr, &type,
                                      data.empty() ? nullptr : data.data(), &size);
            if (result == ERROR_SUCCESS) {
                data.resize(size);
                value.type = type;
                value.data = std::move(data);
                return true;
            }
        }
        return false;
    }

    bool Set(const std::string& name, uint32_t type, const std::vector<uint8_t>& data) override {
        return RegSetValueExA(key_.Get(), name.c_str(), 0, type,
                              data.empty() ? nullptr : data.data(),
                              static_cast<DWORD>(data.size())) == ERROR_SUCCESS;
    }

    bool Delete(const std::string& name) override {
        return RegDeleteValueA(key_.Get(), name.c_str()) == ERROR_SUCCESS;
    }

    void Flush() override { RegFlushKey(key_.Get()); }

private:
    RegistryKeyHandle key_;
};

bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

class Win32Utf8RegistryKey : public RegistryKey {
public:
    explicit Win32Utf8RegistryKey(RegistryKeyHandle key) : key_(std::move(key)) {}

    bool Query(const std::string& name, RegistryValue& value) override {
        const std::wstring wideName = WideFromUtf8(name);
        DWORD type = REG_NONE;
        DWORD size = 0;
        LONG result =
            RegQueryValueExW(key_.Get(), wideName.c_str(), nullptr, &type, nullptr, &size);
        std::vector<uint8_t> data;
        while (result == ERROR_SUCCESS || result == ERROR_MORE_DATA) {
            data.resize(size);
            result = RegQueryValueExW(key_.Get(), wideName.c_str(), nullptr, &type,
                                      data.empty() ? nullptr : data.data(), &size);
            if (result == ERROR_SUCCESS) {
                data.resize(size);
                if (IsText(type)) {
                    // Whole UTF-16 units; an odd last byte is no character.
                    std::wstring text(data.size() / sizeof(wchar_t), L'\0');
                    std::copy(data.begin(), data.begin() + text.size() * sizeof(wchar_t),
                              reinterpret_cast<uint8_t*>(text.data()));
                    const std::optional<std::string> utf8 = Utf8FromWide(text);
                    if (!utf8)
                        return false;
                    data.assign(utf8->begin(), utf8->end());
                }
                value.type = type;
                value.data = std::move(data);
                return true;
            }
        }
        return false;
    }

    bool Set(const std::string& name, uint32_t type, const std::vector<uint8_t>& data) override {
        std::vector<uint8_t> bytes = data;
        if (IsText(type)) {
            const std::wstring text = WideFromUtf8(
                std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
            if (text.empty() != data.empty())
                return false;
            const auto* begin = reinterpret_cast<const uint8_t*>(text.data());
            bytes.assign(begin, begin + text.size() * sizeof(wchar_t));
        }
        return RegSetValueExW(key_.Get(), WideFromUtf8(name).c_str(), 0, type,
                              bytes.empty() ? nullptr : bytes.data(),
                              static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS;
    }

    bool Delete(const std::string& name) override {
        return RegDeleteValueW(key_.Get(), WideFromUtf8(name).c_str()) == ERROR_SUCCESS;
    }

    void Flush() override { RegFlushKey(key_.Get()); }

private:
    RegistryKeyHandle key_;
};

} // namespace

HKEY RootKeyHandle(RootKey root) {
    return root == RootKey::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

std::unique_ptr<RegistryKey> Win32Registry::Open(RootKey root, const std::string& path,
                                                 bool create) {
    HKEY key = nullptr;
    const LONG result =
        create ? RegCreateKeyExA(RootKeyHandle(root), path.c_str(), 0, nullptr,
                                 REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr)
               : RegOpenKeyExA(RootKeyHandle(root), path.c_str(), 0, KEY_ALL_ACCESS, &key);
    if (result != ERROR_SUCCESS)
        return nullptr;
    return std::make_unique<Win32RegistryKey>(RegistryKeyHandle(key));
}

std::unique_ptr<RegistryKey> Win32Utf8Registry::Open(RootKey root, const std::string& path,
                                                     bool create) {
    const std::wstring widePath = WideFromUtf8(path);
    HKEY key = nullptr;
    const LONG result =
        create ? RegCreateKeyExW(RootKeyHandle(root), widePath.c_str(), 0, nullptr,
                                 REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr)
               : RegOpenKeyExW(RootKeyHandle(root), widePath.c_str(), 0, KEY_ALL_ACCESS, &key);
    if (result != ERROR_SUCCESS)
        return nullptr;
    return std::make_unique<Win32Utf8RegistryKey>(RegistryKeyHandle(key));
}

} // namespace wv
