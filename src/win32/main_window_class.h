#pragma once
// How another process finds the running Wallvane: by its hidden main window, of this class and
// caption, among the top-level windows of its desktop.

namespace wv {

constexpr const char* kMainWindowClass = "TMainWnd";
constexpr const char* kMainWindowCaption = "MainWnd";

} // namespace wv
