// The text rules contract runs under Windows against the user locale's rules.
#include "text_rules_contract.h"

#include "win32_text_rules.h"

std::unique_ptr<wv::TextRules> MakeContractTextRules() {
    return std::make_unique<wv::Win32TextRules>();
}
