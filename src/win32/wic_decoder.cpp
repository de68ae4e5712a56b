#include "wic_decoder.h"

#include "alloc_size.h"
#include "error.h"
#include "handles.h"

#include <propidl.h>
#include <wincodec.h>

#include <algorithm>
#include <atomic>
#include <cwctype>

namespace wv {
namespace {

// The factory of Windows 7, which later versions keep (Wine has it too).
const CLSID& kFactory = CLSID_WICImagingFactory1;

// Throws the picture error for a failed result.
void Check(HRESULT result) {
    if (FAILED(result))
        throw Error(WicErrorText(result));
}

ComPtr<IWICImagingFactory> MakeFactory() {
    ComPtr<IWICImagingFactory> factory;
    Check(CoCreateInstance(kFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                           reinterpret_cast<void**>(factory.Put())));
    return factory;
}

// A stream over the open file, read only, for the decoder to read and seek as it needs: the
// file is never held whole in memory. Nothing here throws: a failed read or seek is reported
// as a result, which the decoder turns into its own error.
class FileStream final : public IStream {
public:
    explicit FileStream(InputFile& file) : file_(file), size_(file.Size()) {}
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_ISequentialStream || iid == IID_IStream) {
            *object = static_cast<IStream*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG size, ULONG* read) override {
        ULONG done = 0;
        while (done < size && position_ < size_) {
            const size_t got = file_.Read(static_cast<uint8_t*>(buffer) + done, size - done);
            if (got == 0)
                break;
            done += static_cast<ULONG>(got);
            position_ += got;
        }
        if (read != nullptr)
            *read = done;
        return done == size ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin,
                                   ULARGE_INTEGER* newPosition) override {
        int64_t base = 0;
        if (origin == STREAM_SEEK_CUR)
            base = static_cast<int64_t>(position_);
        else if (origin == STREAM_SEEK_END)
            base = static_cast<int64_t>(size_);
        else if (origin != STREAM_SEEK_SET)
            return STG_E_INVALIDFUNCTION;
        // base is within the file; a move the decoder read from the file may be anything, and
        // a sum past the 64-bit range is no position either.
        int64_t to = 0;
        if (__builtin_add_overflow(base, move.QuadPart, &to) || to < 0)
            return STG_E_INVALIDFUNCTION;
        if (static_cast<uint64_t>(to) != position_) {
            try {
                file_.Seek(static_cast<uint64_t>(to));
            } catch (...) {
                return STG_E_SEEKERROR;
            }
            position_ = static_cast<uint64_t>(to);
        }
        if (newPosition != nullptr)
            newPosition->QuadPart = position_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override {
        if (stat == nullptr)
            return STG_E_INVALIDPOINTER;
        *stat = STATSTG{};
        stat->type = STGTY_STREAM;
        stat->cbSize.QuadPart = size_;
        stat->grfMode = STGM_READ;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override {
        return STG_E_ACCESSDENIED;
    }
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return STG_E_ACCESSDENIED; }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*,
                                     ULARGE_INTEGER*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Revert() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT STDMETHODCALLTYPE Clone(IStream** clone) override {
        if (clone != nullptr)
            *clone = nullptr;
        return E_NOTIMPL;
    }

private:
    ~FileStream() = default;

    InputFile& file_;
    uint64_t size_;
    uint64_t position_ = 0;
    std::atomic<ULONG> references_{1};
};

// The first frame of a picture. COM stays initialised on the thread while it lives: the
// apartment is its first member, released last.
class WicPicture : public SystemPicture {
public:
    explicit WicPicture(InputFile& file) : factory_(MakeFactory()) {
        file.Rewind();
        ComPtr<FileStream> stream(new FileStream(file));
        Check(factory_->CreateDecoderFromStream(stream.Get(), nullptr,
                                                WICDecodeMetadataCacheOnDemand, decoder_.Put()));
        Check(decoder_->GetFrame(0, frame_.Put()));
        Check(frame_->GetSize(&width_, &height_));
    }

    uint32_t Width() override { return width_; }
    uint32_t Height() override { return height_; }

    uint32_t OrientationTag() override {
        ComPtr<IWICMetadataQueryReader> reader;
        if (FAILED(frame_->GetMetadataQueryReader(reader.Put())) || !reader)
            return 0;
        // The policy name, which Windows maps to each format's own place for the tag; Wine
        // knows only the places, TIFF's (the first image directory) and JPEG's (its Exif
        // segment).
        for (const wchar_t* name :
             {L"System.Photo.Orientation", L"/ifd/{ushort=274}", L"/app1/ifd/{ushort=274}"}) {
            PROPVARIANT value;
            PropVariantInit(&value);
            const bool found = SUCCEEDED(reader->GetMetadataByName(name, &value));
            const uint32_t tag = value.vt == VT_UI2 ? value.uiVal : 0;
            PropVariantClear(&value);
            if (found)
                return tag;
        }
        return 0;
    }

    void Draw(uint32_t background, ImageSink& sink) override {
        if (!BitmapFits(width_, height_, 24))
            throw OutOfResources();
        // Straight (not premultiplied) opacity, blended here as the PNG decoder blends.
        ComPtr<IWICFormatConverter> converter;
        Check(factory_->CreateFormatConverter(converter.Put()));
        Check(converter->Initialize(frame_.Get(), GUID_WICPixelFormat32bppBGRA,
                                    WICBitmapDitherTypeNone, nullptr, 0.0,
                                    WICBitmapPaletteTypeCustom));
        ImageFormat format;
        format.width = width_;
        format.height = height_;
        sink.Begin(format);
        const uint32_t bandRows = BandRows(width_);
        const size_t stride = CheckedCount(width_, 4, 1);
        std::vector<uint8_t> band(CheckedCount(stride, bandRows, 1));
        std::vector<uint8_t> row(CheckedCount(width_, 3, 1));
        for (uint32_t top = 0; top < height_; top += bandRows) {
            const uint32_t rows = std::min(bandRows, height_ - top);
            const WICRect rect = {0, static_cast<INT>(top), static_cast<INT>(width_),
                                  static_cast<INT>(rows)};
            Check(converter->CopyPixels(&rect, static_cast<UINT>(stride),
                                        static_cast<UINT>(stride * rows), band.data()));
            for (uint32_t y = 0; y < rows; ++y) {
                BlendRowOver(band.data() + y * stride, row.data(), width_, ChannelOrder::Bgra,
                             background);
                sink.Row(top + y, row.data());
            }
        }
        sink.End();
    }

private:
    ComApartment com_;
    ComPtr<IWICImagingFactory> factory_;
    ComPtr<IWICBitmapDecoder> decoder_;
    ComPtr<IWICBitmapFrameDecode> frame_;
    UINT width_ = 0;
    UINT height_ = 0;
};

} // namespace

WicPictureCodecs::WicPictureCodecs() {
    ComApartment com;
    ComPtr<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(kFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(factory.Put()))))
        return;
    ComPtr<IEnumUnknown> components;
    if (FAILED(factory->CreateComponentEnumerator(WICDecoder, WICComponentEnumerateDefault,
                                                  components.Put())))
        return;
    for (;;) {
        ComPtr<IUnknown> component;
        ULONG got = 0;
        if (components->Next(1, component.Put(), &got) != S_OK || got != 1)
            break;
        ComPtr<IWICBitmapCodecInfo> info;
        if (FAILED(component->QueryInterface(IID_IWICBitmapCodecInfo,
                                             reinterpret_cast<void**>(info.Put()))))
            continue;
        UINT length = 0;
        if (FAILED(info->GetFileExtensions(0, nullptr, &length)) || length == 0)
            continue;
        std::wstring text(length, L'\0');
        if (FAILED(info->GetFileExtensions(length, text.data(), &length)))
            continue;
        text.resize(std::min<size_t>(text.size(), wcsnlen(text.c_str(), text.size())));
        AddExtensions(text, extensions_);
    }
}

std::unique_ptr<SystemPicture> WicPictureCodecs::Open(InputFile& file) {
    return std::make_unique<WicPicture>(file);
}

void AddExtensions(const std::wstring& commaSeparated, std::vector<std::string>& list) {
    size_t start = 0;
    while (start <= commaSeparated.size()) {
        // Windows separates them with commas, Wine with semicolons.
        size_t end = commaSeparated.find_first_of(L",;", start);
        if (end == std::wstring::npos)
            end = commaSeparated.size();
        std::string extension;
        bool plain = true;
        for (size_t i = start; i < end; ++i) {
            const wchar_t c = commaSeparated[i];
            if (c == L' ')
                continue;
            // An extension is plain ASCII; anything else names no file the scan could match.
            plain = plain && c < 0x80;
            extension += static_cast<char>(std::towlower(c));
        }
        if (plain && extension.size() > 1 && extension[0] == '.' &&
            std::find(list.begin(), list.end(), extension) == list.end())
            list.push_back(std::move(extension));
        start = end + 1;
    }
}

std::string WicErrorText(HRESULT result) {
    char* buffer = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(result), 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
    std::string text = length > 0 && buffer != nullptr ? std::string(buffer, length) : "";
    LocalFree(buffer);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    if (text.empty())
        text = Format("0x%08lX", static_cast<unsigned long>(result));
    return PictureErrorText(text);
}

uint32_t BandRows(uint32_t width) {
    // About 256 KB a band: 32 rows of a 2000-pixel picture, 64 at most, 1 at least.
    constexpr uint64_t kBandBytes = 256 * 1024;
    const uint64_t rows = kBandBytes / (uint64_t{width} * 4 + 1);
    return static_cast<uint32_t>(std::clamp<uint64_t>(rows, 1, 64));
}

} // namespace wv
