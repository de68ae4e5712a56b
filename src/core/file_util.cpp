#include "file_util.h"

#include "error.h"

#include <algorithm>
#include <limits>
#include <new>

namespace wv {

std::vector<uint8_t> ReadWholeFile(InputFile& file) { return ReadFileStart(file, file.Size()); }

std::vector<uint8_t> ReadFileStart(InputFile& file, uint64_t count) {
    file.Rewind();
    const uint64_t size = std::min(count, file.Size());
    if (size > std::numeric_limits<size_t>::max() / 2)
        throw Error("Out of system resources");
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        throw Error("Out of system resources");
    }
    size_t done = 0;
    while (done < bytes.size()) {
        // Bounded pieces: some systems cannot read more than 2 GiB at once.
        const size_t piece = std::min<size_t>(bytes.size() - done, size_t{1} << 30);
        const size_t got = file.Read(bytes.data() + done, piece);
        if (got == 0)
            throw Error("Stream read error");
        done += got;
    }
    return bytes;
}

} // namespace wv
