#include "catalogue.h"

#include "fake_text_rules.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace wv {
namespace {

std::vector<std::string> Entries(const Catalogue& catalogue) {
    std::vector<std::string> entries;
    for (size_t i = 0; i < catalogue.Count(); ++i)
        entries.push_back(catalogue[i]);
    return entries;
}

// What inserting each name at its place found by bisection gives, keeping
// the present entry when an equal one comes: a set ordered by the same rules.
std::vector<std::string> ByInsertion(TextRules& text, const std::vector<std::string>& names) {
    const auto less = [&](const std::string& a, const std::string& b) {
        return text.Compare(a, b) < 0;
    };
    std::set<std::string, decltype(less)> set(less);
    for (const std::string& name : names)
        set.insert(name);
    return {set.begin(), set.end()};
}

TEST(Catalogue, SortedByCollationWithTheFirstOfEqualNamesKept) {
    FakeTextRules text;
    Catalogue catalogue(text);
    for (const char* name :
         {"b.jpg", "Sub\\c.jpg", "A.bmp", "a.BMP", "B.JPG", "_x.jpg", "10.jpg", "9.jpg"})
        catalogue.Add(name);
    EXPECT_EQ(Entries(catalogue), (std::vector<std::string>{"_x.jpg", "10.jpg", "9.jpg", "A.bmp",
                                                            "b.jpg", "Sub\\c.jpg"}));
}

TEST(Catalogue, ReadsBetweenAdditionsSeeASortedList) {
    FakeTextRules text;
    Catalogue catalogue(text);
    EXPECT_EQ(catalogue.Count(), 0u);
    catalogue.Add("m.jpg");
    catalogue.Add("c.jpg");
    EXPECT_EQ(Entries(catalogue), (std::vector<std::string>{"c.jpg", "m.jpg"}));
    // Added after a read: equal names still lose to the ones present, and new
    // names take their places among them.
    catalogue.Add("M.JPG");
    catalogue.Add("a.jpg");
    catalogue.Add("C.jpg");
    catalogue.Add("x.jpg");
    catalogue.Add("A.JPG");
    EXPECT_EQ(catalogue.Count(), 4u);
    EXPECT_EQ(Entries(catalogue), (std::vector<std::string>{"a.jpg", "c.jpg", "m.jpg", "x.jpg"}));
    EXPECT_THROW(catalogue.At(4), std::out_of_range);
}

// Each folder's names are sorted among themselves, the folders follow in the order they were
// begun, and a name equal to one of another folder is another picture.
TEST(Catalogue, FoldersFollowEachOtherEachSortedWithinItself) {
    FakeTextRules text;
    Catalogue catalogue(text);
    catalogue.Add("z.jpg"); // before any folder: the folder ""
    catalogue.BeginFolder("C:\\A");
    catalogue.Add("m.jpg");
    catalogue.Add("b.jpg");
    EXPECT_EQ(catalogue.Count(), 3u); // a read between additions
    catalogue.Add("a.jpg");
    catalogue.Add("B.JPG");
    catalogue.BeginFolder("D:\\Empty");
    catalogue.BeginFolder("D:\\B");
    catalogue.Add("c.jpg");
    catalogue.Add("a.jpg");
    catalogue.Add("A.jpg");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"", "z.jpg"},      {"C:\\A", "a.jpg"}, {"C:\\A", "b.jpg"},
        {"C:\\A", "m.jpg"}, {"D:\\B", "a.jpg"}, {"D:\\B", "c.jpg"}};
    ASSERT_EQ(catalogue.Count(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(catalogue.FolderOf(i), expected[i].first) << i;
        EXPECT_EQ(catalogue[i], expected[i].second) << i;
    }
    EXPECT_THROW(catalogue.FolderOf(expected.size()), std::out_of_range);
}

// The size of a large picture collection. Sorting it must not cost a move of
// half the list per name; the time is measured by the scan benchmark, here
// only the result is checked.
TEST(Catalogue, LargeCatalogueEqualsInsertionByBisection) {
    FakeTextRules text;
    std::mt19937 generator(7);
    const char alphabet[] = "aAbB0_ .-\\zZ";
    std::vector<std::string> names;
    for (int i = 0; i < 100000; ++i) {
        std::string name;
        const int length = 1 + static_cast<int>(generator() % 3);
        for (int k = 0; k < length; ++k)
            name += alphabet[generator() % (sizeof alphabet - 1)];
        names.push_back(name + std::to_string(generator() % 2000) + ".jpg");
    }
    Catalogue catalogue(text);
    for (const std::string& name : names)
        catalogue.Add(name);
    const std::vector<std::string> expected = ByInsertion(text, names);
    // Some names are equal but for case or a "-".
    ASSERT_LT(expected.size(), names.size() - 1000);
    EXPECT_EQ(Entries(catalogue), expected);
}

} // namespace
} // namespace wv
