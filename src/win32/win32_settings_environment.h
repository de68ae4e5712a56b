#pragma once
// The machine's answers for the settings defaults.
#include "settings.h"

namespace wv {

class Win32SettingsEnvironment : public SettingsEnvironment {
public:
    // GetCurrentDirectoryA; empty when it fails.
    std::string CurrentDirectory() override;
    // The shell's local application data folder (CSIDL_LOCAL_APPDATA) in the
    // ANSI code page; empty when there is none or its name cannot be written
    // in that code page (a path with substituted characters would lead
    // somewhere else).
    std::string LocalAppDataFolder() override;
    // CreateDirectoryA of the last folder of path; true when a folder is there afterwards.
    bool EnsureFolder(const std::string& path) override;
};

} // namespace wv
