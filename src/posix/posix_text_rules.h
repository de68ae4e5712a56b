#pragma once
// Text rules for running the core natively: byte order with ASCII case
// ignored (as strcasecmp), no locale, no double-byte code page.
#include "platform.h"

namespace wv {

class PosixTextRules : public TextRules {
public:
    int Compare(const std::string& a, const std::string& b) override;
    std::string Lower(const std::string& text) override;
    bool IsLeadByte(char c) override;
};

} // namespace wv
