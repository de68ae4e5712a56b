#include "memory_files.h"

#include "error.h"
#include "threads.h"

#include <algorithm>
#include <cstring>

namespace wv {

namespace {

std::string Key(const std::string& path) {
    std::string key = path;
    for (char& c : key) {
        if (c == '/')
            c = '\\';
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    while (key.size() > 1 && key.back() == '\\')
        key.pop_back();
    return key;
}

std::string ParentKey(const std::string& key) {
    const size_t slash = key.rfind('\\');
    return slash == std::string::npos ? std::string() : key.substr(0, slash);
}

} // namespace

struct MemoryFileSystem::State {
    struct Entry {
        std::string name; // as given, no folder part
        bool folder = false;
        std::vector<uint8_t> bytes;
        bool locked = false;
        bool readOnly = false;
        int readers = 0;
        std::optional<uint64_t> readLimit;
    };
    std::map<std::string, Entry> entries; // by Key()
    bool createFails = false;
    std::optional<uint64_t> writeLimit;
    // Writes to go before the one that fails.
    std::optional<uint64_t> writesBeforeFailure;
    int openWriters = 0;
    uint64_t bytesWritten = 0;
    // Files are opened, made and closed from several threads at once (a composition's
    // pictures): what they count, and the writes before the failing one, change under it.
    Lock lock;

    Entry* Find(const std::string& key) {
        auto it = entries.find(key);
        return it == entries.end() ? nullptr : &it->second;
    }
    bool FolderExists(const std::string& key) {
        if (key.find('\\') == std::string::npos)
            return true; // a root: "c:" or ""
        const Entry* entry = Find(key);
        return entry && entry->folder;
    }
    void AddFolders(const std::string& path) {
        const std::string key = Key(path);
        if (key.find('\\') == std::string::npos)
            return;
        const size_t slash = path.find_last_of("\\/");
        AddFolders(path.substr(0, slash));
        Entry& entry = entries[key];
        entry.folder = true;
        entry.bytes.clear();
        entry.name = path.substr(slash + 1);
    }
    Entry& Put(const std::string& path) {
        const size_t slash = path.find_last_of("\\/");
        if (slash != std::string::npos)
            AddFolders(path.substr(0, slash));
        Entry& entry = entries[Key(path)];
        entry.folder = false;
        entry.name = slash == std::string::npos ? path : path.substr(slash + 1);
        return entry;
    }
};

namespace {

using State = MemoryFileSystem::State;

class MemoryInputFile : public BytesInputFile {
public:
    MemoryInputFile(std::shared_ptr<State> state, std::string key, State::Entry& entry)
        : BytesInputFile(entry.bytes, entry.readLimit), state_(std::move(state)),
          key_(std::move(key)) {
        ++entry.readers;
    }
    ~MemoryInputFile() override {
        LockHold hold(state_->lock);
        if (State::Entry* entry = state_->Find(key_))
            --entry->readers;
    }

private:
    std::shared_ptr<State> state_;
    std::string key_;
};

class MemoryOutputFile : public OutputFile {
public:
    MemoryOutputFile(std::shared_ptr<State> state, std::string path)
        : state_(std::move(state)), path_(std::move(path)) {
        LockHold hold(state_->lock);
        ++state_->openWriters;
    }
    ~MemoryOutputFile() override {
        LockHold hold(state_->lock);
        if (!committed_)
            --state_->openWriters;
    }

    void WriteAt(uint64_t offset, const void* data, size_t size) override {
        {
            LockHold hold(state_->lock);
            state_->bytesWritten += size;
            if (std::optional<uint64_t>& before = state_->writesBeforeFailure) {
                if (*before == 0) {
                    before.reset();
                    throw Error("Stream write error");
                }
                --*before;
            }
        }
        const uint64_t limit = state_->writeLimit.value_or(UINT64_MAX);
        const uint64_t end = offset + size;
        const uint64_t storedEnd = std::min(end, limit);
        if (storedEnd > offset) {
            if (bytes_.size() < storedEnd)
                bytes_.resize(static_cast<size_t>(storedEnd));
            std::memcpy(bytes_.data() + offset, data, static_cast<size_t>(storedEnd - offset));
        }
        if (end > limit)
            throw Error("Stream write error");
    }

    void ReadAt(uint64_t offset, void* data, size_t size) override {
        if (offset > bytes_.size() || size > bytes_.size() - offset)
            throw Error("Stream read error");
        std::memcpy(data, bytes_.data() + offset, size);
    }

    void Commit() override {
        const std::string key = Key(path_);
        const State::Entry* target = state_->Find(key);
        if (!state_->FolderExists(ParentKey(key)) ||
            (target &&
             (target->folder || target->locked || target->readOnly || target->readers > 0)))
            throw Error(Format("Cannot create file %s", path_.c_str()));
        State::Entry& entry = state_->Put(path_);
        entry.bytes = bytes_;
        if (!committed_)
            --state_->openWriters;
        committed_ = true;
    }

private:
    std::shared_ptr<State> state_;
    std::string path_;
    std::vector<uint8_t> bytes_;
    bool committed_ = false;
};

} // namespace

MemoryFileSystem::MemoryFileSystem() : state_(std::make_shared<State>()) {}
MemoryFileSystem::~MemoryFileSystem() = default;

std::unique_ptr<InputFile> MemoryFileSystem::OpenRead(const std::string& path) {
    const std::string key = Key(path);
    LockHold hold(state_->lock);
    State::Entry* entry = state_->Find(key);
    if (!entry || entry->folder || entry->locked || entry->readers > 0)
        throw Error(Format("Cannot open file %s", path.c_str()));
    return std::make_unique<MemoryInputFile>(state_, key, *entry);
}

std::unique_ptr<OutputFile> MemoryFileSystem::CreateReplacing(const std::string& path) {
    if (state_->createFails || !state_->FolderExists(ParentKey(Key(path))))
        throw Error(Format("Cannot create file %s", path.c_str()));
    return std::make_unique<MemoryOutputFile>(state_, path);
}

namespace {

bool IsLeftoverName(const std::string& name) {
    if (name.size() != 15 || name.compare(0, 3, "~wv") != 0 || name.compare(11, 4, ".tmp") != 0)
        return false;
    return std::all_of(name.begin() + 3, name.begin() + 11,
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

} // namespace

void MemoryFileSystem::RemoveLeftovers(const std::string& path) {
    const std::string key = Key(path);
    if (key.find('\\') == std::string::npos)
        return;
    const std::string parent = ParentKey(key);
    for (auto it = state_->entries.begin(); it != state_->entries.end();) {
        const State::Entry& entry = it->second;
        if (ParentKey(it->first) == parent && !entry.folder && !entry.locked &&
            entry.readers == 0 && IsLeftoverName(entry.name))
            it = state_->entries.erase(it);
        else
            ++it;
    }
}

void MemoryFileSystem::AddFile(const std::string& path, std::vector<uint8_t> bytes) {
    state_->Put(path).bytes = std::move(bytes);
}

void MemoryFileSystem::AddFolder(const std::string& path) { state_->AddFolders(path); }

bool MemoryFileSystem::Remove(const std::string& path) {
    const std::string key = Key(path);
    LockHold hold(state_->lock);
    const State::Entry* entry = state_->Find(key);
    if (entry && !entry->folder && (entry->locked || entry->readOnly || entry->readers > 0))
        return false;
    const std::string below = key + "\\";
    bool removed = false;
    for (auto it = state_->entries.begin(); it != state_->entries.end();) {
        if (it->first == key || it->first.compare(0, below.size(), below) == 0) {
            it = state_->entries.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    return removed;
}

std::optional<std::vector<uint8_t>> MemoryFileSystem::Content(const std::string& path) const {
    const State::Entry* entry = state_->Find(Key(path));
    if (!entry || entry->folder)
        return std::nullopt;
    return entry->bytes;
}

bool MemoryFileSystem::IsFolder(const std::string& path) const {
    const State::Entry* entry = state_->Find(Key(path));
    return entry && entry->folder;
}

std::vector<std::string> MemoryFileSystem::List(const std::string& folder) const {
    const std::string parent = Key(folder);
    std::vector<std::string> names;
    for (const auto& [key, entry] : state_->entries) {
        if (ParentKey(key) == parent)
            names.push_back(entry.name);
    }
    return names;
}

int MemoryFileSystem::OpenFiles() const {
    int open = state_->openWriters;
    for (const auto& [key, entry] : state_->entries)
        open += entry.readers;
    return open;
}

void MemoryFileSystem::SetLocked(const std::string& path, bool on) {
    if (State::Entry* entry = state_->Find(Key(path)))
        entry->locked = on;
}

void MemoryFileSystem::SetReadOnly(const std::string& path, bool on) {
    if (State::Entry* entry = state_->Find(Key(path)))
        entry->readOnly = on;
}

void MemoryFileSystem::SetCreateFails(bool on) { state_->createFails = on; }

uint64_t MemoryFileSystem::BytesWritten() const {
    LockHold hold(state_->lock);
    return state_->bytesWritten;
}

void MemoryFileSystem::SetWriteLimit(std::optional<uint64_t> bytes) { state_->writeLimit = bytes; }

void MemoryFileSystem::SetFailingWrite(std::optional<uint64_t> number) {
    state_->writesBeforeFailure =
        number && *number > 0 ? std::optional<uint64_t>(*number - 1) : std::nullopt;
}

void MemoryFileSystem::SetReadLimit(const std::string& path, std::optional<uint64_t> bytes) {
    if (State::Entry* entry = state_->Find(Key(path)))
        entry->readLimit = bytes;
}

BytesInputFile::BytesInputFile(std::vector<uint8_t> bytes, std::optional<uint64_t> readLimit)
    : bytes_(std::move(bytes)),
      limit_(std::min<uint64_t>(readLimit.value_or(bytes_.size()), bytes_.size())) {}

uint64_t BytesInputFile::Size() { return bytes_.size(); }

size_t BytesInputFile::Read(void* buffer, size_t size) {
    const size_t count = static_cast<size_t>(std::min<uint64_t>(size, limit_ - position_));
    if (count > 0)
        std::memcpy(buffer, bytes_.data() + position_, count);
    position_ += count;
    return count;
}

void BytesInputFile::Rewind() { position_ = 0; }

void BytesInputFile::Seek(uint64_t position) { position_ = std::min(position, limit_); }

} // namespace wv
