#include "remembered_file.h"

#include "error.h"

namespace wv {

std::string RememberedFilePath(SettingsEnvironment& environment, const std::string& name) {
    const std::string folder = WallvaneDataFolder(environment);
    return folder.empty() ? std::string() : folder + "\\" + name;
}

std::vector<std::string> ReadRememberedLines(FileSystem& files, const std::string& path,
                                             const std::string& header) {
    if (path.empty())
        return {};
    std::string text;
    try {
        const std::unique_ptr<InputFile> input = files.OpenRead(path);
        const uint64_t size = input->Size();
        if (size > kRememberedFileLimit)
            return {};
        text.resize(static_cast<size_t>(size));
        size_t got = 0;
        while (got < text.size()) {
            const size_t read = input->Read(text.data() + got, text.size() - got);
            if (read == 0)
                return {};
            got += read;
        }
    } catch (const Error&) {
        return {};
    }
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos)
            return {}; // cut off
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (lines.empty() || lines.front() != header)
        return {};
    lines.erase(lines.begin());
    return lines;
}

bool WriteRememberedLines(FileSystem& files, const std::string& path, const std::string& header,
                          const std::vector<std::string>& lines) {
    if (path.empty())
        return true;
    std::string text = header + "\n";
    for (const std::string& line : lines)
        text += line + "\n";
    try {
        const std::unique_ptr<OutputFile> output = files.CreateReplacing(path);
        output->WriteAt(0, text.data(), text.size());
        output->Commit();
        return true;
    } catch (const Error&) {
        return false; // the old file stays
    }
}

} // namespace wv
