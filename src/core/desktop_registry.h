#pragma once
// The desktop's values in the user's registry that the wallpaper change reads and writes.

namespace wv {

// "TileWallpaper": "1" while the multi-display composite is shown, "0" otherwise.
constexpr const char* kDesktopKey = "Control Panel\\Desktop";
constexpr const char* kTileWallpaperValue = "TileWallpaper";
// "Background": the desktop colour as "R G B", the border around the composite.
constexpr const char* kColorsKey = "Control Panel\\Colors";
constexpr const char* kBackgroundValue = "Background";

} // namespace wv
