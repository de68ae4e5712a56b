#pragma once
#include "platform.h"

#include <string>
#include <vector>

namespace wv {

// Records every wallpaper the program sets, in order.
class FakeDesktop : public Desktop {
public:
    void SetWallpaper(const std::string& path) override;

    std::vector<std::string> wallpapers;
};

} // namespace wv
