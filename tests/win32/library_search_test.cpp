// Where the program finds the DLLs it loads at run time: a DLL put beside a copy of the program
// (a portable copy started from Downloads) must not be loaded in place of the system's.
//
// The parent test puts a copy of this test program into a scratch folder, with a DLL-loadable
// image beside it named wvplanted.dll, and runs the copy for the child tests below, which do
// nothing in an ordinary run. Each child runs in a process of its own: the restriction of the
// search cannot be undone.
#include "direct_draw.h"
#include "scratch_folder.h"
#include "system_functions.h"

#include <gtest/gtest.h>

#include <objbase.h>
#include <shlobj.h>
#include <windows.h>

#include <cstdlib>
#include <string>

namespace wv {
namespace {

constexpr const char* kChildVariable = "WALLVANE_PLANTED_LIBRARY_CHILD";
// Set for a child that runs other tests with the search restricted, as Wallvane runs.
constexpr const char* kRestrictedVariable = "WALLVANE_RESTRICTED_LIBRARY_SEARCH";
constexpr const char* kPlanted = "wvplanted.dll";

bool InChild() {
    return std::getenv(kChildVariable) != nullptr || std::getenv(kRestrictedVariable) != nullptr;
}

// In a child started with kRestrictedVariable: the search restricted before any test runs.
class RestrictedSearch : public ::testing::Environment {
public:
    void SetUp() override {
        if (std::getenv(kRestrictedVariable) != nullptr) {
            ASSERT_TRUE(RestrictLibrarySearch());
        }
    }
};
::testing::Environment* const kRestrictedSearch =
    ::testing::AddGlobalTestEnvironment(new RestrictedSearch);

std::string ThisProgram() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return path;
}

// Runs program with the gtest filter in folder, with variable set; its exit code, or -1 when it
// cannot start.
DWORD RunChild(const std::string& program, const std::string& folder, const std::string& filter,
               const char* variable = kChildVariable) {
    std::string commandLine = "\"" + program + "\" --gtest_filter=" + filter;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    SetEnvironmentVariableA(variable, "1");
    const BOOL started = CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr,
                                        FALSE, 0, nullptr, folder.c_str(), &startup, &process);
    SetEnvironmentVariableA(variable, nullptr);
    if (!started)
        return static_cast<DWORD>(-1);
    WaitForSingleObject(process.hProcess, 120000);
    DWORD code = static_cast<DWORD>(-1);
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

TEST(LibrarySearch, ADllBesideACopyOfTheProgramIsNotLoaded) {
    if (InChild())
        GTEST_SKIP() << "the child runs only the child tests";
    ScratchFolder scratch;
    const std::string copy = scratch.Path() + "\\wvcopy.exe";
    const std::string planted = scratch.Path() + "\\" + kPlanted;
    ASSERT_TRUE(CopyFileA(ThisProgram().c_str(), copy.c_str(), FALSE));
    // An image that loads as a DLL: this program itself under a DLL's name.
    ASSERT_TRUE(CopyFileA(ThisProgram().c_str(), planted.c_str(), FALSE));
    // The plant can be loaded: by its path, and by its bare name from the copy's folder under
    // the standard search order (the control below).
    HMODULE byPath = LoadLibraryExA(planted.c_str(), nullptr, 0);
    ASSERT_NE(byPath, nullptr) << GetLastError();
    FreeLibrary(byPath);

    EXPECT_EQ(RunChild(copy, scratch.Path(), "PlantedLibraryChild.StandardSearchFindsThePlant"),
              0u);
    EXPECT_EQ(RunChild(copy, scratch.Path(), "PlantedLibraryChild.DirectDrawLoadsTheSystemOne"),
              0u);
    EXPECT_EQ(RunChild(copy, scratch.Path(),
                       "PlantedLibraryChild.TheRestrictedSearchSkipsTheProgramFolder"),
              0u);
}

// The options dialog's system dialogs (the file dialog, the folder browser, with the shell's COM
// objects behind them) and its link work in a process whose search is restricted, as Wallvane's
// is: the dialog's own tests, run again in such a process.
TEST(LibrarySearch, TheOptionsDialogsSystemDialogsWorkWithTheRestrictedSearch) {
    if (InChild())
        GTEST_SKIP() << "the child runs only the options dialog's tests";
    char folder[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, folder);
    EXPECT_EQ(RunChild(ThisProgram(), folder,
                       "OptionsWndTest.TemporaryBitmapBrowser*:OptionsWndTest.FolderBrowser*:"
                       "OptionsWndTest.Link*",
                       kRestrictedVariable),
              0u);
}

class PlantedLibraryChild : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv(kChildVariable) == nullptr)
            GTEST_SKIP() << "run by LibrarySearch.ADllBesideACopyOfTheProgramIsNotLoaded";
    }
};

// The control: without the program's own measures a bare name finds the plant.
TEST_F(PlantedLibraryChild, StandardSearchFindsThePlant) {
    HMODULE module = LoadLibraryA(kPlanted);
    EXPECT_NE(module, nullptr);
    if (module != nullptr)
        FreeLibrary(module);
}

TEST_F(PlantedLibraryChild, DirectDrawLoadsTheSystemOne) {
    {
        DirectDraw planted(kPlanted);
        EXPECT_FALSE(planted.Create());
        EXPECT_EQ(GetModuleHandleA(kPlanted), nullptr) << "the planted DLL was loaded";
    }
    DirectDraw directDraw;
    EXPECT_TRUE(directDraw.Create());
    EXPECT_EQ(GetModuleHandleA(kPlanted), nullptr);
    HMODULE shell32 = LoadSystemLibrary("shell32.dll");
    EXPECT_NE(shell32, nullptr);
    FreeLibrary(shell32);
    EXPECT_EQ(LoadSystemLibrary("C:\\windows\\system32\\shell32.dll"), nullptr)
        << "a path is no bare name";
    // The way for Windows 7 without KB2533623, which Wine does not take on its own.
    EXPECT_EQ(LoadSystemLibraryByPath(kPlanted), nullptr);
    EXPECT_EQ(GetModuleHandleA(kPlanted), nullptr) << "the planted DLL was loaded by path";
    HMODULE ddraw = LoadSystemLibraryByPath("ddraw.dll");
    EXPECT_NE(ddraw, nullptr);
    if (ddraw != nullptr) {
        EXPECT_NE(GetProcAddress(ddraw, "DirectDrawCreate"), nullptr);
        FreeLibrary(ddraw);
    }
}

// After the restriction the plant is out of reach by its bare name, while what the program
// loads from the system still loads: DirectDraw, the shell's COM objects (the folder browser
// and the file dialog are made of them), the shell's functions looked up at run time.
TEST_F(PlantedLibraryChild, TheRestrictedSearchSkipsTheProgramFolder) {
    ASSERT_TRUE(RestrictLibrarySearch());
    HMODULE module = LoadLibraryA(kPlanted);
    EXPECT_EQ(module, nullptr) << "the planted DLL was loaded after the restriction";
    if (module != nullptr)
        FreeLibrary(module);

    DirectDraw directDraw;
    EXPECT_TRUE(directDraw.Create());
    HMODULE shell32 = LoadLibraryA("shell32.dll");
    ASSERT_NE(shell32, nullptr);
    EXPECT_NE(GetProcAddress(shell32, "SHQueryUserNotificationState"), nullptr);
    FreeLibrary(shell32);

    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    for (const CLSID& clsid : {CLSID_FileOpenDialog, CLSID_ShellLink}) {
        IUnknown* object = nullptr;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                   reinterpret_cast<void**>(&object)),
                  S_OK);
        if (object != nullptr)
            object->Release();
    }
    LPITEMIDLIST desktop = nullptr;
    EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &desktop), S_OK);
    CoTaskMemFree(desktop);
    CoUninitialize();
}

} // namespace
} // namespace wv
