// Text in any language for the end-to-end scripts, which cannot pass it through the command
// line (a console program's arguments arrive in the ANSI code page). Texts come and go as
// UTF-8 files and output; the arguments are ASCII.
//
//   text_probe get KEY NAME            print the string value NAME of HKCU\KEY
//   text_probe set KEY NAME TYPE FILE  store FILE's text (UTF-8, one line) as the string value
//                                      NAME of HKCU\KEY, TYPE REG_SZ or REG_EXPAND_SZ
//   text_probe sort FILE               print FILE's lines (UTF-8) in the order of
//                                      CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::wstring Wide(const std::string& text) {
    std::wstring result(text.size(), L'\0');
    result.resize(static_cast<size_t>(
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(),
                            static_cast<int>(result.size()))));
    return result;
}

std::string Utf8(const std::wstring& text) {
    std::string result(text.size() * 4, '\0');
    result.resize(static_cast<size_t>(
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(),
                            static_cast<int>(result.size()), nullptr, nullptr)));
    return result;
}

std::vector<std::string> Lines(const char* file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

int Get(const std::string& key, const std::string& name) {
    wchar_t value[32768];
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, Wide(key).c_str(), Wide(name).c_str(),
                     RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, value,
                     &size) != ERROR_SUCCESS)
        return 1;
    std::printf("%s\n", Utf8(value).c_str());
    return 0;
}

int Set(const std::string& key, const std::string& name, const std::string& type,
        const char* file) {
    const std::vector<std::string> lines = Lines(file);
    const std::wstring value = Wide(lines.empty() ? std::string() : lines[0]);
    const DWORD kind = type == "REG_EXPAND_SZ" ? REG_EXPAND_SZ : REG_SZ;
    HKEY opened = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, Wide(key).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &opened, nullptr) != ERROR_SUCCESS)
        return 1;
    const LONG result = RegSetValueExW(opened, Wide(name).c_str(), 0, kind,
                                       reinterpret_cast<const BYTE*>(value.c_str()),
                                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(opened);
    return result == ERROR_SUCCESS ? 0 : 1;
}

int Sort(const char* file) {
    std::vector<std::wstring> lines;
    for (const std::string& line : Lines(file))
        lines.push_back(Wide(line));
    std::stable_sort(lines.begin(), lines.end(), [](const std::wstring& a, const std::wstring& b) {
        return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(),
                              static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size())) == CSTR_LESS_THAN;
    });
    for (const std::wstring& line : lines)
        std::printf("%s\n", Utf8(line).c_str());
    return 0;
}

int Usage() {
    std::fputs("usage: text_probe get KEY NAME | set KEY NAME TYPE FILE | sort FILE\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "get")
        return Get(args[1], args[2]);
    if (args.size() == 5 && args[0] == "set")
        return Set(args[1], args[2], args[3], argv[5]);
    if (args.size() == 2 && args[0] == "sort")
        return Sort(argv[2]);
    return Usage();
}
