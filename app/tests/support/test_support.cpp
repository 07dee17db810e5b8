/*
 * Decodes JSON fixtures from the source tree and finds the core library, by the environment first
 * and by the test program's folder second.
 */
#include "support/test_support.h"

#include <QCoreApplication>
#include <QFile>
#include <stdexcept>

namespace vx::app::testing {

Json fixture(const char* name) {
    QFile file(QStringLiteral(VX_APP_FIXTURES_DIR "/") + QString::fromUtf8(name));
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(std::string("missing fixture ") + name);
    const QByteArray text = file.readAll();
    return Json::parse(text.cbegin(), text.cend());
}

QString realCorePath() {
    QString fromEnvironment = qEnvironmentVariable("VERMILUX_CORE_DLL");
    // A variable set to an empty text counts as unset.
    if (!fromEnvironment.isEmpty()) return fromEnvironment;
    // Test programs live in build/tests, the core library in build/.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../libvermilux_ffi.so");
}

}  // namespace vx::app::testing
