#pragma once
// The form base: one window (a plain window or a dialog made from a template), its
// window or dialog procedure with the exception boundary, typed handlers, and the modal
// loop.
#include <windows.h>

#include <string>

namespace wv {

// Modal results.
enum : int {
    mrNone = 0,
    mrOk = IDOK,
    mrCancel = IDCANCEL,
};

enum class CloseAction { None, Hide };

// How the form's window is made. Filled by CreateParams before the window exists.
struct FormParams {
    // Window class, registered on first use with the form procedure (plain windows only).
    std::string className = "WallvaneForm";
    std::string caption;
    DWORD style = WS_OVERLAPPEDWINDOW;
    DWORD exStyle = 0;
    // Window rectangle; with clientSize the width and height are those of the client area.
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT, width = CW_USEDEFAULT, height = CW_USEDEFAULT;
    bool clientSize = false;
    HWND owner = nullptr;
    HBRUSH background = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    HICON icon = nullptr;
    // When one of these is set the form is a modeless dialog made from the template
    // (CreateDialogIndirectParamA / CreateDialogParamA); style, size and caption come from it.
    const DLGTEMPLATE* dialogTemplate = nullptr;
    LPCSTR dialogResource = nullptr;
    // The window is made per-monitor DPI aware (PerMonitorDpiScope), whatever the process is:
    // the system no longer scales it on a display of another DPI, so it must follow
    // WM_DPICHANGED itself. Its procedure runs in that context, and so does every window made
    // there. Where Windows has no thread context the window has the process's awareness.
    bool perMonitorDpi = false;
    // The message loops pass keyboard messages for this window through IsDialogMessage
    // (Tab, Enter = IDOK, Esc = IDCANCEL).
    bool dialogKeys = false;
    // Hiding destroys the window (FormDestroy runs); the next Handle or Show makes it again.
    // For a window shown seldom: nothing of it is held between showings.
    bool destroyedWhenHidden = false;
};

// One window message. Handlers set result; DefaultHandler gives it to Windows.
struct Message {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result = 0;
    // Set by DefaultHandler: Windows' own handling was used.
    bool defaulted = false;
};

class Form {
public:
    Form() = default;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;
    // Destroys the window; runs no handler.
    virtual ~Form();

    // The window handle; asking for it creates the window (hidden) when it does not exist.
    HWND Handle();
    bool HandleAllocated() const { return handle_ != nullptr; }
    // The form for a window made by this framework; null for any other window.
    static Form* FromHandle(HWND window);

    // The window of one of the form's controls, by its id (null before the window exists).
    HWND Control(int id);
    // A control's text, and whether a check box or a radio button is ticked.
    std::string ControlText(int id);
    void SetControlText(int id, const std::string& text);
    bool Checked(int id);
    void SetChecked(int id, bool checked);

    // Ensures the window exists, then runs FormCreate. Application::CreateForm calls this.
    void Create();

    bool Visible() const { return visible_; }
    // Runs FormShow (Visible is already true then), then shows the window.
    void Show();
    // Hides the window, and destroys it when the form asked for that (destroyedWhenHidden).
    void Hide();
    // Modal: sets ModalResult to mrCancel, and the modal loop closes the form. Otherwise
    // runs FormClose; the main form then terminates the application, any other form is
    // hidden (unless FormClose set CloseAction::None).
    void Close();

    // Shows the form and runs a modal loop until ModalResult is set (or the application is
    // terminated: mrCancel), then runs FormClose, hides the form and returns the result.
    // The loop keeps dispatching every message of the thread, so timers and the tray
    // callbacks of other windows go on; the thread's other visible windows are disabled
    // meanwhile. Exceptions from handlers inside it are shown, not propagated.
    int ShowModal();
    bool Modal() const { return modal_; }
    // Set by a button or handler to end the modal loop.
    int ModalResult = mrNone;

protected:
    // Fills params before the window is created.
    virtual void CreateParams(FormParams& params);

    // Typed handlers; the defaults do nothing.
    virtual void FormCreate() {}
    virtual void FormShow() {}
    virtual void FormClose(CloseAction& action) { (void)action; }
    // The window and its child windows are gone (HandleAllocated is false): what they used
    // can be released. Not run by Form's destructor.
    virtual void FormDestroy() {}
    // WM_COMMAND from a control, an accelerator or a menu.
    // Return true when handled. The default sets ModalResult for IDOK and IDCANCEL
    // buttons of a modal form.
    virtual bool Command(WORD id, WORD code, HWND control);
    // WM_NOTIFY. Return true when handled, with result set.
    virtual bool Notify(NMHDR& header, LRESULT& result) {
        (void)header;
        (void)result;
        return false;
    }
    // WM_INITDIALOG, a dialog form's window is made: true lets the dialog manager give the
    // focus to its first tab stop (the default), false keeps it where the handler put it.
    virtual bool InitDialog() { return true; }
    // WM_CTLCOLORSTATIC: the brush for the background of the static or read-only control, its
    // colours set in dc; null for the system's colours (the default).
    virtual HBRUSH CtlColorStatic(HDC dc, HWND control) {
        (void)dc;
        (void)control;
        return nullptr;
    }
    // WM_SETCURSOR with the pointer over window (the form or one of its controls): true when
    // the handler set the cursor, false for the system's.
    virtual bool CursorOver(HWND window) {
        (void)window;
        return false;
    }
    // The handlers below return true when they handled the message; the default handling
    // (Windows' own) takes it otherwise.
    // WM_ENDSESSION: ending is true when the session ends (or the program is closed for an
    // update) once the handler returns.
    virtual bool EndSession(bool ending) {
        (void)ending;
        return false;
    }
    // WM_DISPLAYCHANGE: a display was added or removed, or a mode changed.
    virtual bool DisplayChange() { return false; }
    // WM_WTSSESSION_CHANGE (event: WTS_SESSION_UNLOCK, ...) and WM_POWERBROADCAST (event:
    // PBT_APMRESUMEAUTOMATIC, ...). Handled, they answer TRUE.
    virtual bool SessionChange(WPARAM event) {
        (void)event;
        return false;
    }
    virtual bool PowerBroadcast(WPARAM event) {
        (void)event;
        return false;
    }
    // WM_SETTINGCHANGE: a system-wide setting changed; area names it ("ImmersiveColorSet" for the
    // app mode), empty where the message names none. Handled, it answers 0.
    virtual bool SettingChange(const char* area) {
        (void)area;
        return false;
    }
    // WM_COPYDATA from another program: the answer it gets, true when the data was taken
    // (false, the default, refuses it).
    virtual bool CopyData(const COPYDATASTRUCT& data) {
        (void)data;
        return false;
    }
    // WM_HOTKEY: the hot key registered with id was pressed.
    virtual bool HotKey(int id) {
        (void)id;
        return false;
    }
    // WM_MEASUREITEM, WM_DRAWITEM and WM_MENUCHAR for the owner-drawn items of a menu the form
    // shows; handled, the first two answer TRUE, WM_MENUCHAR the result set.
    virtual bool MeasureItem(MEASUREITEMSTRUCT& item) {
        (void)item;
        return false;
    }
    virtual bool DrawItem(const DRAWITEMSTRUCT& item) {
        (void)item;
        return false;
    }
    virtual bool MenuChar(WPARAM wParam, LPARAM lParam, LRESULT& result) {
        (void)wParam;
        (void)lParam;
        (void)result;
        return false;
    }
    // A message of a number of the program's own (WM_USER and above: a tray icon's callback,
    // a WM_APP message, a registered one such as "TaskbarCreated"), whose parameters only the
    // form knows. Return true when handled, with result set.
    virtual bool PrivateMessage(Message& message) {
        (void)message;
        return false;
    }

    // The message map: the one switch over message numbers, dispatching to the handlers
    // above. Overridden only to watch a message none of them covers (a test's); an override
    // passes what it does not handle to Form::Dispatch.
    virtual void Dispatch(Message& message);
    // What Windows does with the message (DefWindowProcA, or the dialog manager's default).
    void DefaultHandler(Message& message);

private:
    // Dispatch inside the exception boundary of both procedures: false when the handler threw
    // (the application has shown the failure).
    bool DispatchGuarded(Message& message);
    static LRESULT CALLBACK WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
    static INT_PTR CALLBACK DialogProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
    void CreateHandle();
    void Attach(HWND window);
    // At WM_NCDESTROY: forgets the window, then runs FormDestroy.
    void Detach();
    void RunClose();

    HWND handle_ = nullptr;
    bool isDialog_ = false;
    bool dialogKeys_ = false;
    bool destroyedWhenHidden_ = false;
    bool visible_ = false;
    bool modal_ = false;
    friend class Application;
};

} // namespace wv
