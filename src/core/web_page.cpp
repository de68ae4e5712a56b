#include "web_page.h"

#include "registry.h"

namespace wv {

void OpenWebPage(Registry& registry, const std::string& url,
                 const std::function<void(const std::string&)>& open) {
    TSafeRegistry reg(registry);
    reg.LazyWrite = false;
    reg.RootKey = RootKey::CurrentUser;
    const bool opened = reg.OpenKey(kBrowserMainKey, false);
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
