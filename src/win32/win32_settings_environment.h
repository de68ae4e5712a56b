#pragma once
// The machine's answers for the settings defaults.
#include "settings.h"

namespace wv {

class Win32SettingsEnvironment : public SettingsEnvironment {
public:
    // The working folder (GetCurrentDirectoryW) in the program's code page (AnsiPath); empty
    // when it fails or no form of it can be held.
    std::string CurrentDirectory() override;
    // The shell's local application data folder (CSIDL_LOCAL_APPDATA) in the program's code
    // page, by its short name when only that can be held (AnsiPath); empty when there is
    // none or no form of it can be held (a path with substituted characters would lead
    // somewhere else).
    std::string LocalAppDataFolder() override;
    // CreateDirectoryA of the last folder of path; true when a folder is there afterwards.
    bool EnsureFolder(const std::string& path) override;
};

} // namespace wv
