#include "file_search_contract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace wv {
namespace {

constexpr uint32_t kSubFolderSearch = kAttrDirectory;
constexpr uint32_t kPictureSearch = 0x3F;

// Name -> attributes of what a search visits. The order is the file system's
// and differs between implementations, so it is not compared.
std::map<std::string, uint32_t> Found(FileSearch& search, const std::string& pattern,
                                      uint32_t attrSet) {
    std::map<std::string, uint32_t> found;
    search.Search(pattern, attrSet, [&](const FoundFile& entry) {
        EXPECT_TRUE(found.emplace(entry.name, entry.attributes).second)
            << entry.name << " came twice";
    });
    return found;
}

std::set<std::string> Names(const std::map<std::string, uint32_t>& found) {
    std::set<std::string> names;
    for (const auto& [name, attributes] : found)
        names.insert(name);
    return names;
}

TEST(FileSearchContract, PicturePatternsMatchWithoutRegardToCase) {
    const auto tree = MakeContractFileTree({
        {"PHOTO.JPG"},
        {"scan.JPEG"},
        {"scan.jpng"},
        {"a.jpgx"},
        {"b.jp"},
        {"c.jpg.txt"},
        {"y.bmp"},
        {"Z.BMP"},
        {"x.bmpx"},
        {"bmp"},
        {"jpg"},
        {"d.jpeg.bmp"},
    });
    const std::string root = tree->Root();
    struct Case {
        const char* mask;
        std::set<std::string> expected;
    };
    const Case cases[] = {
        // "a.jpgx" and "x.bmpx" are found through their short names, which
        // end in ".JPG" and ".BMP".
        {"*.jp*g", {"PHOTO.JPG", "scan.JPEG", "scan.jpng", "a.jpgx"}},
        {"*.bmp", {"y.bmp", "Z.BMP", "x.bmpx", "d.jpeg.bmp"}},
        {"*.JPG", {"PHOTO.JPG", "a.jpgx"}},
        {"scan.*", {"scan.JPEG", "scan.jpng"}},
        {"?.bmp", {"y.bmp", "Z.BMP"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Names(Found(tree->Search(), root + "\\" + c.mask, kPictureSearch)), c.expected)
            << c.mask;
}

TEST(FileSearchContract, AttributeSetDecidesWhatIsSkipped) {
    const auto tree = MakeContractFileTree({
        {"Plain", kAttrDirectory},
        {"Hidden", kAttrDirectory | kAttrHidden},
        {"System", kAttrDirectory | kAttrSystem},
        {"plain.jpg"},
        {"hidden.jpg", kAttrHidden},
        {"system.jpg", kAttrSystem},
        {"Shots.jpg", kAttrDirectory},
        {"HiddenShots.jpg", kAttrDirectory | kAttrHidden},
    });
    const std::string root = tree->Root();

    // The sub-folder search returns plain files and folders alike, but
    // nothing hidden or system; any folder that is not a drive root holds
    // "." and "..".
    const auto all = Found(tree->Search(), root + "\\*", kSubFolderSearch);
    EXPECT_EQ(Names(all), (std::set<std::string>{".", "..", "Plain", "plain.jpg", "Shots.jpg"}));
    for (const char* folder : {".", "..", "Plain", "Shots.jpg"})
        EXPECT_TRUE(all.at(folder) & kAttrDirectory) << folder;
    EXPECT_FALSE(all.at("plain.jpg") & kAttrDirectory);

    // The picture search skips nothing: hidden and system files come, and so
    // do folders whose names match.
    const auto pictures = Found(tree->Search(), root + "\\*.jp*g", kPictureSearch);
    EXPECT_EQ(Names(pictures), (std::set<std::string>{"plain.jpg", "hidden.jpg", "system.jpg",
                                                      "Shots.jpg", "HiddenShots.jpg"}));
    EXPECT_TRUE(pictures.at("hidden.jpg") & kAttrHidden);
    EXPECT_TRUE(pictures.at("system.jpg") & kAttrSystem);
    EXPECT_TRUE(pictures.at("Shots.jpg") & kAttrDirectory);
    EXPECT_TRUE(pictures.at("HiddenShots.jpg") & kAttrHidden);

    // With no attributes allowed, folders are skipped too.
    EXPECT_EQ(Names(Found(tree->Search(), root + "\\*", 0)), (std::set<std::string>{"plain.jpg"}));
}

TEST(FileSearchContract, SubFoldersAndRepeatedSeparators) {
    const auto tree = MakeContractFileTree({
        {"Sub", kAttrDirectory},
        {"Sub\\Deeper", kAttrDirectory},
        {"Sub\\Deeper\\d.jpg"},
        {"Sub\\c.jpg"},
    });
    const std::string root = tree->Root();
    EXPECT_EQ(Names(Found(tree->Search(), root + "\\Sub\\*.jp*g", kPictureSearch)),
              (std::set<std::string>{"c.jpg"}));
    EXPECT_EQ(Names(Found(tree->Search(), root + "\\Sub\\Deeper\\*.jp*g", kPictureSearch)),
              (std::set<std::string>{"d.jpg"}));
    // A drive root kept with its separator ("D:\") is joined with another
    // one; the system reads the doubled separator as one.
    EXPECT_EQ(Names(Found(tree->Search(), root + "\\\\Sub\\*.jp*g", kPictureSearch)),
              (std::set<std::string>{"c.jpg"}));
}

TEST(FileSearchContract, MissingFolderVisitsNothing) {
    const auto tree = MakeContractFileTree({{"a.jpg"}, {"file.txt"}});
    const std::string root = tree->Root();
    for (const std::string pattern : {root + "\\Missing\\*", root + "\\Missing\\*.jp*g",
                                      root + "\\file.txt\\*", root + "\\*.png"}) {
        int visits = 0;
        tree->Search().Search(pattern, kPictureSearch, [&](const FoundFile&) { ++visits; });
        EXPECT_EQ(visits, 0) << pattern;
    }
}

TEST(FileSearchContract, SearchesNestWhileOneIsOpen) {
    const auto tree = MakeContractFileTree({
        {"A", kAttrDirectory},
        {"A\\a.jpg"},
        {"B", kAttrDirectory},
        {"B\\b.jpg"},
        {"top.jpg"},
    });
    const std::string root = tree->Root();
    std::set<std::string> seen;
    tree->Search().Search(root + "\\*", kSubFolderSearch, [&](const FoundFile& folder) {
        if (folder.name == "." || folder.name == ".." || !(folder.attributes & kAttrDirectory))
            return;
        tree->Search().Search(
            root + "\\" + folder.name + "\\*.jp*g", kPictureSearch,
            [&](const FoundFile& file) { seen.insert(folder.name + "\\" + file.name); });
    });
    EXPECT_EQ(seen, (std::set<std::string>{"A\\a.jpg", "B\\b.jpg"}));
}

TEST(FileSearchContract, FolderIdentity) {
    const auto tree = MakeContractFileTree({
        {"A", kAttrDirectory},
        {"B", kAttrDirectory},
        {"f.jpg"},
    });
    FileSearch& search = tree->Search();
    const std::string root = tree->Root();
    const FolderId a = search.FolderIdentity(root + "\\A");
    ASSERT_TRUE(a.Known());
    EXPECT_TRUE(search.FolderIdentity(root + "\\a") == a);
    EXPECT_TRUE(search.FolderIdentity(root + "\\\\A") == a);
    EXPECT_FALSE(search.FolderIdentity(root + "\\B") == a);
    EXPECT_TRUE(search.FolderIdentity(root).Known());
    EXPECT_FALSE(search.FolderIdentity(root) == a);
    EXPECT_FALSE(search.FolderIdentity(root + "\\Missing").Known());
    EXPECT_FALSE(search.FolderIdentity(root + "\\f.jpg").Known());
}

} // namespace
} // namespace wv
