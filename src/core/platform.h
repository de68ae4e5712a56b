#pragma once
// The small interfaces through which the portable core reaches the system.
// Each has a Win32 implementation (src/win32) and an in-memory or POSIX one,
// and one contract test suite that runs against every implementation.
// Paths in the core always use "\" as the separator; text is 8-bit, in the program's code
// page: UTF-8 where the manifest takes effect (Windows 10 version 1903 on), else ANSI.
#include "files.h"

#include <compare>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wv {

// ---------------------------------------------------------------- registry
enum : uint32_t {
    kRegNone = 0,
    kRegSz = 1,
    kRegExpandSz = 2,
    kRegBinary = 3,
    kRegDword = 4,
    kRegDwordBigEndian = 5,
    kRegMultiSz = 7,
    kRegQword = 11,
};

struct RegistryValue {
    uint32_t type = kRegNone;
    std::vector<uint8_t> data;
};

enum class RootKey { CurrentUser, LocalMachine };

// One open key. Nothing here throws: failures are reported by the results.
class RegistryKey {
public:
    virtual ~RegistryKey() = default;
    // Fills value with the stored type and raw bytes; false when the value is
    // missing or cannot be read.
    virtual bool Query(const std::string& name, RegistryValue& value) = 0;
    virtual bool Set(const std::string& name, uint32_t type, const std::vector<uint8_t>& data) = 0;
    virtual bool Delete(const std::string& name) = 0;
    // Writes the key's changes to disk before returning.
    virtual void Flush() = 0;
};

class Registry {
public:
    virtual ~Registry() = default;
    // Opens root\path with full access; with create, missing keys on the way
    // are created (non-volatile). Returns null when the key cannot be had.
    virtual std::unique_ptr<RegistryKey> Open(RootKey root, const std::string& path,
                                              bool create) = 0;
};

// ------------------------------------------------------------- file search
enum : uint32_t {
    kAttrReadOnly = 0x01,
    kAttrHidden = 0x02,
    kAttrSystem = 0x04,
    kAttrVolumeLabel = 0x08,
    kAttrDirectory = 0x10,
    kAttrArchive = 0x20,
};

struct FoundFile {
    std::string name; // long name, no folder part
    uint32_t attributes = 0;
};

// Where a folder lives: its volume and its index on that volume. Some file
// systems and network redirectors (SMB shares) report index 0 for every
// folder, so index 0 means unknown.
struct FolderId {
    uint64_t volume = 0;
    uint64_t index = 0;

    bool Known() const { return index != 0; }
    bool operator==(const FolderId&) const = default;
    // An order, so that identities can be kept in a set.
    auto operator<=>(const FolderId&) const = default;
};

class FileSearch {
public:
    virtual ~FileSearch() = default;
    // Visits, in the order the file system gives them, the entries that match
    // pattern (a folder path, "\", and a wildcard name; wildcards ignore case).
    // An entry is skipped when attributes & ~attrSet & 0x1E is not zero. The
    // search stays open while visit runs, so visit may start other searches.
    // A search that cannot be made visits nothing and reports nothing.
    virtual void Search(const std::string& pattern, uint32_t attrSet,
                        const std::function<void(const FoundFile&)>& visit) = 0;
    // The identity of the folder that path leads to (links followed): two
    // paths that reach the same folder give the same identity. Index 0 when
    // the path leads to no folder or the file system cannot tell.
    virtual FolderId FolderIdentity(const std::string& path) = 0;
};

// ----------------------------------------------------------------- text
class TextRules {
public:
    virtual ~TextRules() = default;
    // The user locale's collation with case ignored: below, at or above zero.
    virtual int Compare(const std::string& a, const std::string& b) = 0;
    // Lower-cases by the rules of the ANSI code page.
    virtual std::string Lower(const std::string& text) = 0;
    // True when c starts a double-byte character of the ANSI code page; never for UTF-8.
    virtual bool IsLeadByte(char c) = 0;
};

// ----------------------------------------------------------------- files
class FileSystem {
public:
    virtual ~FileSystem() = default;
    // Opens an existing file for reading with no sharing. Throws
    // Error("Cannot open file <path>") when it cannot be opened.
    virtual std::unique_ptr<InputFile> OpenRead(const std::string& path) = 0;
    // Starts a new file that will replace path, written beside it. Throws
    // Error("Cannot create file <path>") when it cannot be created.
    virtual std::unique_ptr<OutputFile> CreateReplacing(const std::string& path) = 0;
    // Starts a file beside path that is written and read back, never
    // committed, and goes when it is destroyed; where the system can, it is
    // kept in memory rather than written out, and goes with the process too.
    // Throws as CreateReplacing.
    virtual std::unique_ptr<OutputFile> CreateScratch(const std::string& path) {
        return CreateReplacing(path);
    }
    // Removes what new files for path, started by CreateReplacing in a run that was cut off
    // (a shutdown or a killed process during a change), left beside it: the files of
    // CreateReplacing's own naming directly in path's folder that nobody holds open. Nothing
    // else in the folder is touched, nothing happens for a path without a folder part, and
    // nothing is thrown.
    virtual void RemoveLeftovers(const std::string& path) = 0;
    // Removes the file at path; true when it was there and is gone. False, nothing changed, when
    // there is no file there, or it is open, read-only or otherwise cannot be removed. Throws
    // nothing.
    virtual bool Remove(const std::string& path) = 0;
};

// --------------------------------------------------------------- desktop
class Desktop {
public:
    virtual ~Desktop() = default;
    // SystemParametersInfo(SPI_SETDESKWALLPAPER, 0, path, 3); result unused.
    virtual void SetWallpaper(const std::string& path) = 0;
};

// -------------------------------------------------------------- displays
struct VirtualScreen {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

enum : uint32_t {
    kDisplayAttachedToDesktop = 0x1,
    kDisplayPrimary = 0x4,
    kDisplayMirroringDriver = 0x8,
};
constexpr int32_t kEnumCurrentSettings = -1;
constexpr int32_t kEnumRegistrySettings = -2;

struct DisplayDevice {
    std::string name; // DeviceName
    uint32_t stateFlags = 0;
    // The device interface name of the adapter's first monitor (EnumDisplayDevices of the
    // adapter with EDD_GET_DEVICE_INTERFACE_NAME, its DeviceID); "" when there is none.
    std::string monitorId;
};

struct DisplayMode {
    int32_t x = 0, y = 0;           // dmPosition
    uint32_t width = 0, height = 0; // dmPelsWidth, dmPelsHeight
};

class Displays {
public:
    virtual ~Displays() = default;
    virtual VirtualScreen GetVirtualScreen() = 0;
    // The display device at index (EnumDisplayDevices, no device name).
    virtual bool EnumDevice(uint32_t index, DisplayDevice& device) = 0;
    // EnumDisplaySettings for the device and mode number; mode is left as
    // the call leaves it, also when it fails.
    virtual bool EnumSettings(const std::string& deviceName, int32_t modeNumber,
                              DisplayMode& mode) = 0;
    // The pointer's place on the virtual screen; false when it cannot be had.
    virtual bool PointerPosition(int32_t& x, int32_t& y) = 0;
    // The screen's bits per pixel times its planes, now.
    virtual int BitsPerPixel() = 0;
    // For screens of 8 bits or fewer: the system palette, 2^bits entries in
    // colour-table order (0x00RRGGBB: blue in the low byte).
    virtual std::vector<uint32_t> Palette() = 0;
};

} // namespace wv
