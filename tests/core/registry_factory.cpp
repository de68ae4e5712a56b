// The registry contract runs natively against the in-memory registry.
#include "registry_contract.h"

#include "memory_registry.h"
#include "settings.h"

std::unique_ptr<wv::Registry> MakeContractRegistry() {
    return std::make_unique<wv::MemoryRegistry>();
}

void ResetContractRegistry(wv::Registry& registry) {
    auto& memory = dynamic_cast<wv::MemoryRegistry&>(registry);
    memory.SetUnopenable(wv::RootKey::CurrentUser, wv::kSettingsKey, false);
    memory.DeleteTree(wv::RootKey::CurrentUser, wv::kSettingsKey);
}

bool MakeContractKeyUnopenable(wv::Registry& registry) {
    auto& memory = dynamic_cast<wv::MemoryRegistry&>(registry);
    memory.Open(wv::RootKey::CurrentUser, wv::kSettingsKey, true);
    memory.SetUnopenable(wv::RootKey::CurrentUser, wv::kSettingsKey, true);
    return true;
}
