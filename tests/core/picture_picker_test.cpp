// How the pick treats the favourites: three times as likely in random order, one after every two
// others in cycled order, or alone; the round of no repeats and the shape rule among them.
#include "catalogue.h"
#include "crandom.h"
#include "fake_text_rules.h"
#include "picture_picker.h"
#include "settings.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace wv {
namespace {

using Texts = std::vector<std::string>;

constexpr const char* kRoot = "C:\\Pics";

std::string PathOf(const std::string& name) { return std::string(kRoot) + "\\" + name; }

class PicturePickerTest : public ::testing::Test {
protected:
    PicturePickerTest() {
        settings.BackgroundPath = kRoot;
        random.Seed(11);
    }

    // A catalogue of names; the favourites among them by name.
    void Use(const Texts& names, const Texts& favouriteNames) {
        for (const std::string& name : names)
            catalogue.Add(name);
        for (const std::string& name : favouriteNames)
            picker.Favourites.Add(PathOf(name));
    }
    // The names of count picks in a row.
    Texts Picks(int count, PictureExtent display = {0, 0}) {
        Texts names;
        for (int i = 0; i < count; ++i) {
            picker.PickImageFor(catalogue, display);
            names.push_back(picker.CurrentImage);
        }
        return names;
    }
    // How often each name came in count picks, as a share of them.
    std::map<std::string, double> Shares(int count) {
        std::map<std::string, double> shares;
        for (const std::string& name : Picks(count))
            shares[name] += 1.0 / count;
        return shares;
    }

    Settings settings;
    CRandom random;
    FakeTextRules text;
    // A picture is taller than wide when its name says so.
    PicturePicker picker{settings, random, text, [](const std::string& path, PictureExtent d) {
                             const bool tall = path.find("tall") != std::string::npos;
                             return tall == (d.height > d.width);
                         }};
    Catalogue catalogue{text};
};

// Over many random picks, each favourite comes three times as often as any other picture with
// "shown more often", as often with "as any other"; "only favourites" gives nothing else. Two
// or four times as often would miss the shares by more than the tolerance.
TEST_F(PicturePickerTest, RandomPicksWeighTheFavourites) {
    const struct {
        FavouritesPreference preference;
        double favourite, other; // the share of each favourite and of each other picture
    } cases[] = {
        {FavouritesPreference::AsAnyOther, 1.0 / 10, 1.0 / 10},
        {FavouritesPreference::MoreOften, 3.0 / 14, 1.0 / 14},
        {FavouritesPreference::Only, 1.0 / 2, 0},
    };
    const Texts names = {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg",
                         "f.jpg", "g.jpg", "h.jpg", "i.jpg", "j.jpg"};
    Use(names, {"c.jpg", "h.jpg"});
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.preference));
        settings.FavouritesPick = c.preference;
        const std::map<std::string, double> shares = Shares(40000);
        for (const std::string& name : names) {
            const bool favourite = name == "c.jpg" || name == "h.jpg";
            const auto share = shares.find(name);
            EXPECT_NEAR(share == shares.end() ? 0.0 : share->second,
                        favourite ? c.favourite : c.other, 0.012)
                << name;
        }
    }
}

// In cycled order, "shown more often" brings the next favourite after every two others, the
// others and the favourites each going on in their own order; "only favourites" cycles through
// them alone.
TEST_F(PicturePickerTest, CycledOrderInterleavesTheFavourites) {
    settings.OrderRandom = false;
    Use({"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg", "g.jpg", "h.jpg"},
        {"c.jpg", "g.jpg"});
    const struct {
        FavouritesPreference preference;
        Texts picks; // after a.jpg
    } cases[] = {
        {FavouritesPreference::AsAnyOther,
         {"b.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg", "g.jpg", "h.jpg", "a.jpg"}},
        {FavouritesPreference::MoreOften,
         {"b.jpg", "d.jpg", "g.jpg", "e.jpg", "f.jpg", "c.jpg", "h.jpg", "a.jpg", "g.jpg", "b.jpg",
          "d.jpg", "c.jpg"}},
        {FavouritesPreference::Only, {"c.jpg", "g.jpg", "c.jpg", "g.jpg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.preference));
        settings.FavouritesPick = c.preference;
        PicturePicker fresh(settings, random, text, nullptr);
        fresh.Favourites = picker.Favourites;
        fresh.LastIndex = 0;
        Texts picks;
        for (size_t i = 0; i < c.picks.size(); ++i) {
            fresh.PickImage(catalogue);
            picks.push_back(fresh.CurrentImage);
        }
        EXPECT_EQ(picks, c.picks);
    }
}

// With no favourite in the folders (none marked, or only pictures of other folders), "only
// favourites" and "shown more often" pick as "as any other" does, draw for draw.
TEST_F(PicturePickerTest, WithoutAFavouriteEveryPictureIsPicked) {
    const Texts names = {"a.jpg", "b.jpg", "c.jpg", "d.jpg"};
    Use(names, {});
    for (const bool orderRandom : {true, false}) {
        settings.OrderRandom = orderRandom;
        random.Seed(5);
        picker.LastIndex = -1;
        settings.FavouritesPick = FavouritesPreference::AsAnyOther;
        const Texts plain = Picks(40);
        for (const Texts& marked : {Texts{}, Texts{"D:\\Elsewhere\\a.jpg"}}) {
            picker.Favourites = PathSet::FromLines(marked);
            for (const auto preference :
                 {FavouritesPreference::MoreOften, FavouritesPreference::Only}) {
                SCOPED_TRACE(std::to_string(orderRandom) + " " + std::to_string(marked.size()) +
                             " " + std::to_string(static_cast<int>(preference)));
                settings.FavouritesPick = preference;
                random.Seed(5);
                picker.LastIndex = -1;
                EXPECT_EQ(Picks(40), plain);
            }
        }
        EXPECT_EQ(std::set<std::string>(plain.begin(), plain.end()).size(), names.size());
    }
}

// The round of no repeats goes through the candidates: with "only favourites" each favourite
// once before any again and no other picture; with "shown more often" still every picture once
// a round.
TEST_F(PicturePickerTest, TheRoundOfNoRepeatsIsAmongTheCandidates) {
    settings.NoRepeats = true;
    Use({"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg"}, {"b.jpg", "d.jpg", "f.jpg"});
    const struct {
        FavouritesPreference preference;
        Texts round; // each round's pictures, in any order
    } cases[] = {
        {FavouritesPreference::Only, {"b.jpg", "d.jpg", "f.jpg"}},
        {FavouritesPreference::MoreOften, {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.preference));
        settings.FavouritesPick = c.preference;
        picker.ShownInRound.Clear();
        for (int round = 0; round < 5; ++round) {
            const Texts picks = Picks(static_cast<int>(c.round.size()));
            EXPECT_EQ(std::set<std::string>(picks.begin(), picks.end()),
                      std::set<std::string>(c.round.begin(), c.round.end()))
                << round;
        }
    }
}

// The shape rule chooses among the candidates: a display taller than wide gets the tall
// favourite with "only favourites" although another picture is tall too, in either order, and
// first in the round; with favourites more often, a favourite's turn in cycled order takes the next
// favourite of the display's shape.
TEST_F(PicturePickerTest, TheShapeRuleIsAmongTheCandidates) {
    settings.MatchOrientation = true;
    Use({"a-tall.jpg", "b-wide.jpg", "c-tall.jpg", "d-wide.jpg", "e-wide.jpg"},
        {"b-wide.jpg", "c-tall.jpg", "e-wide.jpg"});
    const PictureExtent tall = {1080, 1920};
    settings.FavouritesPick = FavouritesPreference::Only;
    for (const bool orderRandom : {true, false}) {
        SCOPED_TRACE(orderRandom);
        settings.OrderRandom = orderRandom;
        picker.LastIndex = 4;
        EXPECT_EQ(Picks(6, tall), Texts(6, "c-tall.jpg"));
    }
    // In the round, the tall favourite first, then the other favourites, shown or not.
    settings.OrderRandom = true;
    settings.NoRepeats = true;
    const Texts round = Picks(3, tall);
    EXPECT_EQ(round.front(), "c-tall.jpg");
    EXPECT_EQ(std::set<std::string>(round.begin(), round.end()),
              (std::set<std::string>{"b-wide.jpg", "c-tall.jpg", "e-wide.jpg"}));

    settings.FavouritesPick = FavouritesPreference::MoreOften;
    settings.OrderRandom = false;
    settings.NoRepeats = false;
    PicturePicker fresh(settings, random, text, [](const std::string& path, PictureExtent) {
        return path.find("wide") != std::string::npos;
    });
    fresh.Favourites = picker.Favourites;
    fresh.LastIndex = 0;
    Texts picks;
    for (int i = 0; i < 6; ++i) {
        fresh.PickImageFor(catalogue, {1920, 1080});
        picks.push_back(fresh.CurrentImage);
    }
    // The others: d each time, the only wide one; the favourites: the wide ones in turn.
    EXPECT_EQ(picks, (Texts{"d-wide.jpg", "d-wide.jpg", "e-wide.jpg", "d-wide.jpg", "d-wide.jpg",
                            "b-wide.jpg"}));
}

} // namespace
} // namespace wv
