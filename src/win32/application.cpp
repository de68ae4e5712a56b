#include "application.h"

#include "exception_text.h"
#include "form.h"

#include <exception>

namespace wv {

Application& App() {
    static Application application;
    return application;
}

void Application::CreateForm(Form& form) {
    if (mainForm_ == nullptr) {
        mainForm_ = &form;
    }
    form.Create();
}

void Application::Run() {
    while (!terminated_ && HandleMessage()) {
    }
}

void Application::Terminate() {
    if (!terminated_) {
        terminated_ = true;
        PostQuitMessage(0);
    }
}

bool Application::Dispatch(MSG& msg) {
    // Keyboard navigation for forms that ask for it (Tab, Enter, Esc).
    if (msg.hwnd != nullptr) {
        HWND root = GetAncestor(msg.hwnd, GA_ROOT);
        Form* form = Form::FromHandle(root);
        if (form != nullptr && form->dialogKeys_ && IsDialogMessageA(root, &msg)) {
            return true;
        }
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    return true;
}

bool Application::HandleMessage() {
    if (terminated_) {
        return false;
    }
    MSG msg;
    BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1) {
        terminated_ = true;
        // Outer loops (Run below a modal loop) must see the quit too.
        PostQuitMessage(got == 0 ? static_cast<int>(msg.wParam) : 0);
        return false;
    }
    return Dispatch(msg);
}

void Application::ProcessMessages() {
    MSG msg;
    while (!terminated_ && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            terminated_ = true;
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        Dispatch(msg);
    }
}

void Application::HandleException() noexcept {
    std::string message;
    try {
        throw;
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = "Unknown exception";
    }
    ShowException(message);
}

void Application::ShowException(const std::string& message) noexcept {
    ShowMessageBox(ExceptionMessageText(message), Title, MB_OK | MB_ICONERROR);
}

int Application::ShowMessageBox(const std::string& text, const std::string& caption,
                                UINT flags) noexcept {
    if (messageBoxHook) {
        try {
            return messageBoxHook(text, caption, flags);
        } catch (...) {
            return IDOK;
        }
    }
    return ::MessageBoxA(nullptr, text.c_str(), caption.c_str(), flags);
}

void Application::Reset() {
    mainForm_ = nullptr;
    terminated_ = false;
    // Drop a quit message left behind by a previous Terminate.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

} // namespace wv
