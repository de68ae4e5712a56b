#include "web_page.h"

#include "registry.h"

namespace wv {

void OpenWebPage(Registry& registry, const std::string& url,
                 const std::function<void(const std::string&)>& open) {
    // lazyWrite off: the key is flushed to disk when it is closed.
    TSafeRegistry reg(registry, kBrowserMainKey, false, RootKey::CurrentUser, false);
    const bool opened = reg.IsOpen();
    bool allowWindowReuse = false;
    if (opened) {
        allowWindowReuse = reg.SafeReadBool(kAllowWindowReuseValue, false);
        reg.SafeWriteBool(kAllowWindowReuseValue, false);
    }
    try {
        open(url);
    } catch (...) {
        if (opened)
            reg.SafeWriteBool(kAllowWindowReuseValue, allowWindowReuse);
        throw;
    }
    if (opened)
        reg.SafeWriteBool(kAllowWindowReuseValue, allowWindowReuse);
}

} // namespace wv
