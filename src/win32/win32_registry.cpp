#include "win32_registry.h"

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

} // namespace wv
