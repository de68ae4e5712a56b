/*
 * Turns a picture's credit into a message box and, on Yes, hands the source page to the caller's
 * openPage. The text is built in UTF-8 and brought into the code page only for showing, so the
 * page address passed on is not altered by that conversion. CreditText and ShowPictureCredit both
 * test the page with IsHttpsAddress, which keeps the question and the Yes button together.
 */
#include "picture_credit_box.h"

#include "ansi_text.h"
#include "application.h"
#include "web_page.h"

#include <shellapi.h>
#include <windows.h>

namespace wv {

namespace {

// text (UTF-8) in the code page, each character it cannot hold as "?".
std::string Shown(const std::string& text) {
    const std::wstring wide = WideFromUtf8(text);
    if (const std::optional<std::string> exact = AnsiFromWide(wide))
        return *exact;
    // Converting unit by unit loses only what the code page lacks; a character beyond U+FFFF is
    // two units, tried separately.
    std::string shown;
    for (const wchar_t c : wide) {
        const std::optional<std::string> one = AnsiFromWide(std::wstring_view(&c, 1));
        shown += one ? *one : "?";
    }
    return shown;
}

} // namespace

std::string CreditText(const PictureCredit& credit) {
    std::string text = credit.title.empty() ? "A picture from the internet" : credit.title;
    if (!credit.author.empty())
        text += "\nBy " + credit.author;
    if (!credit.licence.empty())
        text += "\nLicence: " + credit.licence;
    if (IsHttpsAddress(credit.page))
        text += "\n\nOpen the picture's page in the browser?";
    return text;
}

void ShowPictureCredit(const PictureCredit& credit,
                       const std::function<void(const std::string& page)>& openPage) {
    const bool offered = IsHttpsAddress(credit.page);
    const int answer =
        App().ShowMessageBox(Shown(CreditText(credit)), "About This Picture",
                             (offered ? MB_YESNO : MB_OK) | MB_ICONINFORMATION | MB_SETFOREGROUND);
    if (offered && answer == IDYES)
        openPage(credit.page);
}

void OpenCreditPage(Registry& registry, const std::string& page) {
    OpenWebPage(registry, page, [](const std::string& url) {
        ShellExecuteW(nullptr, L"open", WideFromUtf8(url).c_str(), nullptr, nullptr,
                      SW_SHOWMAXIMIZED);
    });
}

} // namespace wv
