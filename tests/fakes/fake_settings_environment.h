#pragma once
// A settings environment with a made-up working directory and application data
// folder, and a set of folders standing in for the file system.
#include "settings.h"

#include <set>
#include <string>
#include <vector>

namespace wv {

class FakeSettingsEnvironment : public SettingsEnvironment {
public:
    std::string currentDirectory = "C:\\Work";
    // Empty: the machine has no local application data folder.
    std::string localAppDataFolder = "C:\\Users\\tester\\AppData\\Local";
    // Folders that exist, lower-cased. EnsureFolder adds to it when allowed.
    std::set<std::string> existingFolders;
    bool canCreateFolders = true;
    // Every path EnsureFolder was asked for, in order.
    std::vector<std::string> ensureRequests;

    std::string CurrentDirectory() override { return currentDirectory; }
    std::string LocalAppDataFolder() override { return localAppDataFolder; }
    bool EnsureFolder(const std::string& path) override;
    bool FolderExists(const std::string& path) const;
};

} // namespace wv
