// JPEG decoding with libjpeg, row by row into an ImageSink.
//
// The library reports fatal errors through error_exit, which must not return.
// It longjmps back to Guarded(), the one frame that calls setjmp; nothing
// between that frame and the library's own (C) frames owns anything, so no
// C++ destructor is skipped. The C++ side then turns the message code into a
// wv::Error once the library call is behind it.
#include "jpeg_decoder.h"

#include "alloc_size.h"
#include "error.h"

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio> // jpeglib.h uses FILE and size_t without including their headers
#include <optional>
#include <type_traits>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

#ifndef JCS_EXTENSIONS
#error "libjpeg-turbo's extended colour spaces (JCS_EXT_BGR) are needed"
#endif

namespace wv {

namespace {

// What the library may allocate in all, including the whole-picture buffers
// of multi-scan pictures (coefficients) and of the two-pass quantiser (the
// decoded picture). Past it the library fails with a JPEG error, as it has
// no backing store, before the system's memory runs out.
constexpr uint64_t kLibraryMemory = sizeof(void*) >= 8 ? uint64_t{2} << 30 : uint64_t{512} << 20;

// 8-bit results use at most this many colours, leaving the system's static
// colours of a 256-colour palette alone.
constexpr int kQuantisedColours = 236;

struct ErrorManager {
    jpeg_error_mgr pub; // first: the library sees a jpeg_error_mgr*
    jmp_buf jump;
    int code;
};

void ErrorExit(j_common_ptr cinfo) {
    ErrorManager* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    err->code = err->pub.msg_code;
    longjmp(err->jump, 1);
}

// Warnings and trace messages are dropped.
void EmitMessage(j_common_ptr, int) {}
void OutputMessage(j_common_ptr) {}

// A source over the bytes in memory, then over the rest of the file they
// start, if any, read a piece at a time. At their end it hands out an
// end-of-image marker, after a warning, so that a file cut short decodes:
// the library fills in what is missing. Input with no bytes at all, and a
// file that ends before its size, are fatal errors.
struct SourceManager {
    jpeg_source_mgr pub; // first: the library sees a jpeg_source_mgr*
    const uint8_t* data;
    size_t size;
    bool handedOut;
    InputFile* file;
    uint64_t fileLeft; // bytes of file still to be read
    uint8_t* piece;    // kPieceBytes, for the file's bytes
    bool empty;        // neither bytes in memory nor in the file
    bool readFailed;
};

// The file's bytes are read in pieces of this size, which stay in the cache.
constexpr size_t kPieceBytes = size_t{64} << 10;

const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr cinfo) {
    SourceManager* src = reinterpret_cast<SourceManager*>(cinfo->src);
    if (!src->handedOut && src->size > 0) {
        src->handedOut = true;
        src->pub.next_input_byte = src->data;
        src->pub.bytes_in_buffer = src->size;
        return TRUE;
    }
    if (src->fileLeft > 0) {
        // InputFile::Read throws nothing: no C++ exception crosses the library.
        const size_t got = src->file->Read(
            src->piece, static_cast<size_t>(std::min<uint64_t>(src->fileLeft, kPieceBytes)));
        if (got == 0) {
            src->readFailed = true;
            ERREXIT(cinfo, JERR_FILE_READ);
        }
        src->fileLeft -= got;
        src->pub.next_input_byte = src->piece;
        src->pub.bytes_in_buffer = got;
        return TRUE;
    }
    if (src->empty)
        ERREXIT(cinfo, JERR_INPUT_EMPTY);
    WARNMS(cinfo, JWRN_JPEG_EOF);
    src->pub.next_input_byte = kEndOfImage;
    src->pub.bytes_in_buffer = sizeof kEndOfImage;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
    if (count <= 0)
        return;
    jpeg_source_mgr* src = cinfo->src;
    size_t left = static_cast<size_t>(count);
    while (left > src->bytes_in_buffer) {
        left -= src->bytes_in_buffer;
        src->bytes_in_buffer = 0;
        src->fill_input_buffer(cinfo);
    }
    src->next_input_byte += left;
    src->bytes_in_buffer -= left;
}

struct Decoder {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    SourceManager src;
    JDIMENSION rowsRead;
};

// Runs one call into the library. Returns false when the library raised a
// fatal error, its message code then in err.code.
template <typename Step> bool Guarded(Decoder& d, Step step) {
    static_assert(std::is_trivially_destructible_v<Step>, "nothing to destroy may be jumped over");
    if (setjmp(d.err.jump))
        return false;
    step(d);
    return true;
}

[[noreturn]] void ThrowJpegError(const Decoder& d) {
    if (d.src.readFailed)
        throw Error("Stream read error");
    throw Error(Format("JPEG error #%d", d.err.code));
}

void Check(Decoder& d, bool succeeded) {
    if (!succeeded)
        ThrowJpegError(d);
}

// Releases the library's memory however the decoding ends.
class DecoderOwner {
public:
    explicit DecoderOwner(Decoder& d) : d_(d) {}
    ~DecoderOwner() { jpeg_destroy_decompress(&d_.cinfo); }
    DecoderOwner(const DecoderOwner&) = delete;
    DecoderOwner& operator=(const DecoderOwner&) = delete;

private:
    Decoder& d_;
};

uint8_t MulDiv255(unsigned a, unsigned b) { return static_cast<uint8_t>((a * b + 127) / 255); }

// Four-component rows to blue, green, red. Adobe's programs write the inks
// inverted (0 = full ink) and mark their files with an Adobe marker; other
// writers store plain ink amounts.
void CmykToBgr(const JSAMPLE* cmyk, uint8_t* bgr, JDIMENSION width, bool inverted) {
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        bgr[0] = MulDiv255(y, k);
        bgr[1] = MulDiv255(m, k);
        bgr[2] = MulDiv255(c, k);
    }
}

// The library's scaled decoding by 1/2, 1/4 and 1/8 has SIMD code in
// libjpeg-turbo and takes less time than a full decoding; the other eighths
// take more, so they are never used. Measured again with the vectorised
// resampler (6000 x 4000, quality 90, processor time of djpeg): full 198 ms,
// 7/8 315 ms, 3/4 269 ms, 5/8 244 ms, 1/2 172 ms. The scaling they would
// save costs less than the 46 to 117 ms they add (the whole reduction of
// such a photo to 3840 wide takes about 85 ms), and the decoder's thread is
// the composition's longer one, so every added millisecond of decoding is
// one of waiting.
constexpr unsigned kFastReductions[] = {8, 4, 2};

// Asks the sink how small a picture it can use and picks the strongest fast
// reduction that keeps the picture at least that large on both axes (the
// library rounds reduced sizes up).
void ReduceForSink(jpeg_decompress_struct& cinfo, ImageSink& sink) {
    uint32_t width = cinfo.image_width, height = cinfo.image_height;
    sink.LeastUsefulSize(width, height);
    for (const unsigned denominator : kFastReductions) {
        const uint64_t reducedWidth = (uint64_t{cinfo.image_width} + denominator - 1) / denominator;
        const uint64_t reducedHeight =
            (uint64_t{cinfo.image_height} + denominator - 1) / denominator;
        if (reducedWidth >= width && reducedHeight >= height) {
            cinfo.scale_denom = denominator;
            return;
        }
    }
}

// How far, in iMCUs, the decoded part reaches past what the sink reads on
// each side. The library treats the edges of a cropped or skipped-to part as
// the picture's edges: its fancy upsampling of subsampled colour replicates
// the last sample there, and right after a skip it has no row above. One iMCU
// keeps that inside the margin, so that what shows comes out as in a full
// decoding.
constexpr JDIMENSION kPartMargin = 1;

// The part of the picture that is decoded: what the sink reads, widened by
// kPartMargin iMCUs on each side and kept inside the picture.
struct DecodedPart {
    JDIMENSION left, width, top, bottom;
};

// The part to decode when the sink reads less than the whole picture and the
// library can leave the rest out without changing a pixel of what shows;
// nullopt when the whole picture is decoded: the sink reads all of it or
// nothing; the result is quantised (the quantisers' dithering carries its
// error along each row and into the next, and the two-pass one picks its
// colours from the whole picture); or the file is progressive (the block
// smoothing of a file whose last scans are missing gives other pixels in a
// part, and every scan is read before the first row anyway).
std::optional<DecodedPart> PartToDecode(const jpeg_decompress_struct& cinfo, ImageSink& sink) {
    const JDIMENSION width = cinfo.output_width, height = cinfo.output_height;
    const PictureWindow shown = sink.ShownPart(width, height);
    const JDIMENSION left = std::min(shown.left, width), right = std::min(shown.right, width);
    const JDIMENSION top = std::min(shown.top, height), bottom = std::min(shown.bottom, height);
    if (cinfo.quantize_colors || cinfo.progressive_mode || left >= right || top >= bottom ||
        (left == 0 && right == width && top == 0 && bottom == height))
        return std::nullopt;
    const JDIMENSION across =
        kPartMargin * static_cast<JDIMENSION>(cinfo.max_h_samp_factor * cinfo.min_DCT_scaled_size);
    const JDIMENSION down =
        kPartMargin * static_cast<JDIMENSION>(cinfo.max_v_samp_factor * cinfo.min_DCT_scaled_size);
    DecodedPart part;
    part.left = left > across ? left - across : 0;
    part.width =
        static_cast<JDIMENSION>(std::min<uint64_t>(width, uint64_t{right} + across) - part.left);
    part.top = top > down ? top - down : 0;
    part.bottom = bottom;
    return part;
}

// Makes the library's decompressor with its limits and its source (size bytes at data, then
// fileBytes more from file, read through piece) and reads the header.
void ReadHeader(Decoder& d, const uint8_t* data, size_t size, InputFile* file, uint64_t fileBytes,
                std::vector<uint8_t>& piece) {
    Check(d, Guarded(d, [](Decoder& d) { jpeg_create_decompress(&d.cinfo); }));
    d.cinfo.mem->max_memory_to_use =
        static_cast<long>(std::min<uint64_t>(kLibraryMemory, static_cast<uint64_t>(LONG_MAX)));

    d.src.pub.init_source = InitSource;
    d.src.pub.fill_input_buffer = FillInputBuffer;
    d.src.pub.skip_input_data = SkipInputData;
    d.src.pub.resync_to_restart = jpeg_resync_to_restart;
    d.src.pub.term_source = TermSource;
    d.src.data = data;
    d.src.size = size;
    d.src.file = file;
    d.src.fileLeft = fileBytes;
    d.src.piece = piece.data();
    d.src.empty = size == 0 && fileBytes == 0;
    d.cinfo.src = &d.src.pub;

    Check(d, Guarded(d, [](Decoder& d) { jpeg_read_header(&d.cinfo, TRUE); }));
}

bool HasFourComponents(const jpeg_decompress_struct& cinfo) {
    return cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
}

// Sets the reduction the sink can use and the colours the picture is decoded to: grey and, on
// a screen of 8 bits or fewer, colour pictures are quantised to a palette; four-component
// pictures come as CMYK, converted row by row. Returns the bits per pixel of the result.
int ChooseOutput(jpeg_decompress_struct& cinfo, bool screenAbove8Bits, ImageSink& sink) {
    cinfo.scale_num = 1;
    cinfo.scale_denom = 1;
    ReduceForSink(cinfo, sink);
    cinfo.do_block_smoothing = TRUE;
    cinfo.buffered_image = FALSE;

    int bitsPerPixel = 24;
    if (cinfo.jpeg_color_space == JCS_GRAYSCALE) {
        cinfo.out_color_space = JCS_GRAYSCALE;
        cinfo.quantize_colors = TRUE;
        cinfo.two_pass_quantize = FALSE;
        bitsPerPixel = 8;
    } else if (HasFourComponents(cinfo)) {
        // The quantisers handle three components only: 24 bits on any screen.
        cinfo.out_color_space = JCS_CMYK;
    } else if (screenAbove8Bits) {
        cinfo.out_color_space = JCS_EXT_BGR;
    } else {
        cinfo.out_color_space = JCS_RGB;
        cinfo.quantize_colors = TRUE;
        cinfo.two_pass_quantize = TRUE;
        bitsPerPixel = 8;
    }
    if (cinfo.quantize_colors) {
        cinfo.dither_mode = JDITHER_FS;
        cinfo.desired_number_of_colors = kQuantisedColours;
    }
    return bitsPerPixel;
}

// The sink's format of the started decompression: its size and, when quantised, its palette.
ImageFormat OutputFormat(const jpeg_decompress_struct& cinfo, int bitsPerPixel) {
    ImageFormat format;
    format.width = cinfo.output_width;
    format.height = cinfo.output_height;
    format.bitsPerPixel = bitsPerPixel;
    if (cinfo.quantize_colors) {
        format.colorTable.resize(static_cast<size_t>(cinfo.actual_number_of_colors));
        const bool grey = cinfo.out_color_components == 1;
        for (size_t i = 0; i < format.colorTable.size(); ++i) {
            const uint32_t r = cinfo.colormap[0][i];
            const uint32_t g = grey ? r : cinfo.colormap[1][i];
            const uint32_t b = grey ? r : cinfo.colormap[2][i];
            format.colorTable[i] = r << 16 | g << 8 | b;
        }
    }
    return format;
}

// The columns [left, left + output_width) of the rows [output_scanline, end) that the library
// decodes: all of the picture, or part, which it is told here.
struct DecodedRows {
    JDIMENSION left, end;
};

DecodedRows LimitToPart(Decoder& d, const std::optional<DecodedPart>& part) {
    if (!part)
        return {0, d.cinfo.output_height};
    JDIMENSION left = part->left;
    JDIMENSION width = part->width;
    Check(d,
          Guarded(d, [&left, &width](Decoder& d) { jpeg_crop_scanline(&d.cinfo, &left, &width); }));
    const JDIMENSION top = part->top;
    Check(d, Guarded(d, [top](Decoder& d) { jpeg_skip_scanlines(&d.cinfo, top); }));
    return {left, part->bottom};
}

// Hands the decoded rows to the sink, a few at a time: the library hands out at most
// rec_outbuf_height rows per call in most cases, and a few more save calls. The rows are the
// picture's whole width; the library fills in its columns, straight into the sink's memory
// where the sink has room for them (RowRoom) and the rows need no conversion.
void ReadRows(Decoder& d, const ImageFormat& format, DecodedRows decoded, ImageSink& sink) {
    jpeg_decompress_struct& cinfo = d.cinfo;
    const bool fourComponents = HasFourComponents(cinfo);
    const bool inverted = cinfo.saw_Adobe_marker;
    const JDIMENSION left = decoded.left;
    const size_t components = static_cast<size_t>(cinfo.output_components);
    const size_t sampleBytes = CheckedCount(format.width, components, sizeof(JSAMPLE));
    const int batch = std::max(cinfo.rec_outbuf_height, 8);
    std::vector<JSAMPLE> samples(CheckedCount(sampleBytes, static_cast<uint64_t>(batch), 1));
    std::vector<JSAMPROW> rows(static_cast<size_t>(batch));
    const auto pointRows = [&](uint8_t* first, size_t stride, size_t count) {
        for (size_t i = 0; i < count; ++i)
            rows[i] = first + stride * i + left * components;
    };
    std::vector<uint8_t> converted(fourComponents ? CheckedCount(format.width, 3, 1) : 0);

    while (cinfo.output_scanline < decoded.end) {
        const JDIMENSION first = cinfo.output_scanline;
        uint32_t wanted = static_cast<uint32_t>(batch);
        size_t stride = 0;
        uint8_t* room = fourComponents ? nullptr : sink.RowRoom(wanted, stride);
        if (room != nullptr)
            pointRows(room, stride, wanted);
        else
            pointRows(samples.data(), sampleBytes, rows.size());
        JSAMPARRAY rowArray = rows.data();
        Check(d, Guarded(d, [rowArray, wanted](Decoder& d) {
                  d.rowsRead = jpeg_read_scanlines(&d.cinfo, rowArray, wanted);
              }));
        // The source never suspends, so no rows means the library is stuck;
        // finishing then reports its error.
        if (d.rowsRead == 0)
            break;
        if (room != nullptr) {
            sink.RowsPut(first, d.rowsRead);
            continue;
        }
        for (JDIMENSION i = 0; i < d.rowsRead; ++i) {
            const uint8_t* row = samples.data() + sampleBytes * i;
            if (fourComponents) {
                CmykToBgr(rows[i], converted.data() + size_t{left} * 3, cinfo.output_width,
                          inverted);
                row = converted.data();
            }
            sink.Row(first + i, row);
        }
    }
}

// Ends the decompression. Past the last row of a part, nothing more is decoded: skipping to
// the end leaves the rest of the data unread.
void Finish(Decoder& d, bool part, DecodedRows decoded) {
    jpeg_decompress_struct& cinfo = d.cinfo;
    if (part && cinfo.output_scanline >= decoded.end &&
        cinfo.output_scanline < cinfo.output_height) {
        Check(d, Guarded(d, [](Decoder& d) {
                  jpeg_skip_scanlines(&d.cinfo, d.cinfo.output_height - d.cinfo.output_scanline);
              }));
    }
    Check(d, Guarded(d, [](Decoder& d) { jpeg_finish_decompress(&d.cinfo); }));
}

// DecodeJpeg of size bytes at data, followed by fileBytes more from file.
void Decode(const uint8_t* data, size_t size, InputFile* file, uint64_t fileBytes,
            bool screenAbove8Bits, ImageSink& sink) {
    std::vector<uint8_t> piece(fileBytes > 0 ? kPieceBytes : 0);
    Decoder d{};
    d.cinfo.err = jpeg_std_error(&d.err.pub);
    d.err.pub.error_exit = ErrorExit;
    d.err.pub.emit_message = EmitMessage;
    d.err.pub.output_message = OutputMessage;
    DecoderOwner owner(d);

    ReadHeader(d, data, size, file, fileBytes, piece);
    const int bitsPerPixel = ChooseOutput(d.cinfo, screenAbove8Bits, sink);
    Check(d, Guarded(d, [](Decoder& d) { jpeg_calc_output_dimensions(&d.cinfo); }));
    if (!BitmapFits(d.cinfo.output_width, d.cinfo.output_height, bitsPerPixel))
        throw OutOfResources();
    const std::optional<DecodedPart> part = PartToDecode(d.cinfo, sink);
    Check(d, Guarded(d, [](Decoder& d) { jpeg_start_decompress(&d.cinfo); }));
    const ImageFormat format = OutputFormat(d.cinfo, bitsPerPixel);
    const DecodedRows decoded = LimitToPart(d, part);
    sink.Begin(format);
    ReadRows(d, format, decoded, sink);
    Finish(d, part.has_value(), decoded);
    sink.End();
}

} // namespace

void DecodeJpeg(const uint8_t* data, size_t size, bool screenAbove8Bits, ImageSink& sink) {
    Decode(data, size, nullptr, 0, screenAbove8Bits, sink);
}

void DecodeJpeg(const std::vector<uint8_t>& head, InputFile& file, bool screenAbove8Bits,
                ImageSink& sink) {
    const uint64_t size = file.Size();
    Decode(head.data(), head.size(), &file, size > head.size() ? size - head.size() : 0,
           screenAbove8Bits, sink);
}

} // namespace wv
