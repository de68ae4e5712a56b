#include "fake_desktop.h"

namespace wv {

void FakeDesktop::SetWallpaper(const std::string& path) { wallpapers.push_back(path); }

} // namespace wv
