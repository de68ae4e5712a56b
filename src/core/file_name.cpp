#include "file_name.h"

namespace wv {

std::string FileExtension(const std::string& path, TextRules& text) {
    size_t dot = std::string::npos;
    for (size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        if (text.IsLeadByte(c) && i + 1 < path.size()) {
            ++i;
        } else if (c == '\\' || c == ':') {
            dot = std::string::npos;
        } else if (c == '.') {
            dot = i;
        }
    }
    return dot == std::string::npos ? std::string() : path.substr(dot);
}

std::string NameInFolder(const std::string& path, const std::string& folder) {
    const bool inside = path.size() > folder.size() + 1 &&
                        path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '\\';
    return inside ? path.substr(folder.size() + 1) : path;
}

const PictureFormat* FormatNamedBy(const PictureFormatTable& formats, const std::string& path,
                                   TextRules& text) {
    return formats.ByExtension(text.Lower(FileExtension(path, text)));
}

std::string NameInFolders(const std::string& path, const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        std::string name = NameInFolder(path, folder);
        if (name != path)
            return name;
    }
    return path;
}

} // namespace wv
