#pragma once
// Opening the product's web page from the options dialog.
#include "platform.h"

#include <functional>
#include <string>

namespace wv {

constexpr const char* kBrowserMainKey = "Software\\Microsoft\\Internet Explorer\\Main";
constexpr const char* kAllowWindowReuseValue = "AllowWindowReuse";

// Hands url to open while the browser's "AllowWindowReuse" is switched off, so
// the page comes up in a window of its own rather than replacing one the user
// has open. The value is saved before and written back after (as a REG_DWORD 0
// or 1; a value that was missing or not a REG_DWORD comes back as 0). The key
// HKCU\Software\Microsoft\Internet Explorer\Main is never created: without it
// the page is opened and nothing is written. The key is flushed when closed.
// Registry failures are silent; whatever open throws passes through after the
// value has been written back.
void OpenWebPage(Registry& registry, const std::string& url,
                 const std::function<void(const std::string&)>& open);

} // namespace wv
