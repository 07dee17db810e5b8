// Windows: the parent's console, COM for the UI thread, the command line as
// the system keeps it, the registry's app theme and DWM's dark title bar.
#include <windows.h>
// After windows.h:
#include <dwmapi.h>
#include <io.h>
#include <objbase.h>
#include <shellapi.h>

#include <QFileInfo>
#include <QWidget>
#include <cstdio>
#include <iostream>
#include <string>

#include "platform/platform.h"

namespace vx::runner::platform {
namespace {

constexpr DWORD kUseImmersiveDarkMode = 20;  // DWMWA_USE_IMMERSIVE_DARK_MODE

// A console of the process's own (under a debugger), with the standard
// streams pointed at it.
void open_console() {
    if (!::AllocConsole()) return;
    FILE* stream = nullptr;
    if (freopen_s(&stream, "CONOUT$", "w", stdout) != 0) _dup2(_fileno(stdout), 1);
    if (freopen_s(&stream, "CONOUT$", "w", stderr) != 0) _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio(true);
}

}  // namespace

void attach_parent_console() {
    if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::IsDebuggerPresent()) open_console();
}

void initialise_ui_thread() {
    (void)::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

void release_ui_thread() {
    ::CoUninitialize();
}

// The system's fonts and its accessibility need no warming up.
void load_font_configuration() {}

void connect_session_bus() {}

QString executable_folder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return QString();
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return QFileInfo(QString::fromStdWString(path)).canonicalPath();
}

std::vector<std::u16string> process_command_line(int, char**) {
    // argv is in the ANSI code page; the wide command line keeps every character.
    std::vector<std::u16string> command_line;
    int count = 0;
    wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (arguments == nullptr) return command_line;
    for (int i = 0; i < count; ++i)
        command_line.emplace_back(reinterpret_cast<const char16_t*>(arguments[i]));
    ::LocalFree(arguments);
    return command_line;
}

int logical_dpi_near(QPoint) {
    // Qt already scales logical pixels by each monitor's DPI (per-monitor
    // awareness from the manifest); scaling here too would count it twice.
    return 96;
}

std::optional<std::uint32_t> apps_use_light_theme() {
    DWORD value = 0;
    DWORD size = sizeof(value);
    const LSTATUS status = ::RegGetValueW(
        HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
        L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

void set_dark_title_bar(QWidget& window, bool dark) {
    const BOOL value = dark ? TRUE : FALSE;
    (void)::DwmSetWindowAttribute(reinterpret_cast<HWND>(window.winId()), kUseImmersiveDarkMode, &value,
                                  sizeof(value));
}

}  // namespace vx::runner::platform
