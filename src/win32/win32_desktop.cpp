#include "win32_desktop.h"

#include <windows.h>

#include <vector>

namespace wv {

void Win32Desktop::SetWallpaper(const std::string& path) {
    // The call takes a writable buffer.
    std::vector<char> buffer(path.begin(), path.end());
    buffer.push_back('\0');
    SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, buffer.data(),
                          SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
}

} // namespace wv
