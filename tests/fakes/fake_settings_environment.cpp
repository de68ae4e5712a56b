#include "fake_settings_environment.h"

#include <cctype>

namespace wv {

namespace {

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

bool FakeSettingsEnvironment::EnsureFolder(const std::string& path) {
    ensureRequests.push_back(path);
    if (FolderExists(path))
        return true;
    if (!canCreateFolders)
        return false;
    existingFolders.insert(Lower(path));
    return true;
}

bool FakeSettingsEnvironment::FolderExists(const std::string& path) const {
    return existingFolders.count(Lower(path)) != 0;
}

} // namespace wv
