/*
 * Loads a file's first bytes, or all of them, into memory, gathering short reads until the
 * expected size is reached.
 */
#include "file_util.h"

#include "alloc_size.h"
#include "error.h"

#include <algorithm>

namespace wv {

std::vector<uint8_t> ReadWholeFile(InputFile& file) { return ReadFileStart(file, file.Size()); }

std::vector<uint8_t> ReadFileStart(InputFile& file, uint64_t count) {
    file.Rewind();
    // Asking for 100 bytes of a 40-byte file gives 40.
    const uint64_t size = std::min(count, file.Size());
    std::vector<uint8_t> bytes;
    ResourceFailuresAsError([&] { bytes.resize(CheckedCount(size, 1)); });
    size_t done = 0;
    while (done < bytes.size()) {
        // Bounded pieces: some systems cannot read more than 2 GiB at once.
        const size_t piece = std::min<size_t>(bytes.size() - done, size_t{1} << 30);
        const size_t got = file.Read(bytes.data() + done, piece);
        // Without this, a file that ends early would loop forever; an empty one skips the loop.
        if (got == 0)
            throw Error("Stream read error");
        done += got;
    }
    return bytes;
}

} // namespace wv
