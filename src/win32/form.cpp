#include "form.h"

#include "application.h"
#include "error.h"
#include "handles.h"
#include "scope_exit.h"
#include "system_functions.h"

#include <algorithm>
#include <set>
#include <vector>

namespace wv {

namespace {

HINSTANCE Instance() { return GetModuleHandleA(nullptr); }

void RegisterFormClass(const FormParams& params, WNDPROC procedure) {
    static std::set<std::string> registered;
    if (registered.count(params.className) != 0) {
        return;
    }
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = Instance();
    windowClass.hIcon = params.icon;
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.hbrBackground = params.background;
    windowClass.lpszClassName = params.className.c_str();
    RegisterClassExA(&windowClass);
    registered.insert(params.className);
}

} // namespace

Form::~Form() {
    if (handle_ != nullptr) {
        HWND window = handle_;
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        handle_ = nullptr;
        DestroyWindow(window);
    }
}

Form* Form::FromHandle(HWND window) {
    if (window == nullptr) {
        return nullptr;
    }
    // Only our own procedures store a form in the user data.
    WNDPROC procedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC));
    bool ours = procedure == WindowProc ||
                reinterpret_cast<DLGPROC>(GetWindowLongPtrA(window, DWLP_DLGPROC)) == DialogProc;
    if (!ours) {
        return nullptr;
    }
    return reinterpret_cast<Form*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

HWND Form::Control(int id) { return HandleAllocated() ? GetDlgItem(Handle(), id) : nullptr; }

std::string Form::ControlText(int id) {
    HWND control = Control(id);
    int length = GetWindowTextLengthA(control);
    std::string text(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
    int copied = GetWindowTextA(control, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(std::max(copied, 0)));
    return text;
}

void Form::SetControlText(int id, const std::string& text) {
    SetWindowTextA(Control(id), text.c_str());
}

bool Form::Checked(int id) { return SendMessageA(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void Form::SetChecked(int id, bool checked) {
    SendMessageA(Control(id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

HWND Form::Handle() {
    if (handle_ == nullptr) {
        CreateHandle();
    }
    return handle_;
}

void Form::CreateParams(FormParams& params) { (void)params; }

void Form::CreateHandle() {
    FormParams params;
    CreateParams(params);
    dialogKeys_ = params.dialogKeys;
    destroyedWhenHidden_ = params.destroyedWhenHidden;
    const PerMonitorDpiScope awareness(params.perMonitorDpi ? DynSetThreadDpiAwarenessContext()
                                                            : nullptr);
    if (params.dialogTemplate != nullptr || params.dialogResource != nullptr) {
        isDialog_ = true;
        HWND window =
            params.dialogTemplate != nullptr
                ? CreateDialogIndirectParamA(Instance(), params.dialogTemplate, params.owner,
                                             DialogProc, reinterpret_cast<LPARAM>(this))
                : CreateDialogParamA(Instance(), params.dialogResource, params.owner, DialogProc,
                                     reinterpret_cast<LPARAM>(this));
        if (handle_ == nullptr) {
            Attach(window);
        }
    } else {
        RegisterFormClass(params, WindowProc);
        int width = params.width;
        int height = params.height;
        if (params.clientSize && width != CW_USEDEFAULT && height != CW_USEDEFAULT) {
            RECT rect = {0, 0, width, height};
            AdjustWindowRectEx(&rect, params.style, FALSE, params.exStyle);
            width = rect.right - rect.left;
            height = rect.bottom - rect.top;
        }
        // WS_VISIBLE is left to Show: Visible must tell the truth.
        CreateWindowExA(params.exStyle, params.className.c_str(), params.caption.c_str(),
                        params.style & ~WS_VISIBLE, params.x, params.y, width, height, params.owner,
                        nullptr, Instance(), this);
    }
    if (handle_ == nullptr) {
        throw Error("Error creating window");
    }
}

void Form::Attach(HWND window) {
    handle_ = window;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

void Form::Detach() {
    SetWindowLongPtrA(handle_, GWLP_USERDATA, 0);
    handle_ = nullptr;
    visible_ = false;
    ExceptionBoundary([this] { FormDestroy(); });
}

void Form::Create() {
    Handle();
    FormCreate();
}

void Form::Show() {
    Handle();
    visible_ = true;
    try {
        FormShow();
    } catch (...) {
        visible_ = false;
        throw;
    }
    ShowWindow(handle_, SW_SHOW);
}

void Form::Hide() {
    visible_ = false;
    if (handle_ != nullptr) {
        ShowWindow(handle_, SW_HIDE);
        if (destroyedWhenHidden_) {
            DestroyWindow(handle_);
        }
    }
}

void Form::Close() {
    if (modal_) {
        ModalResult = mrCancel;
        return;
    }
    RunClose();
}

void Form::RunClose() {
    CloseAction action = CloseAction::Hide;
    FormClose(action);
    if (action == CloseAction::None) {
        return;
    }
    if (App().MainForm() == this) {
        App().Terminate();
    } else {
        Hide();
    }
}

int Form::ShowModal() {
    if (visible_ || modal_) {
        throw Error("Cannot make a visible window modal");
    }
    HWND window = Handle();
    ReleaseCapture();
    {
        // Declared before the disabled windows, so that it runs after they are enabled
        // again: the modal one hides last, and the activation goes back to them.
        const ScopeExit endModal([this] {
            modal_ = false;
            Hide();
        });
        DisabledWindows others(window);
        modal_ = true;
        ModalResult = mrNone;
        Show();
        for (;;) {
            if (App().Terminated()) {
                ModalResult = mrCancel;
                break;
            }
            if (ModalResult != mrNone) {
                CloseAction action = CloseAction::Hide;
                FormClose(action);
                if (action != CloseAction::None) {
                    break;
                }
                ModalResult = mrNone;
            }
            App().HandleMessage();
        }
    }
    return ModalResult;
}

bool Form::Command(WORD id, WORD code, HWND control) {
    (void)control;
    if (modal_ && code == BN_CLICKED && (id == IDOK || id == IDCANCEL)) {
        ModalResult = id;
        return true;
    }
    return false;
}

void Form::Dispatch(Message& message) {
    const WPARAM wParam = message.wParam;
    const LPARAM lParam = message.lParam;
    // Each case that handles the message returns; the rest have Windows' own handling.
    switch (message.msg) {
    case WM_COMMAND:
        if (Command(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)))
            return;
        break;
    case WM_NOTIFY:
        if (Notify(*reinterpret_cast<NMHDR*>(lParam), message.result))
            return;
        break;
    case WM_CLOSE:
        Close();
        return;
    case WM_INITDIALOG:
        message.result = InitDialog() ? TRUE : FALSE;
        return;
    case WM_CTLCOLORSTATIC:
        if (HBRUSH brush =
                CtlColorStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam))) {
            message.result = reinterpret_cast<LRESULT>(brush);
            return;
        }
        break;
    case WM_SETCURSOR:
        if (CursorOver(reinterpret_cast<HWND>(wParam))) {
            message.result = TRUE;
            return;
        }
        break;
    case WM_ENDSESSION:
        if (EndSession(wParam != FALSE))
            return;
        break;
    case WM_DISPLAYCHANGE:
        if (DisplayChange())
            return;
        break;
    case WM_WTSSESSION_CHANGE:
        if (SessionChange(wParam)) {
            message.result = TRUE;
            return;
        }
        break;
    case WM_POWERBROADCAST:
        if (PowerBroadcast(wParam)) {
            message.result = TRUE;
            return;
        }
        break;
    case WM_SETTINGCHANGE:
        if (SettingChange(lParam != 0 ? reinterpret_cast<const char*>(lParam) : "")) {
            message.result = 0;
            return;
        }
        break;
    case WM_COPYDATA:
        message.result = CopyData(*reinterpret_cast<const COPYDATASTRUCT*>(lParam)) ? TRUE : FALSE;
        return;
    case WM_HOTKEY:
        if (HotKey(static_cast<int>(wParam)))
            return;
        break;
    case WM_MEASUREITEM:
        if (MeasureItem(*reinterpret_cast<MEASUREITEMSTRUCT*>(lParam))) {
            message.result = TRUE;
            return;
        }
        break;
    case WM_DRAWITEM:
        if (DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) {
            message.result = TRUE;
            return;
        }
        break;
    case WM_MENUCHAR:
        if (MenuChar(wParam, lParam, message.result))
            return;
        break;
    default:
        if (message.msg >= WM_USER && PrivateMessage(message))
            return;
        break;
    }
    DefaultHandler(message);
}

void Form::DefaultHandler(Message& message) {
    message.defaulted = true;
    if (isDialog_) {
        message.result = message.msg == WM_INITDIALOG ? TRUE : FALSE;
    } else {
        message.result = DefWindowProcA(handle_, message.msg, message.wParam, message.lParam);
    }
}

bool Form::DispatchGuarded(Message& message) {
    bool failed = false;
    ExceptionBoundary([&] {
        failed = true;
        Dispatch(message);
        failed = false;
    });
    return !failed;
}

LRESULT CALLBACK Form::WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        auto* form = static_cast<Form*>(create->lpCreateParams);
        form->Attach(window);
    }
    auto* form = reinterpret_cast<Form*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (form == nullptr) {
        return DefWindowProcA(window, msg, wParam, lParam);
    }
    if (msg == WM_NCDESTROY) {
        form->Detach();
        return DefWindowProcA(window, msg, wParam, lParam);
    }
    Message message{msg, wParam, lParam};
    return form->DispatchGuarded(message) ? message.result : 0;
}

INT_PTR CALLBACK Form::DialogProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        reinterpret_cast<Form*>(lParam)->Attach(window);
    }
    auto* form = reinterpret_cast<Form*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (form == nullptr) {
        return FALSE;
    }
    if (msg == WM_NCDESTROY) {
        form->Detach();
        return FALSE;
    }
    Message message{msg, wParam, lParam};
    if (!form->DispatchGuarded(message)) {
        return TRUE;
    }
    if (message.defaulted) {
        return message.result;
    }
    switch (msg) {
    // These return their result directly rather than through DWLP_MSGRESULT.
    case WM_INITDIALOG:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
        return message.result;
    default:
        SetWindowLongPtrA(window, DWLP_MSGRESULT, message.result);
        return TRUE;
    }
}

} // namespace wv
