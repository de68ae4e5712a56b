#pragma once
// What the engine's tests share: the engine with the settings and the generator it reads over a
// platform of the test's choice, the whole platform in memory, and the helpers their checks use.
#include "fake_desktop.h"
#include "fake_displays.h"
#include "fake_picture_codecs.h"
#include "fake_text_rules.h"
#include "generated_files.h"
#include "memory_file_search.h"
#include "memory_files.h"
#include "memory_registry.h"
#include "wallpaper_engine.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace wv {

// Passes searches on to inner, recording each pattern with its attribute set and running
// afterSearch once each has ended (a file can go away between the scan and the pick); can
// withhold folder identities, as a file system that has none, or report index 0 for every
// folder, as SMB shares on some network storage do.
class WatchedSearch : public FileSearch {
public:
    explicit WatchedSearch(FileSearch& inner) : inner_(inner) {}
    void Search(const std::string& pattern, uint32_t attrSet,
                const std::function<void(const FoundFile&)>& visit) override;
    FolderId FolderIdentity(const std::string& path) override;

    std::vector<std::string> searches; // "<pattern> <attrSet>"
    std::function<void()> afterSearch;
    bool withIdentity = true;
    bool zeroIndices = false;

private:
    FileSearch& inner_;
};

// The engine over platform, with the settings it reads (defaults) and its generator (not
// seeded).
struct EngineRig {
    explicit EngineRig(EnginePlatform platform, int screenBitsAtStart = 32)
        : engine(platform, settings, random, screenBitsAtStart) {}

    // What ChangeBackground throws; "" when it returns.
    std::string ChangeMessage();
    // The entries a scan of settings.BackgroundPath finds, in the catalogue's order.
    std::vector<std::string> Scan(TextRules& text);

    Settings settings;
    CRandom random;
    WallpaperEngine engine;
};

// Every part of the engine's platform in memory; the engine searches through search, which
// watches folders.
struct MemoryPlatform {
    EnginePlatform Platform() { return {registry, search, text, files, desktop, displays, codecs}; }

    // A file both seen by the search and readable, with the folders above it.
    void AddFile(const std::string& path, std::vector<uint8_t> bytes);
    // Removes a file both from the search and from the files.
    void RemoveFile(const std::string& path);
    // The value under HKEY_CURRENT_USER\key; nullopt when the key or the value is missing.
    std::optional<RegistryValue> Value(const std::string& key, const std::string& name);
    // Writes a REG_SZ value, creating the key.
    void SetString(const std::string& key, const std::string& name, const std::string& value);

    MemoryRegistry registry;
    MemoryFileSearch folders;
    WatchedSearch search{folders};
    FakeTextRules text;
    MemoryFileSystem files;
    FakeDesktop desktop;
    FakeDisplays displays;
    // Reads no other format until the test gives it extensions, before the engine's first use.
    FakePictureCodecs codecs;
};

// The engine over the platform in memory.
struct MemoryEngine : MemoryPlatform, EngineRig {
    explicit MemoryEngine(int screenBitsAtStart = 32) : EngineRig(Platform(), screenBitsAtStart) {}
    std::vector<std::string> Scan() { return EngineRig::Scan(text); }
};

// The platform in memory whose picture files may also be made as they are read.
struct GeneratedPlatform : MemoryPlatform {
    GeneratedFiles generated{files};
};

// The engine over a GeneratedPlatform: pictures in kGeneratedRoot, the temporary bitmap
// kGeneratedTempBitmap (its folder there), one display of width x height. text, when given,
// takes the place of the platform's text rules; it must outlive the rig.
struct GeneratedEngine : GeneratedPlatform, EngineRig {
    static constexpr const char* kGeneratedRoot = "C:\\Pics";
    static constexpr const char* kGeneratedTempBitmap = "C:\\Temp\\wallpaper.bmp";

    GeneratedEngine(uint32_t width, uint32_t height, TextRules* textRules = nullptr);
    // A picture of the folder named name, made as it is read.
    void AddGenerated(const std::string& name, const PictureFile& file);
};

// The text as the bytes of a REG_SZ value, with its terminating zero.
std::vector<uint8_t> Sz(const std::string& text);

} // namespace wv
