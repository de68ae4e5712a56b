#pragma once
// The picture decoders of Windows Imaging Component: the formats the machine's decoders read
// (TIFF, GIF, ICO, JPEG XR and DDS out of the box; HEIF, WebP, AVIF, JPEG XL where their codec
// extensions are installed), read from the open file through a small IStream over it.
#include "picture_codecs.h"

#include <windows.h>

#include <string>
#include <vector>

namespace wv {

class WicPictureCodecs : public PictureCodecs {
public:
    // Lists the installed decoders' extensions, once: a decoder installed later is seen at the
    // next start. COM is initialised for the call when the thread has not done so.
    WicPictureCodecs();

    std::vector<std::string> Extensions() override { return extensions_; }
    // Decodes on the calling thread, COM initialised there for the picture's life when the
    // thread has not done so. The file is read as the decoder asks, never held whole.
    std::unique_ptr<SystemPicture> Open(InputFile& file) override;

private:
    std::vector<std::string> extensions_;
};

// The extensions of one decoder's list (".tiff,.TIF", or ".tif;.tiff" as Wine gives it), lower
// case, each once in list.
void AddExtensions(const std::wstring& commaSeparated, std::vector<std::string>& list);

// "Picture error: " and the system's text for result (FormatMessage), its final line breaks
// removed; the result in hex ("0x88982F50") when the system has no text for it.
std::string WicErrorText(HRESULT result);

// How many rows of width pixels of 32 bits one CopyPixels call asks for: a few dozen, fewer for
// a very wide picture, at least one.
uint32_t BandRows(uint32_t width);

} // namespace wv
