#pragma once
// The picture's own file handed to the user's shell: opened with the program the user has for
// it, or shown selected in its folder.
#include "tray_platform.h"

namespace wv {

class Win32PictureShell : public PictureShell {
public:
    // ShellExecute's "open" verb on the file, shown normally. Nothing is reported when the shell
    // cannot (no program for the type, a file gone since): the shell says so itself where it can.
    void OpenPicture(const std::string& path) override;
    // SHOpenFolderAndSelectItems with the file; the folder alone when the file cannot be named.
    void ShowInFolder(const std::string& path) override;
};

} // namespace wv
