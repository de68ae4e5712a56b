#pragma once
// What the options dialog tells the keeper of the settings it shows and edits.

namespace wv {

class OptionsEvents {
public:
    virtual ~OptionsEvents() = default;
    // The dialog is about to fill its controls from the settings: they are loaded afresh.
    virtual void DialogShown() = 0;
    // The user pressed OK and the dialog has written its controls into the settings: they are
    // saved.
    virtual void DialogConfirmed() = 0;
};

} // namespace wv
