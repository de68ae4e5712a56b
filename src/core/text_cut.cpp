#include "text_cut.h"

namespace wv {
namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the UTF-8 sequence that c starts: 2 to 4, or 1 for ASCII and for bytes that
// start no sequence.
std::size_t SequenceLength(unsigned char c) {
    if (c >= 0xC2 && c <= 0xDF)
        return 2;
    if (c >= 0xE0 && c <= 0xEF)
        return 3;
    if (c >= 0xF0 && c <= 0xF4)
        return 4;
    return 1;
}

// True when text holds a whole UTF-8 sequence at lead: the lead byte and all its
// continuation bytes.
bool WholeSequenceAt(const std::string& text, std::size_t lead) {
    const std::size_t length = SequenceLength(static_cast<unsigned char>(text[lead]));
    if (length == 1 || lead + length > text.size())
        return false;
    for (std::size_t i = lead + 1; i < lead + length; ++i)
        if (!IsContinuation(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

// Where the character that holds the byte at position begins: the lead byte of a whole UTF-8
// sequence that position lies inside, else position itself.
std::size_t CharacterStart(const std::string& text, std::size_t position) {
    if (position >= text.size() || !IsContinuation(static_cast<unsigned char>(text[position])))
        return position;
    for (std::size_t back = 1; back <= 3 && back <= position; ++back) {
        const std::size_t lead = position - back;
        if (!IsContinuation(static_cast<unsigned char>(text[lead])))
            return WholeSequenceAt(text, lead) &&
                           SequenceLength(static_cast<unsigned char>(text[lead])) > back
                       ? lead
                       : position;
    }
    return position;
}

// True when some byte of text is a lead byte of the code page: the code page is a double-byte
// one (under UTF-8 and single-byte code pages no byte is) and the text holds such characters.
bool HasLeadByte(const std::string& text, TextRules& rules) {
    for (const char c : text)
        if (rules.IsLeadByte(c))
            return true;
    return false;
}

// The length of the double-byte code page's character at position: 2 for a lead byte with a
// byte after it, else 1.
std::size_t DoubleByteLength(const std::string& text, std::size_t position, TextRules& rules) {
    return position + 1 < text.size() && rules.IsLeadByte(text[position]) ? 2 : 1;
}

// The last character boundary of double-byte text at or before position, found from the start.
std::size_t DoubleByteStartAtOrBefore(const std::string& text, std::size_t position,
                                      TextRules& rules) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t next = start + DoubleByteLength(text, start, rules);
        if (next > position)
            break;
        start = next;
    }
    return start;
}

// The first character boundary of double-byte text at or after position.
std::size_t DoubleByteStartAtOrAfter(const std::string& text, std::size_t position,
                                     TextRules& rules) {
    std::size_t start = 0;
    while (start < position)
        start += DoubleByteLength(text, start, rules);
    return start;
}

} // namespace

std::string HeadWithin(const std::string& text, std::size_t maxBytes, TextRules& rules) {
    if (text.size() <= maxBytes)
        return text;
    if (HasLeadByte(text, rules))
        return text.substr(0, DoubleByteStartAtOrBefore(text, maxBytes, rules));
    return text.substr(0, CharacterStart(text, maxBytes));
}

std::string TailWithin(const std::string& text, std::size_t maxBytes, TextRules& rules) {
    if (text.size() <= maxBytes)
        return text;
    std::size_t start = text.size() - maxBytes;
    if (HasLeadByte(text, rules))
        return text.substr(DoubleByteStartAtOrAfter(text, start, rules));
    // Past the rest of a sequence the cut fell into.
    const std::size_t lead = CharacterStart(text, start);
    if (lead != start)
        start = lead + SequenceLength(static_cast<unsigned char>(text[lead]));
    return text.substr(start);
}

} // namespace wv
