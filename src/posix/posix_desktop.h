#pragma once
// A desktop for running changes natively: it only remembers the wallpaper.
#include "platform.h"

#include <string>

namespace wv {

class PosixDesktop : public Desktop {
public:
    void SetWallpaper(const std::string& path) override;
    // The path of the latest SetWallpaper; "" before the first.
    const std::string& Wallpaper() const { return wallpaper_; }

private:
    std::string wallpaper_;
};

} // namespace wv
