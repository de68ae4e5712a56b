// The program's entry point: one instance, the two windows, the message loop.
#include "application.h"
#include "com_apartment.h"
#include "main_wnd.h"
#include "main_wnd_services.h"
#include "options_link.h"
#include "options_wnd.h"
#include "win32_desktop.h"
#include "win32_displays.h"
#include "win32_file_search.h"
#include "win32_files.h"
#include "win32_registry.h"
#include "win32_text_rules.h"

#include <windows.h>

namespace {

// The screen's colour depth, read once at start.
int ScreenBits() {
    HDC screen = GetDC(nullptr);
    int bits = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
    ReleaseDC(nullptr, screen);
    return bits;
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // Held until the process ends; a second instance finds it and leaves
    // silently.
    HANDLE mutex = CreateMutexA(nullptr, FALSE, "mutex_wallvane");
    if (mutex == nullptr || GetLastError() == ERROR_ALREADY_EXISTS) {
        return 0;
    }
    // For the program's life, before the first window: the web link's ShellExecute may
    // load COM objects.
    wv::ComApartment com;
    wv::Application& app = wv::App();
    try {
        app.Title = "Wallvane";

        wv::SystemMainWndServices services;
        wv::TMainWnd mainWnd(services);
        app.CreateForm(mainWnd);
        int screenBits = ScreenBits();

        wv::TOptionsWnd optionsWnd;
        app.CreateForm(optionsWnd);
        wv::TOptionsWndLink options(optionsWnd);
        mainWnd.AttachOptions(options);

        wv::Win32Registry registry;
        wv::Win32FileSearch search;
        wv::Win32TextRules text;
        wv::Win32FileSystem files;
        wv::Win32Desktop desktop;
        wv::Win32Displays displays;
        wv::EngineChanger engine({registry, search, text, files, desktop, displays},
                                 optionsWnd.settings, mainWnd.Random(), screenBits);
        mainWnd.AttachEngine(engine);

        app.Run();
    } catch (...) {
        app.HandleException();
    }
    return 0;
}
