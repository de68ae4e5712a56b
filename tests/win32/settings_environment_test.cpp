// The Win32 answers for the settings defaults, on the machine the tests run on.
#include "registry_contract.h"
#include "settings.h"
#include "win32_registry.h"
#include "win32_settings_environment.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace wv {
namespace {

bool IsFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A fresh folder under the temporary folder, removed with what the test left in it.
class TempFolder {
public:
    TempFolder() {
        char base[MAX_PATH];
        GetTempPathA(MAX_PATH, base);
        path_ = std::string(base) + "wv-settings-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(path_.c_str(), nullptr);
    }
    ~TempFolder() {
        RemoveDirectoryA((path_ + "\\New").c_str());
        DeleteFileA((path_ + "\\file").c_str());
        RemoveDirectoryA(path_.c_str());
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

TEST(Win32SettingsEnvironment, CurrentDirectoryIsTheProcesssWorkingDirectory) {
    TempFolder folder;
    char previous[MAX_PATH];
    ASSERT_NE(0u, GetCurrentDirectoryA(MAX_PATH, previous));
    ASSERT_TRUE(SetCurrentDirectoryA(folder.Path().c_str()));
    const std::string current = Win32SettingsEnvironment().CurrentDirectory();
    SetCurrentDirectoryA(previous);
    EXPECT_EQ(folder.Path(), current);
}

TEST(Win32SettingsEnvironment, LocalAppDataFolderExists) {
    const std::string folder = Win32SettingsEnvironment().LocalAppDataFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(IsFolder(folder)) << folder;
}

TEST(Win32SettingsEnvironment, EnsureFolderCreatesOnlyTheLastFolder) {
    TempFolder folder;
    Win32SettingsEnvironment environment;
    const std::string created = folder.Path() + "\\New";
    EXPECT_TRUE(environment.EnsureFolder(created));
    EXPECT_TRUE(IsFolder(created));
    EXPECT_TRUE(environment.EnsureFolder(created)); // already there

    const std::string deep = folder.Path() + "\\Missing\\Deeper";
    EXPECT_FALSE(environment.EnsureFolder(deep));
    EXPECT_FALSE(IsFolder(folder.Path() + "\\Missing"));

    const std::string file = folder.Path() + "\\file";
    HANDLE handle = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, handle);
    CloseHandle(handle);
    EXPECT_FALSE(environment.EnsureFolder(file));
}

TEST(Win32SettingsEnvironment, DefaultTempBitmapLivesInLocalAppData) {
    Win32SettingsEnvironment environment;
    const std::string folder = environment.LocalAppDataFolder() + "\\Wallvane";
    RemoveDirectoryA(folder.c_str()); // succeeds only when empty: then it must come back
    const std::string path = DefaultTempBitmapPath(environment);
    EXPECT_EQ(folder + "\\wallpaper.bmp", path);
    EXPECT_TRUE(EndsWith(path, "\\Wallvane\\wallpaper.bmp"));
    EXPECT_TRUE(IsFolder(folder));
}

TEST(Win32SettingsEnvironment, FirstLoadGivesTheMachineDefaults) {
    Win32Registry registry;
    ResetContractRegistry(registry);
    Win32SettingsEnvironment environment;
    Settings settings;
    LoadSettings(settings, registry, environment);
    EXPECT_EQ(environment.CurrentDirectory(), settings.BackgroundPath);
    EXPECT_EQ(environment.LocalAppDataFolder() + "\\Wallvane\\wallpaper.bmp",
              settings.TempBitmapPath);
    EXPECT_TRUE(registry.Open(RootKey::CurrentUser, kSettingsKey, false));
    ResetContractRegistry(registry);
}

} // namespace
} // namespace wv
