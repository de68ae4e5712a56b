#pragma once
// A file being read and a file being written: all the picture pipeline knows of files. Where they
// come from (FileSystem, platform.h) is the program's business.
#include <cstddef>
#include <cstdint>

namespace wv {

class InputFile {
public:
    virtual ~InputFile() = default;
    virtual uint64_t Size() = 0;
    // Reads up to size bytes from the current position; returns how many,
    // 0 at the end or when the read fails. Throws nothing.
    virtual size_t Read(void* buffer, size_t size) = 0;
    // Goes back to the start. Throws Error("Stream read error") when it cannot.
    virtual void Rewind() = 0;
    // Goes to position, counted from the start; at or past the end, reads give 0. Throws
    // Error("Stream read error") when it cannot. By default it rewinds and reads up to position,
    // which a file that can go there directly does instead.
    virtual void Seek(uint64_t position) {
        Rewind();
        uint8_t scratch[4096];
        while (position > 0) {
            const size_t got =
                Read(scratch, position < sizeof scratch ? size_t(position) : sizeof scratch);
            if (got == 0)
                return;
            position -= got;
        }
    }
};

// A file being written. Nothing is visible at the target path until Commit;
// destroying an uncommitted file removes what was written.
class OutputFile {
public:
    virtual ~OutputFile() = default;
    // Throws Error("Stream write error") when the bytes cannot all be written.
    virtual void WriteAt(uint64_t offset, const void* data, size_t size) = 0;
    // Reads back size bytes at offset, all of which were written before.
    // Throws Error("Stream read error") when they cannot all be read.
    virtual void ReadAt(uint64_t offset, void* data, size_t size) = 0;
    // Tells the file system that the file will be size bytes long, before
    // it is written, so that it can set the room aside at once. Nothing that
    // can be read changes (the file is as long as what is written), and
    // nothing fails: a system that cannot reserve leaves it to the writes,
    // as the default does.
    virtual void Reserve(uint64_t size) { static_cast<void>(size); }
    // Replaces the target with the written file. Throws
    // Error("Cannot create file <target>") when the target cannot be replaced.
    virtual void Commit() = 0;
};

} // namespace wv
