#pragma once
// The picture formats the program shows, one row each: the file names the
// scan looks for, how a file's content is recognised, and how it is drawn.
// The scan, the single-display change and the composition all go through this
// table, so a new format is one row and one decoder.
#include "files.h"
#include "image.h"
#include "picture_codecs.h"
#include "turned_picture.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace wv {

// What a decoder may need besides the file's bytes.
struct DecodeOptions {
    // The screen had more than 8 bits per pixel at start-up.
    bool screenAbove8Bits = true;
    // The desktop colour (0x00BBGGRR) that transparent pixels are blended
    // over; read only for a format whose row says blendsOverBackground.
    uint32_t background = 0;
    // Makes the scratch file through which a photo tagged as turned passes on
    // its way to standing upright (TurnedPicture).
    ScratchFileMaker scratchFile;
    // The system's decoders, which draw the other formats; none: those are not drawn.
    PictureCodecs* codecs = nullptr;
};

// looksLike needs no more than this many bytes from the start of a file.
constexpr size_t kPictureHeadBytes = 8;

// Names a row of the table, so that the program can keep its own facts about each format (the
// setting that includes it in the scan) without the table knowing of them.
enum class PictureFormatId : uint8_t { Bmp, Jpeg, Png, Other };

struct PictureFormat {
    PictureFormatId id;
    // The scan's search pattern, matched by the file system; nullptr for a row whose files one
    // search of every name ("*") finds, kept when their extensions are among the row's.
    const char* searchPattern;
    // The lower-case extensions, dot included, that name a file of the format
    // exactly (the pattern may let in more).
    std::span<const std::string> extensions;
    // True when data, a file's first bytes, begins like a file of the format; nullptr for a
    // row that recognises nothing by content (its decoders do that for themselves).
    bool (*looksLike)(const uint8_t* data, size_t size);
    // Delivers the picture in file, read from its start, to sink, upright by
    // its orientation tag where the format has one (JPEG's Exif segment,
    // PNG's eXIf chunk, the system decoder's metadata). Returns
    // false when the file holds no picture of the format that this reader
    // accepts and nothing was delivered; throws the format's own error when
    // it is decoded and fails, and the file's read errors.
    bool (*draw)(InputFile& file, const DecodeOptions& options, ImageSink& sink);
    // True when the desktop cannot show the file itself: on one display it is
    // decoded into the temporary bitmap. False: the file is handed to the
    // desktop as it is, and a file the reader does not accept is left out of
    // the composition.
    bool decodedForDesktop;
    // True when a file named with one of the extensions goes to this
    // format's reader whatever it holds, on the composite as on one display,
    // so that it fails with this format's error there too.
    bool nameDecides;
    bool blendsOverBackground;
};

// The formats in the order the scan searches for them: BMP, JPEG, PNG, and last "the other
// formats", those the system's decoders read (PictureCodecs::Extensions) but for the
// extensions of the rows before it, which keep their own decoders whatever the system offers.
// The other formats' row is always there; without codecs, or when they read nothing else, it
// has no extensions and finds nothing.
class PictureFormatTable {
public:
    // Asks codecs for their extensions once, here.
    explicit PictureFormatTable(PictureCodecs* codecs = nullptr);
    PictureFormatTable(const PictureFormatTable&) = delete;
    PictureFormatTable& operator=(const PictureFormatTable&) = delete;

    std::span<const PictureFormat> Formats() const { return rows_; }
    // The other formats' row, the last.
    const PictureFormat& Other() const { return rows_.back(); }
    // The format whose extensions include lowerExtension; nullptr when none.
    const PictureFormat* ByExtension(const std::string& lowerExtension) const;

private:
    std::vector<std::string> otherExtensions_;
    std::array<PictureFormat, 4> rows_;
};

} // namespace wv
