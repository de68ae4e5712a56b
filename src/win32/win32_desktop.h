#pragma once
#include "platform.h"

namespace wv {

class Win32Desktop : public Desktop {
public:
    // SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, path, SPIF_UPDATEINIFILE |
    // SPIF_SENDCHANGE); the result is not looked at.
    void SetWallpaper(const std::string& path) override;
};

} // namespace wv
