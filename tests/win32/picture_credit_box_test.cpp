// The box of About This Picture: what it says of a credit, and that only an https page is
// offered and opened, on Yes alone.
#include "application.h"
#include "picture_credit_box.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace wv {
namespace {

TEST(PictureCreditBox, SaysWhatTheCreditHoldsAndOpensAnHttpsPageOnYesOnly) {
    const struct {
        PictureCredit credit;
        int pressed;
        const char* text;
        UINT buttons;
        const char* opened; // nullptr: nothing
    } cases[] = {
        {{"Harbour", "A. Photographer", "CC BY 4.0", "https://example.org/harbour"},
         IDYES,
         "Harbour\nBy A. Photographer\nLicence: CC BY 4.0\n\nOpen the picture's page in the "
         "browser?",
         MB_YESNO,
         "https://example.org/harbour"},
        {{"Harbour", "", "", "https://example.org/harbour"},
         IDNO,
         "Harbour\n\nOpen the picture's page in the browser?",
         MB_YESNO,
         nullptr},
        // A page that is not https is neither offered nor opened, whatever comes back.
        {{"Meadow", "B. Painter", "", "http://example.org/meadow"},
         IDYES,
         "Meadow\nBy B. Painter",
         MB_OK,
         nullptr},
        {{"", "", "CC0", ""}, IDOK, "A picture from the internet\nLicence: CC0", MB_OK, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> shown;
        UINT flags = 0;
        App().messageBoxHook = [&](const std::string& text, const std::string& caption,
                                   UINT given) {
            shown.push_back(caption + "|" + text);
            flags = given;
            return c.pressed;
        };
        std::vector<std::string> opened;
        ShowPictureCredit(c.credit, [&](const std::string& page) { opened.push_back(page); });
        App().messageBoxHook = nullptr;
        EXPECT_EQ(shown, std::vector<std::string>{std::string("About This Picture|") + c.text});
        EXPECT_EQ(flags & MB_TYPEMASK, c.buttons);
        EXPECT_EQ(opened, c.opened != nullptr ? std::vector<std::string>{c.opened}
                                              : std::vector<std::string>{});
    }
}

} // namespace
} // namespace wv
