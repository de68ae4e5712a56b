#pragma once
// What the options dialog tells the keeper of the settings it shows and edits.
#include <cstddef>

namespace wv {

class OptionsEvents {
public:
    virtual ~OptionsEvents() = default;
    // The dialog is about to fill its controls from the settings: they are loaded afresh.
    virtual void DialogShown() = 0;
    // The user pressed OK and the dialog has written its controls into the settings: they are
    // saved.
    virtual void DialogConfirmed() = 0;
    // The number of pictures never to be shown again, which the dialog shows.
    virtual size_t ExcludedCount() const = 0;
    // The dialog's button that brings them all back: at once, not only on OK.
    virtual void BringAllBack() = 0;
};

} // namespace wv
