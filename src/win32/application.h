#pragma once
// The application object: title, message loop, and the one place where a failure
// that reached an exception boundary is shown to the user.
#include <windows.h>

#include <functional>
#include <string>

namespace wv {

class Form;

class Application {
public:
    // Caption of every message box the program shows.
    std::string Title = "Wallvane";

    // When set, message boxes are handed to it instead of being shown; tests use it to
    // observe the text. The result it returns stands for the button pressed.
    using MessageBoxHook =
        std::function<int(const std::string& text, const std::string& caption, UINT flags)>;
    MessageBoxHook messageBoxHook;

    // The first form created with CreateForm; closing it ends the program.
    Form* MainForm() const { return mainForm_; }

    // Creates the form's window and runs its FormCreate. The first form becomes the main
    // form. Exceptions from FormCreate reach the caller.
    void CreateForm(Form& form);

    // Runs the message loop until Terminate (or WM_QUIT).
    void Run();
    // Ends the message loops: the modal ones return mrCancel, Run returns.
    void Terminate();
    bool Terminated() const { return terminated_; }

    // Waits for one message and dispatches it. Returns false when WM_QUIT arrived (it is
    // posted again so that outer loops see it too) or the application is terminated.
    bool HandleMessage();
    // Dispatches the messages already waiting, without blocking.
    void ProcessMessages();

    // Call inside a catch block only: shows the caught exception's message. Never throws.
    void HandleException() noexcept;
    // Shows message (with the final "." rule applied) with the title as caption and the
    // error icon. Never throws.
    void ShowException(const std::string& message) noexcept;
    // MessageBoxA, owned by no window, or the hook when one is set. Never throws.
    int ShowMessageBox(const std::string& text, const std::string& caption, UINT flags) noexcept;

    // Clears the terminated state and the main form (tests create several main forms in one
    // process).
    void Reset();

private:
    friend class Form;
    bool Dispatch(MSG& msg);

    Form* mainForm_ = nullptr;
    bool terminated_ = false;
};

// The one application object of the process.
Application& App();

// Runs body; an exception it raises goes to App().HandleException(). For callbacks that
// return to Windows, so that nothing unwinds through user32.
template <typename Body> void ExceptionBoundary(Body&& body) noexcept {
    try {
        body();
    } catch (...) {
        App().HandleException();
    }
}

} // namespace wv
