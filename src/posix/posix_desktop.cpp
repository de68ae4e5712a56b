#include "posix_desktop.h"

namespace wv {

void PosixDesktop::SetWallpaper(const std::string& path) { wallpaper_ = path; }

} // namespace wv
