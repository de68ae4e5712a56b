// Reads a program's version information the way Explorer's Details tab does, through
// GetFileVersionInfo, for version_info.sh.
//
//   file_version PROGRAM.exe
// prints one "Name=Value" line each: the fixed file and product versions as four numbers, then
// the strings of the first translation. Exit code 1 when the program has no version information.
#include <windows.h>

#include <cstdio>
#include <vector>

namespace {

// version.dll is loaded here rather than linked, so the helpers' shared libraries stay as they are.
using SizeFn = DWORD(WINAPI*)(LPCSTR, LPDWORD);
using InfoFn = BOOL(WINAPI*)(LPCSTR, DWORD, DWORD, LPVOID);
using QueryFn = BOOL(WINAPI*)(LPCVOID, LPCSTR, LPVOID*, PUINT);

template <typename Fn> Fn Load(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: file_version PROGRAM.exe\n");
        return 2;
    }
    HMODULE version = LoadLibraryA("version.dll");
    auto getSize = Load<SizeFn>(version, "GetFileVersionInfoSizeA");
    auto getInfo = Load<InfoFn>(version, "GetFileVersionInfoA");
    auto query = Load<QueryFn>(version, "VerQueryValueA");
    if (getSize == nullptr || getInfo == nullptr || query == nullptr) {
        std::fprintf(stderr, "file_version: no version.dll\n");
        return 2;
    }
    DWORD size = getSize(argv[1], nullptr);
    std::vector<char> data(size);
    if (size == 0 || !getInfo(argv[1], 0, size, data.data())) {
        std::fprintf(stderr, "file_version: %s has no version information\n", argv[1]);
        return 1;
    }
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!query(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length) || fixed == nullptr) {
        return 1;
    }
    std::printf("FixedFileVersion=%lu.%lu.%lu.%lu\n", HIWORD(fixed->dwFileVersionMS),
                LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS),
                LOWORD(fixed->dwFileVersionLS));
    std::printf("FixedProductVersion=%lu.%lu.%lu.%lu\n", HIWORD(fixed->dwProductVersionMS),
                LOWORD(fixed->dwProductVersionMS), HIWORD(fixed->dwProductVersionLS),
                LOWORD(fixed->dwProductVersionLS));
    WORD* translation = nullptr;
    if (!query(data.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
               &length) ||
        length < 2 * sizeof(WORD)) {
        return 1;
    }
    for (const char* name : {"CompanyName", "FileDescription", "FileVersion", "LegalCopyright",
                             "OriginalFilename", "ProductName", "ProductVersion"}) {
        char path[128];
        std::snprintf(path, sizeof path, "\\StringFileInfo\\%04x%04x\\%s", translation[0],
                      translation[1], name);
        char* value = nullptr;
        if (query(data.data(), path, reinterpret_cast<void**>(&value), &length) &&
            value != nullptr) {
            std::printf("%s=%s\n", name, value);
        }
    }
    return 0;
}
