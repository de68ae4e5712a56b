// The registry contract runs under Windows against the real registry, in the
// current user's tree of the test prefix.
#include "registry_contract.h"

#include "settings.h"
#include "win32_registry.h"

#include <windows.h>

namespace {

// Gives the program's key a null DACL (everyone may do anything), so that a
// key made unopenable can be deleted again. The owner may always change it.
void AllowEveryAccess() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, wv::kSettingsKey, 0, WRITE_DAC, &key) != ERROR_SUCCESS)
        return;
    wv::RegistryKeyHandle owner(key);
    SECURITY_DESCRIPTOR descriptor;
    InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(&descriptor, TRUE, nullptr, FALSE);
    RegSetKeySecurity(owner.Get(), DACL_SECURITY_INFORMATION, &descriptor);
}

} // namespace

std::unique_ptr<wv::Registry> MakeContractRegistry() {
    return std::make_unique<wv::Win32Registry>();
}

void ResetContractRegistry(wv::Registry&) {
    AllowEveryAccess();
    RegDeleteTreeA(HKEY_CURRENT_USER, wv::kSettingsKey);
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Kestrow"); // only when nothing else is in it
}

bool MakeContractKeyUnopenable(wv::Registry&) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, wv::kSettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    wv::RegistryKeyHandle owner(key);
    // An empty DACL grants nothing: opening with full access is denied.
    SECURITY_DESCRIPTOR descriptor;
    ACL acl;
    if (!InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
        !InitializeAcl(&acl, sizeof acl, ACL_REVISION) ||
        !SetSecurityDescriptorDacl(&descriptor, TRUE, &acl, FALSE))
        return false;
    return RegSetKeySecurity(owner.Get(), DACL_SECURITY_INFORMATION, &descriptor) == ERROR_SUCCESS;
}
