#include "lock_screen_copies.h"

#include "error.h"
#include "file_name.h"
#include "remembered_file.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace wv {

namespace {

constexpr const char* kPrefix = "Wallvane-";
constexpr size_t kPrefixLength = 9;
constexpr size_t kDigits = 16;

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

LockScreenCopies::LockScreenCopies(Platform platform, const Settings& settings)
    : platform_(platform), settings_(settings) {}

std::string LockScreenCopies::CopyName(const std::string& path, TextRules& text) {
    // FNV-1a over the path as Windows compares names: two spellings of one path are one
    // picture.
    uint64_t hash = 14695981039346656037ull;
    for (const char c : text.Lower(path)) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    static const char kHex[] = "0123456789abcdef";
    std::string name = kPrefix;
    for (int shift = 60; shift >= 0; shift -= 4)
        name += kHex[(hash >> shift) & 0xF];
    return name + text.Lower(FileExtension(path, text));
}

bool LockScreenCopies::IsCopyName(const std::string& name) {
    if (name.size() < kPrefixLength + kDigits || name.compare(0, kPrefixLength, kPrefix) != 0)
        return false;
    const auto digits = name.begin() + kPrefixLength;
    if (!std::all_of(digits, digits + kDigits, IsHexDigit))
        return false;
    // Then nothing, or one extension.
    const std::string rest = name.substr(kPrefixLength + kDigits);
    return rest.empty() ||
           (rest.size() > 1 && rest[0] == '.' && rest.find('.', 1) == std::string::npos);
}

void LockScreenCopies::PicturesShown(const std::vector<std::string>& paths) noexcept {
    try {
        Update(paths);
    } catch (...) {
        // Out of memory, or a failure no file call reports: the copies wait for the next change.
    }
}

void LockScreenCopies::Update(const std::vector<std::string>& paths) {
    if (!settings_.LockScreenCopies)
        return;
    std::string folder = settings_.LockScreenFolder;
    while (!folder.empty() && folder.back() == '\\')
        folder.pop_back();
    if (folder.empty() || !platform_.environment.EnsureFolder(folder))
        return;
    if (!loaded_) {
        orderPath_ = RememberedFilePath(platform_.environment, kFileName);
        order_ = ReadRememberedLines(platform_.files, orderPath_, kHeader);
        loaded_ = true;
    }

    // The copies there now: those the file does not name first, then the file's in its order.
    const std::vector<std::string> present = CopiesIn(folder);
    std::vector<std::string> order;
    for (const std::string& name : present)
        if (!Contains(order_, name))
            order.push_back(name);
    for (const std::string& name : order_)
        if (Contains(present, name) && !Contains(order, name))
            order.push_back(name);

    const std::string lowerFolder = platform_.text.Lower(folder + "\\");
    for (const std::string& path : paths) {
        // A picture of the folder itself (it is one of the picture folders too) is there already.
        if (path.empty() || (platform_.text.Lower(path).rfind(lowerFolder, 0) == 0 &&
                             path.find('\\', lowerFolder.size()) == std::string::npos))
            continue;
        const std::string name = CopyName(path, platform_.text);
        const auto there = std::find(order.begin(), order.end(), name);
        if (there != order.end()) {
            order.erase(there);
            order.push_back(name);
        } else if (Copy(path, folder + "\\" + name)) {
            order.push_back(name);
        }
    }
    // A copy that cannot be removed now is found again, as one shown longest ago, next time.
    while (order.size() > kKept) {
        platform_.files.Remove(folder + "\\" + order.front());
        order.erase(order.begin());
    }
    // The run goes on with its order also when the file cannot be written now (it is written at
    // the next change): a copy it made must not count as one it does not know.
    if (order != order_) {
        WriteRememberedLines(platform_.files, orderPath_, kHeader, order);
        order_ = std::move(order);
    }
}

std::vector<std::string> LockScreenCopies::CopiesIn(const std::string& folder) {
    std::vector<std::string> names;
    // Files only, hidden and system ones left alone; the pattern also meets short names, so
    // the long name must be one of ours.
    platform_.search.Search(folder + "\\" + kPrefix + "*", 0, [&](const FoundFile& found) {
        if ((found.attributes & kAttrDirectory) == 0 && IsCopyName(found.name))
            names.push_back(found.name);
    });
    return names;
}

bool LockScreenCopies::Copy(const std::string& from, const std::string& to) {
    try {
        const std::unique_ptr<InputFile> source = platform_.files.OpenRead(from);
        const uint64_t size = source->Size();
        const std::unique_ptr<OutputFile> copy = platform_.files.CreateReplacing(to);
        copy->Reserve(size);
        std::vector<uint8_t> buffer(64 * 1024);
        uint64_t written = 0;
        for (size_t got; (got = source->Read(buffer.data(), buffer.size())) > 0; written += got)
            copy->WriteAt(written, buffer.data(), got);
        // A read that ended early is a failure, not the whole picture.
        if (written != size)
            return false;
        copy->Commit();
        return true;
    } catch (const Error&) {
        return false;
    }
}

} // namespace wv
