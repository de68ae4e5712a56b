#pragma once
// Files made as they are read: a head of given bytes, then zeros up to a given size, so that a
// picture file of gigabytes costs a test nothing; and a file system that has such files besides
// the ones of a MemoryFileSystem.
#include "memory_files.h"
#include "platform.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace wv {

// A file of size bytes, head and then zeros, made as they are read: a picture of gigabytes
// costs the test nothing.
class ZeroTailFile : public InputFile {
public:
    // head must outlive the file.
    ZeroTailFile(const std::vector<uint8_t>& head, uint64_t size) : head_(head), size_(size) {}
    uint64_t Size() override { return size_; }
    size_t Read(void* buffer, size_t size) override {
        const size_t count = static_cast<size_t>(std::min<uint64_t>(size, size_ - position_));
        auto* out = static_cast<uint8_t*>(buffer);
        std::memset(out, 0, count);
        if (position_ < head_.size()) {
            const size_t fromHead =
                static_cast<size_t>(std::min<uint64_t>(count, head_.size() - position_));
            std::memcpy(out, head_.data() + position_, fromHead);
        }
        position_ += count;
        return count;
    }
    void Rewind() override { position_ = 0; }

private:
    const std::vector<uint8_t>& head_;
    uint64_t size_;
    uint64_t position_ = 0;
};

// The files in memory, and besides them files of a head and zeros.
class GeneratedFiles : public FileSystem {
public:
    explicit GeneratedFiles(MemoryFileSystem& inner) : inner_(inner) {}
    void Add(const std::string& path, std::vector<uint8_t> head, uint64_t size) {
        generated_[path] = {std::move(head), size};
    }
    std::unique_ptr<InputFile> OpenRead(const std::string& path) override {
        const auto found = generated_.find(path);
        if (found == generated_.end())
            return inner_.OpenRead(path);
        return std::make_unique<ZeroTailFile>(found->second.first, found->second.second);
    }
    std::unique_ptr<OutputFile> CreateReplacing(const std::string& path) override {
        return inner_.CreateReplacing(path);
    }
    void RemoveLeftovers(const std::string& path) override { inner_.RemoveLeftovers(path); }
    bool Remove(const std::string& path) override { return inner_.Remove(path); }

private:
    MemoryFileSystem& inner_;
    std::map<std::string, std::pair<std::vector<uint8_t>, uint64_t>> generated_;
};

// The value little-endian at bytes[at, at + 4).
inline void PutLe32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// A picture file: its head and its whole size (the rest zeros).
struct PictureFile {
    std::vector<uint8_t> head;
    uint64_t size = 0;
};

// A one-bit bitmap, bottom-up (top-down for a negative height), every pixel index 0 (a grey).
inline PictureFile OneBitBmp(uint32_t width, int32_t height) {
    std::vector<uint8_t> head(62, 0);
    head[0] = 'B';
    head[1] = 'M';
    const uint64_t stride = (uint64_t{width} + 31) / 32 * 4;
    const uint64_t rows = static_cast<uint64_t>(height < 0 ? -int64_t{height} : height);
    const uint64_t size = 62 + stride * rows;
    PutLe32(head, 2, static_cast<uint32_t>(std::min<uint64_t>(size, UINT32_MAX)));
    PutLe32(head, 10, 62);
    PutLe32(head, 14, 40);
    PutLe32(head, 18, width);
    PutLe32(head, 22, static_cast<uint32_t>(height));
    head[26] = 1;
    head[28] = 1;
    PutLe32(head, 54, 0x808080);
    PutLe32(head, 58, 0xFFFFFF);
    return {head, size};
}

} // namespace wv
