#pragma once
// The message box of "About This Picture": a fetched picture's credit.
#include "online_item.h"
#include "platform.h"

#include <functional>
#include <string>

namespace wv {

// The box's text: the title, "By <author>", "Licence: <licence>" (each left out when empty),
// then, where the source page is https, the question whether to open it. UTF-8.
std::string CreditText(const PictureCredit& credit);

// Shows the credit (App().ShowMessageBox, the texts in the program's code page, a character it
// cannot hold shown as "?"); Yes, offered only for an https page, hands the page to openPage.
void ShowPictureCredit(const PictureCredit& credit,
                       const std::function<void(const std::string& page)>& openPage);

// Opens page (UTF-8) in the browser as the options dialog opens the product's page
// (OpenWebPage), through the shell's wide "open" so that any address reaches it whole.
void OpenCreditPage(Registry& registry, const std::string& page);

} // namespace wv
