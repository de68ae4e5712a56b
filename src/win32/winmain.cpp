// The program's entry point: one instance, the settings, the controller and the two windows,
// the message loop.
#include "ansi_text.h"
#include "application.h"
#include "change_guards.h"
#include "command_line.h"
#include "handles.h"
#include "lazy_fetcher.h"
#include "lock_screen_copies.h"
#include "main_wnd.h"
#include "main_wnd_services.h"
#include "options_wnd.h"
#include "picture_credit_box.h"
#include "picture_shell.h"
#include "registry.h"
#include "running_instance.h"
#include "system_functions.h"
#include "tray_controller.h"
#include "wallpaper_engine.h"
#include "wic_decoder.h"
#include "win32_desktop.h"
#include "win32_displays.h"
#include "win32_file_search.h"
#include "win32_files.h"
#include "win32_priority.h"
#include "win32_registry.h"
#include "win32_settings_environment.h"
#include "win32_text_rules.h"

#include <windows.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

// The calendar of the online pictures' schedule: the system's own clock.
class SystemCalendar : public wv::CalendarClock {
public:
    int64_t Seconds() override { return static_cast<int64_t>(std::time(nullptr)); }
};

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // Before anything is loaded at run time: a DLL named without a folder comes from the system
    // folder only, not from the program's own folder (a portable copy may sit in Downloads
    // beside anything), the current folder or PATH. Where Windows lacks the means (Windows 7
    // without KB2533623) the standard order stays; DirectDraw is loaded by its system path anyway.
    wv::RestrictLibrarySearch();
    // A switch acts on the running instance and never starts one. The arguments come in the
    // process's code page; a switch is plain ASCII in any of them.
    const wv::CommandLineRequest request =
        wv::ParseCommandLine(std::vector<std::string>(__argv + 1, __argv + __argc));
    if (request.kind == wv::CommandLineRequest::Usage) {
        wv::App().ShowMessageBox(wv::UsageText(), wv::App().Title, MB_OK | MB_ICONINFORMATION);
        return wv::kExitUsage;
    }
    if (request.kind == wv::CommandLineRequest::Send) {
        return wv::SendToRunningInstance(request.command);
    }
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

        wv::Win32Registry registry;
        wv::Win32FileSearch search;
        wv::Win32TextRules text;
        wv::Win32FileSystem files;
        wv::Win32Desktop desktop;
        wv::Win32Displays displays;
        wv::Win32SettingsEnvironment environment;
        wv::Win32Priority priority;
        wv::SystemMainWndServices services;
        wv::SystemChangeGuards guards;
        wv::Win32PictureShell shell;
        // The installed decoders are listed once, here.
        wv::WicPictureCodecs codecs;

        // Live from start to exit: the dialog edits them, the engine and the count-down read
        // them.
        wv::Settings settings;
        wv::CRandom random;
        wv::WallpaperEngine engine({registry, search, text, files, desktop, displays, codecs},
                                   settings, random, displays.BitsPerPixel());

        // Unset but for tests against a server of their own: Wikimedia's feed of the picture of
        // the day, and the program's own deadline of a fetch.
        std::string dayFeed;
        DWORD deadlineMs = wv::WinHttpFetcher::kDefaultDeadlineMs;
        {
            wv::TSafeRegistry testValues(registry, wv::kSettingsKey, false);
            dayFeed = testValues.SafeReadString(wv::kPictureOfTheDayFeedValue, "");
            const int32_t seconds = testValues.SafeReadInteger(wv::kFetchDeadlineValue, 0);
            if (seconds > 0 && static_cast<DWORD>(seconds) < deadlineMs / 1000)
                deadlineMs = static_cast<DWORD>(seconds) * 1000;
        }
        // The online pictures, attached to the controller: while OnlinePictures is 0 they make
        // no connection, start no thread, wake nothing and load no WinHTTP. Made before the
        // controller, which holds them, and gone after it.
        wv::LazyFetcher fetcher(deadlineMs);
        SystemCalendar calendar;
        const std::string dataFolder = wv::WallvaneDataFolder(environment);
        wv::OnlinePictures online(
            fetcher, files, environment, calendar,
            dataFolder.empty() ? std::string() : dataFolder + "\\" + wv::kOnlineStateFileName);
        online.UsePictureOfTheDayFeed(dayFeed);

        wv::TMainWnd mainWnd(services, wv::TrayIcon::ShellNotify, text);
        wv::TrayController controller({mainWnd, guards, priority, engine, services, registry,
                                       environment, text, files, shell},
                                      settings, random);
        wv::LockScreenCopies lockScreen({files, search, text, environment}, settings);
        controller.PicturesShown = [&lockScreen](const std::vector<std::string>& paths) {
            lockScreen.PicturesShown(paths);
        };
        controller.AttachOnline(&online);
        controller.TextOfUtf8 = [](const std::string& utf8) {
            return wv::AnsiFromWide(wv::WideFromUtf8(utf8)).value_or(std::string());
        };
        controller.ShowCredit = [&registry](const wv::PictureCredit& credit) {
            wv::ShowPictureCredit(credit, [&registry](const std::string& page) {
                wv::OpenCreditPage(registry, page);
            });
        };
        wv::TOptionsWnd optionsWnd(settings, controller, registry);
        mainWnd.AttachController(controller);
        optionsWnd.Advanced().SourceResult = [&online](const std::string& source) {
            return online.Result(source);
        };
        mainWnd.AttachOptions(optionsWnd);

        // The options dialog's window is made when it shows (TOptionsWnd): nothing of it is
        // held while the program waits.
        app.CreateForm(mainWnd);
        app.Run();
    } catch (...) {
        app.HandleException();
    }
    return 0;
}
