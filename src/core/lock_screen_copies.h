#pragma once
// The lock screen's own slideshow, fed: Windows shows a folder's pictures on the lock screen
// (Settings, Personalisation, Lock screen, Slideshow), and no program can set the lock screen's
// picture itself without package identity or administrator rights. So, with LockScreenCopies,
// after each change every picture shown is copied, byte for byte, into LockScreenFolder, and the
// folder keeps the copies of the last kKept distinct pictures shown.
//
// A copy is named after its picture's full path, "Wallvane-" + 16 lower-case hex digits + the
// picture's extension in lower case, so that a picture shown again is found there and not
// copied twice, and so that Wallvane's copies are told from everything else in the folder,
// which is never touched. The order in which they were last shown is remembered in Wallvane's
// folder (kFileName); a copy in the folder that the file does not name (its file was lost, or
// the copy came from another folder setting) counts as shown before all the others.
#include "platform.h"
#include "settings.h"

#include <cstddef>
#include <string>
#include <vector>

namespace wv {

class LockScreenCopies {
public:
    static constexpr size_t kKept = 20;
    static constexpr const char* kFileName = "lockscreen.txt";
    static constexpr const char* kHeader = "Wallvane lock screen 1";

    struct Platform {
        FileSystem& files;
        FileSearch& search;
        TextRules& text;
        // Wallvane's folder, and making the lock screen's folder when it is missing.
        SettingsEnvironment& environment;
    };

    // settings is read at each use (the live copy the dialog edits).
    LockScreenCopies(Platform platform, const Settings& settings);

    // After a change: with LockScreenCopies, copies each of paths ("" for a display without a
    // picture, and a picture directly in the folder, are skipped) whose copy is not in the
    // folder, makes each the newest, and removes
    // the oldest of Wallvane's copies beyond kKept. The folder is made when missing. A picture
    // that cannot be read or a copy that cannot be written is left out, a copy that cannot be
    // removed stays: nothing is reported and nothing is thrown, as the change has succeeded.
    void PicturesShown(const std::vector<std::string>& paths) noexcept;

    // The name of the copy of the picture at path (its case ignored by text).
    static std::string CopyName(const std::string& path, TextRules& text);
    // True for a name CopyName gives (its hex digits in either case).
    static bool IsCopyName(const std::string& name);

private:
    void Update(const std::vector<std::string>& paths);
    // Wallvane's copies in folder now, in the order the file system lists them.
    std::vector<std::string> CopiesIn(const std::string& folder);
    // Copies the file at from, byte for byte, to a new file at to; false when it cannot.
    bool Copy(const std::string& from, const std::string& to);

    Platform platform_;
    const Settings& settings_;
    // The copies' names, the one shown longest ago first, as the last change left them.
    bool loaded_ = false;
    std::string orderPath_;
    std::vector<std::string> order_;
};

} // namespace wv
