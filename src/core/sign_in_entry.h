#pragma once
// The sign-in entry: the per-user value that makes Windows start a program when the user signs
// in. Wallvane's entry is the value "Wallvane" of
// HKCU\Software\Microsoft\Windows\CurrentVersion\Run holding the program's full path in double
// quotes; the installer writes the same value. The entry is its own record of the choice: nothing
// about it is kept among the program's settings. Paths and the entry's text are in the
// registry's own 8-bit form: the program reads and writes the entry through a registry that
// speaks UTF-8 to it and UTF-16 to Windows (Win32Utf8Registry), so that no ANSI code page can
// best-fit a character of the path on the way.
#include "platform.h"

#include <string>

namespace wv {

constexpr const char* kRunKeyPath = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kRunValueName = "Wallvane";

// The command line the entry holds for the program at exePath: the path in double quotes.
std::string SignInCommand(const std::string& exePath);

// True when the entry exists as a string and starts the program at exePath, its path quoted or
// not; letters are compared without regard to (ASCII) case, as Windows compares paths.
bool StartsAtSignIn(Registry& registry, const std::string& exePath);

// On: writes the entry for the program at exePath. Off: deletes the entry when it starts that
// program; an entry that starts another copy is left alone. Returns false when the registry
// refused; never throws.
bool SetStartAtSignIn(Registry& registry, const std::string& exePath, bool on);

} // namespace wv
