#include "engine_fixture.h"

#include "catalogue.h"
#include "error.h"

namespace wv {

void WatchedSearch::Search(const std::string& pattern, uint32_t attrSet,
                           const std::function<void(const FoundFile&)>& visit) {
    searches.push_back(pattern + " " + std::to_string(attrSet));
    inner_.Search(pattern, attrSet, visit);
    if (afterSearch) {
        afterSearch();
    }
}

FolderId WatchedSearch::FolderIdentity(const std::string& path) {
    if (!withIdentity) {
        return {};
    }
    FolderId identity = inner_.FolderIdentity(path);
    if (zeroIndices) {
        identity.index = 0;
    }
    return identity;
}

std::string EngineRig::ChangeMessage() {
    try {
        engine.ChangeBackground();
    } catch (const Error& error) {
        return error.what();
    }
    return "";
}

GeneratedEngine::GeneratedEngine(uint32_t width, uint32_t height, TextRules* textRules)
    : EngineRig({registry, search, textRules != nullptr ? *textRules : text, generated, desktop,
                 displays, codecs}) {
    settings.BackgroundPath = kGeneratedRoot;
    settings.TempBitmapPath = kGeneratedTempBitmap;
    folders.AddFolder(kGeneratedRoot);
    files.AddFolder(kGeneratedRoot);
    files.AddFolder("C:\\Temp");
    displays.AddDisplay(0, 0, width, height);
    displays.FitVirtualScreen();
}

void GeneratedEngine::AddGenerated(const std::string& name, const PictureFile& file) {
    const std::string path = std::string(kGeneratedRoot) + "\\" + name;
    folders.AddFile(path);
    generated.Add(path, file.head, file.size);
}

std::vector<std::string> EngineRig::Scan(TextRules& text) {
    Catalogue catalogue(text);
    engine.ScanDirectory(settings.BackgroundPath, catalogue);
    std::vector<std::string> entries;
    for (size_t i = 0; i < catalogue.Count(); ++i) {
        entries.push_back(catalogue[i]);
    }
    return entries;
}

void MemoryPlatform::AddFile(const std::string& path, std::vector<uint8_t> bytes) {
    folders.AddFile(path);
    files.AddFile(path, std::move(bytes));
}

void MemoryPlatform::RemoveFile(const std::string& path) {
    folders.Remove(path);
    files.RemoveTree(path);
}

std::optional<RegistryValue> MemoryPlatform::Value(const std::string& key,
                                                   const std::string& name) {
    RegistryValue value;
    const auto open = registry.Open(RootKey::CurrentUser, key, false);
    if (!open || !open->Query(name, value)) {
        return std::nullopt;
    }
    return value;
}

void MemoryPlatform::SetString(const std::string& key, const std::string& name,
                               const std::string& value) {
    registry.Open(RootKey::CurrentUser, key, true)->Set(name, kRegSz, Sz(value));
}

std::vector<uint8_t> Sz(const std::string& text) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

} // namespace wv
