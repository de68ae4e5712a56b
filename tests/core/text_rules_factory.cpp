// The text rules contract runs natively against the in-memory rules.
#include "text_rules_contract.h"

#include "fake_text_rules.h"

std::unique_ptr<wv::TextRules> MakeContractTextRules() {
    return std::make_unique<wv::FakeTextRules>();
}
