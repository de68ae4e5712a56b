#pragma once
// The test authority of the fetcher's https server, trusted in the current user's root store of
// the Wine prefix the tests run in for as long as they run.
#include <string>

namespace wv {

// Adds (trust) or removes the DER certificate in the file certificate to or from the current
// user's root store; false when the file cannot be read or the store refuses.
bool TrustAuthority(const std::string& certificate, bool trust);

// Runs this program again with "--trust FILE" or "--distrust FILE" and waits for it; false when
// it could not be run or failed.
bool TrustAuthorityInOwnProcess(const std::string& certificate, bool trust);

} // namespace wv
