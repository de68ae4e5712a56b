#include "sign_in_entry.h"

#include "registry.h"

#include <algorithm>

namespace wv {

namespace {

std::string AsciiLower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return text;
}

// The program path of a command line: the quoted part, or the whole line when it starts unquoted.
std::string CommandProgram(const std::string& command) {
    if (command.size() >= 2 && command.front() == '"') {
        size_t end = command.find('"', 1);
        return command.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    }
    return command;
}

} // namespace

std::string SignInCommand(const std::string& exePath) { return '"' + exePath + '"'; }

bool StartsAtSignIn(Registry& registry, const std::string& exePath) {
    TSafeRegistry reg(registry, kRunKeyPath, false);
    if (exePath.empty() || !reg.IsOpen())
        return false;
    // A missing value and one of another type both come back as the (impossible) empty default.
    std::string command = reg.SafeReadString(kRunValueName, "");
    return AsciiLower(CommandProgram(command)) == AsciiLower(exePath);
}

bool SetStartAtSignIn(Registry& registry, const std::string& exePath, bool on) {
    if (on) {
        return TSafeRegistry(registry, kRunKeyPath, true)
            .SafeWriteString(kRunValueName, SignInCommand(exePath));
    }
    if (!StartsAtSignIn(registry, exePath))
        return true;
    return TSafeRegistry(registry, kRunKeyPath, false).DeleteValue(kRunValueName);
}

} // namespace wv
