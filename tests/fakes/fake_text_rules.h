#pragma once
// Text rules close to those of Windows' CompareStringA(LOCALE_USER_DEFAULT,
// NORM_IGNORECASE) with an English user locale, for ASCII text:
// - case is ignored;
// - punctuation and symbols sort before digits, digits before letters, in
//   the system's order: space ! " # $ % & ( ) * , . / : ; ? @ [ \ ] ^ _ ` { | }
//   ~ + < = > 0-9 a-z;
// - "'" and "-" are ignored at first (word sort): "a-b" sorts next to "ab",
//   after it when that is the only difference;
// - a string sorts before any longer string that starts with it.
// Not modelled: accented and other non-ASCII letters (bytes from 0x80 sort
// after "z", by value, and are not case-folded), ligatures and expansions,
// control characters (compared by value before punctuation), and double-byte
// code pages unless lead bytes are set.
#include "platform.h"

#include <set>
#include <string>

namespace wv {

class FakeTextRules : public TextRules {
public:
    int Compare(const std::string& a, const std::string& b) override;
    // Lower-cases ASCII letters only.
    std::string Lower(const std::string& text) override;
    bool IsLeadByte(char c) override;

    // The lead bytes of a double-byte code page; none by default (code page
    // 1252). SetShiftJisLeadBytes sets 0x81-0x9F and 0xE0-0xFC.
    void SetShiftJisLeadBytes();

private:
    std::set<unsigned char> leadBytes_;
};

} // namespace wv
