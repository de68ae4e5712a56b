#include "picture_feed.h"

#include <expat.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstring>
#include <memory>

namespace wv {
namespace {

// Element names as expat gives them with namespaces on: "<namespace> <local name>", or the
// local name alone outside any namespace (RSS 2.0's own elements).
constexpr char kSeparator = ' ';
const std::string kAtom = "http://www.w3.org/2005/Atom ";
const std::string kMedia = "http://search.yahoo.com/mrss/ ";
const std::string kDublinCore = "http://purl.org/dc/elements/1.1/ ";

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool EndsWith(const std::string& text, const char* suffix) {
    const size_t length = std::strlen(suffix);
    return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

// Whether a picture given with this type (possibly empty) and address is one to fetch.
bool PictureType(const std::string& type, const std::string& address) {
    const std::string lower = Lower(type);
    if (lower.empty()) {
        std::string path = Lower(address.substr(0, address.find_first_of("?#")));
        return EndsWith(path, ".jpg") || EndsWith(path, ".jpeg") || EndsWith(path, ".png");
    }
    return lower == "image/jpeg" || lower == "image/jpg" || lower == "image/pjpeg" ||
           lower == "image/png";
}

struct Attributes {
    const XML_Char** list;
    std::string Get(const char* name) const {
        for (const XML_Char** a = list; a[0] != nullptr; a += 2)
            if (std::strcmp(a[0], name) == 0)
                return a[1];
        return {};
    }
};

uint64_t Number(const std::string& text) {
    uint64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

class FeedReader {
public:
    explicit FeedReader(PictureFeed& feed) : feed_(feed) {}

    bool Parse(std::string_view document, std::string& reason) {
        std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(
            XML_ParserCreateNS(nullptr, kSeparator), XML_ParserFree);
        if (!parser) {
            reason = "out of memory";
            return false;
        }
        parser_ = parser.get();
        XML_SetUserData(parser_, this);
        XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_NEVER);
        XML_SetEntityDeclHandler(parser_, &FeedReader::OnEntity);
        XML_SetElementHandler(parser_, &FeedReader::OnStart, &FeedReader::OnEnd);
        XML_SetCharacterDataHandler(parser_, &FeedReader::OnText);
        // Fed in pieces, as the parser takes an int length.
        size_t done = 0;
        bool ok = true;
        do {
            const size_t piece = std::min<size_t>(document.size() - done, INT_MAX / 2);
            const bool last = done + piece == document.size();
            ok = XML_Parse(parser_, document.data() + done, static_cast<int>(piece), last) ==
                 XML_STATUS_OK;
            done += piece;
        } while (ok && done < document.size());
        if (entityDeclared_) {
            reason = "the feed declares entities";
            return false;
        }
        if (!ok) {
            reason = std::string("not a feed: ") + XML_ErrorString(XML_GetErrorCode(parser_));
            return false;
        }
        if (!isFeed_) {
            reason = "not a feed";
            return false;
        }
        return true;
    }

private:
    static void OnEntity(void* self, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                         const XML_Char*, const XML_Char*, const XML_Char*) {
        auto* reader = static_cast<FeedReader*>(self);
        reader->entityDeclared_ = true;
        XML_StopParser(reader->parser_, XML_FALSE);
    }

    static void OnStart(void* self, const XML_Char* name, const XML_Char** attributes) {
        static_cast<FeedReader*>(self)->Start(name, Attributes{attributes});
    }
    static void OnEnd(void* self, const XML_Char* name) {
        static_cast<FeedReader*>(self)->End(name);
    }
    static void OnText(void* self, const XML_Char* text, int length) {
        auto* reader = static_cast<FeedReader*>(self);
        if (reader->collecting_ && reader->text_.size() < kFeedTextMax * 4)
            reader->text_.append(text, static_cast<size_t>(length));
    }

    void Start(const std::string& name, const Attributes& attributes) {
        ++depth_;
        text_.clear();
        collecting_ = false;
        if (depth_ == 1) {
            isFeed_ = name == "rss" || name == kAtom + "feed";
            return;
        }
        if (!isFeed_)
            return;
        if (name == "item" || name == kAtom + "entry") {
            inItem_ = true;
            itemDepth_ = depth_;
            item_ = {};
            mediaArea_ = 0;
            enclosure_.clear();
            mediaAddress_.clear();
            mediaTitle_.clear();
            mediaCredit_.clear();
            return;
        }
        if (!inItem_) {
            collecting_ = name == "ttl";
            return;
        }
        if (name == kMedia + "content") {
            const std::string address = attributes.Get("url");
            const std::string medium = Lower(attributes.Get("medium"));
            const std::string type = attributes.Get("type");
            // medium="image" without a type is enough: what arrives is recognised by its content.
            const bool picture = type.empty() ? medium == "image" || PictureType("", address)
                                              : PictureType(type, address);
            if (!IsHttpsAddress(address) || !(medium.empty() || medium == "image") || !picture)
                return;
            const uint64_t area =
                Number(attributes.Get("width")) * Number(attributes.Get("height"));
            if (mediaAddress_.empty() || area > mediaArea_) {
                mediaAddress_ = address;
                mediaArea_ = area;
            }
        } else if (name == "enclosure") {
            const std::string address = attributes.Get("url");
            if (enclosure_.empty() && IsHttpsAddress(address) &&
                PictureType(attributes.Get("type"), address))
                enclosure_ = address;
        } else if (name == kAtom + "link") {
            const std::string rel = Lower(attributes.Get("rel"));
            const std::string address = attributes.Get("href");
            if (rel == "enclosure" && enclosure_.empty() && IsHttpsAddress(address) &&
                PictureType(attributes.Get("type"), address))
                enclosure_ = address;
            else if ((rel.empty() || rel == "alternate") && item_.credit.page.empty() &&
                     IsHttpsAddress(address))
                item_.credit.page = address;
        } else {
            collecting_ = true;
        }
    }

    void End(const std::string& name) {
        const std::string text = CleanText(text_, kFeedTextMax);
        text_.clear();
        const bool collected = collecting_;
        collecting_ = false;
        --depth_;
        if (!isFeed_)
            return;
        if (inItem_ && depth_ + 1 == itemDepth_) {
            inItem_ = false;
            EndItem();
            return;
        }
        if (!collected)
            return;
        if (!inItem_) {
            if (name == "ttl" && feed_.ttlMinutes == 0) {
                int32_t minutes = 0;
                std::from_chars(text.data(), text.data() + text.size(), minutes);
                feed_.ttlMinutes = std::max(0, minutes);
            }
            return;
        }
        PictureCredit& credit = item_.credit;
        auto fill = [&](std::string& field) {
            if (field.empty())
                field = text;
        };
        if (name == "title" || name == kAtom + "title")
            fill(credit.title);
        else if (name == kMedia + "title")
            fill(mediaTitle_);
        else if (name == kMedia + "credit")
            fill(mediaCredit_);
        else if (name == kDublinCore + "creator" || name == "author" || name == kAtom + "name")
            fill(credit.author);
        else if (name == kMedia + "license" || name == kMedia + "copyright" ||
                 name == kDublinCore + "rights" || name == kAtom + "rights")
            fill(credit.licence);
        else if (name == "link" && credit.page.empty() && IsHttpsAddress(text))
            credit.page = text;
    }

    void EndItem() {
        item_.address = !mediaAddress_.empty() ? mediaAddress_ : enclosure_;
        if (item_.address.empty() || feed_.pictures.size() >= kFeedPicturesMax)
            return;
        if (!mediaTitle_.empty())
            item_.credit.title = mediaTitle_;
        if (!mediaCredit_.empty())
            item_.credit.author = mediaCredit_;
        item_.address = CleanText(item_.address, kFeedTextMax);
        feed_.pictures.push_back(std::move(item_));
    }

    PictureFeed& feed_;
    XML_Parser parser_ = nullptr;
    bool entityDeclared_ = false;
    bool isFeed_ = false;
    int depth_ = 0;
    bool inItem_ = false;
    int itemDepth_ = 0;
    bool collecting_ = false;
    std::string text_;
    OnlineItem item_;
    std::string enclosure_, mediaAddress_, mediaTitle_, mediaCredit_;
    uint64_t mediaArea_ = 0;
};

} // namespace

bool ParsePictureFeed(std::string_view document, PictureFeed& feed, std::string& reason) {
    feed = {};
    FeedReader reader(feed);
    if (reader.Parse(document, reason))
        return true;
    feed = {};
    return false;
}

} // namespace wv
