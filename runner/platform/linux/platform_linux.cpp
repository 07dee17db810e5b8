// Linux: processes inherit their terminal, there is no component-services
// set-up, no title-bar theme value, and Qt places windows in logical pixels.
// The toolkit reads fonts through fontconfig and reaches accessibility over
// the session bus.
#include <fontconfig/fontconfig.h>

#include <QByteArrayView>
#include <QDBusConnection>
#include <QFileInfo>
#include <QString>

#include "platform/platform.h"

namespace vx::runner::platform {
namespace {

// Valid UTF-8 decodes as it is. Anything else keeps its ASCII and turns each
// other byte into a lone low surrogate, which the UTF-8 conversion refuses,
// so the argument reaches the app as "" in its position.
std::u16string decode_argument(const char* bytes) {
    const QByteArrayView view(bytes);
    if (view.isValidUtf8()) return QString::fromUtf8(view).toStdU16String();
    std::u16string escaped;
    escaped.reserve(static_cast<std::size_t>(view.size()));
    for (const char byte : view) {
        const auto value = static_cast<unsigned char>(byte);
        escaped += static_cast<char16_t>(value < 0x80 ? value : 0xDC00 + value);
    }
    return escaped;
}

}  // namespace

void attach_parent_console() {}

void initialise_ui_thread() {}

void release_ui_thread() {}

void load_font_configuration() {
    // Safe beside the toolkit's own call: whichever finishes second drops its copy.
    (void)FcInit();
}

void connect_session_bus() {
    // Kept by the toolkit, connected or not, for every later caller; without
    // a bus in the environment, finding none can mean starting a helper.
    (void)QDBusConnection::sessionBus();
}

QString executable_folder() {
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path();
}

std::vector<std::u16string> process_command_line(int argc, char** argv) {
    std::vector<std::u16string> command_line;
    for (int i = 0; i < argc && argv[i] != nullptr; ++i)
        command_line.push_back(decode_argument(argv[i]));
    return command_line;
}

int logical_dpi_near(QPoint) {
    return 96;
}

std::optional<std::uint32_t> apps_use_light_theme() {
    return std::nullopt;
}

void set_dark_title_bar(QWidget&, bool) {}

}  // namespace vx::runner::platform
