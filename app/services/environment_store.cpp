/*
 * Keeps the user's list of connections (programs, databases, SSH hosts), saves it in the settings
 * file and tests single connections. Loading parses each stored member but keeps its raw JSON too,
 * so an entry that cannot be read is written back unchanged. Changes go through upsert or remove,
 * which save the whole list and emit changed. Database passwords belong in the secret store, with
 * only a reference left in the list. A test works on its own copy and reports later on the event
 * loop; registrarPrueba is what puts its outcome into the list.
 */
#include "services/environment_store.h"

#include <QDateTime>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "services/child_run.h"
#include "services/secret_store.h"
#include "services/settings_file.h"

namespace vx::app {
namespace {

// Tells a reference to a secret-store entry from a password in clear; moveClearPasswords skips
// texts that start with it.
constexpr char kReferencePrefix[] = "keychain:";

// False only for a member of the wrong type, null included. A missing member is fine and leaves
// the target at its default.
bool readEnvironmentText(const Json& json, const char* key, QString& into) {
    const auto it = json.find(key);
    if (it == json.end()) return true;
    if (!it->is_string()) return false;
    into = QString::fromStdString(it->get<std::string>());
    return true;
}

// Local time without an offset.
QString now() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

// A user and host that reach ssh as a destination, never as an option.
bool validSshUser(const QString& user) {
    // The first character class lacks the hyphen, so a user such as "-oX" is refused, while "a-b"
    // passes.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9._][A-Za-z0-9._-]*$"));
    return pattern.match(user).hasMatch();
}
bool validHost(const QString& host) {
    // The colon admits plain IPv6 addresses such as "::1"; brackets are refused.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9._:-]+$"));
    return !host.isEmpty() && !host.startsWith(QLatin1Char('-')) && pattern.match(host).hasMatch();
}
// 0 is valid and stands for "no port given": the database test then picks a default and the SSH
// test leaves the port to ssh.
bool validPort(qint64 port) {
    return port >= 0 && port <= 65535;
}

QString invalidPort(qint64 port) {
    return QStringLiteral("puerto no válido: ") + QString::number(port);
}

using Finish = std::function<void(bool passed, QString message)>;

// Runs the program with "--version" and judges what it prints. The version goes into the shared
// record before finish is called, so the record that reaches the caller already carries it.
void testExe(EnvironmentConnection& connection, QObject* context,
             const std::shared_ptr<EnvironmentConnection>& tested, const Finish& finish) {
    const QString path = connection.exe;
    runChild(path, {QStringLiteral("--version")}, childLimits().exeTestMillis, context,
             [path, tested, finish](const ChildResult& result) {
                 if (!result.ran) return finish(false, result.error);
                 // Some tools print their version on the error output, so that one is read when
                 // the standard output is empty.
                 const QString text = (result.out.isEmpty() ? result.err : result.out).trimmed();
                 // A tool that prints its version and exits non-zero still passes.
                 const bool passed = result.exitCode == 0 || !text.isEmpty();
                 // Only the first line counts: "tool 2.1\nCopyright" gives "tool 2.1". A line of
                 // 120 characters or more still serves as the message but is not kept as the
                 // version.
                 const QString first = text.section(QLatin1Char('\n'), 0, 0).trimmed();
                 tested->version = passed && first.size() < 120 ? first : QString();
                 if (!passed)
                     return finish(false, QStringLiteral("salida ") + QString::number(result.exitCode));
                 // A program that exits with 0 and prints nothing passes too, with its path as the
                 // message.
                 finish(true, first.isEmpty() ? path : first);
             });
}

// Passes once the TCP connection opens; a greeting from the server only improves the message.
// Nothing is sent, so user, password and database name are not tried.
void testDb(const EnvironmentConnection& connection, QObject* context, const Finish& finish) {
    if (!validPort(connection.puerto)) return finish(false, invalidPort(connection.puerto));
    const QString host = connection.host.isEmpty() ? QStringLiteral("127.0.0.1") : connection.host;
    // Must follow the validPort check, since databasePort narrows the number to 16 bits.
    const quint16 port = databasePort(connection);

    // The timers are children of the socket and the socket is a child of the context, so
    // destroying the context stops the whole test with no report.
    auto* socket = new QTcpSocket(context);
    auto* connectLimit = new QTimer(socket);
    auto* greetingLimit = new QTimer(socket);
    connectLimit->setSingleShot(true);
    greetingLimit->setSingleShot(true);
    // Shared by the copies of the end lambda that the handlers hold. The first outcome sets it,
    // before the socket is aborted, and later signals or timeouts then do nothing.
    auto over = std::make_shared<bool>(false);
    auto end = [socket, over, finish](bool passed, const QString& message) {
        if (*over) return;
        *over = true;
        socket->abort();
        socket->deleteLater();
        finish(passed, message);
    };
    // Keeps the printable ASCII of the first 64 bytes, because a greeting may be binary: the bytes
    // 0A 38 2E 30 00 give "8.0". If nothing printable remains, the message just says that the port
    // is open.
    auto greeted = [socket, end](const QByteArray& chunk) {
        QString banner;
        for (const char c : chunk.left(64))
            if (c >= 0x20 && c <= 0x7E) banner += QLatin1Char(c);
        end(true, banner.isEmpty() ? QStringLiteral("puerto abierto") : banner);
        Q_UNUSED(socket);
    };
    // Connecting and greeting each get the full limit, so with the shipped 5000 ms a test can take
    // about 10 seconds.
    QObject::connect(socket, &QTcpSocket::connected, socket, [connectLimit, greetingLimit] {
        connectLimit->stop();
        greetingLimit->start(childLimits().dbTestMillis);
    });
    QObject::connect(socket, &QTcpSocket::readyRead, socket,
                     [socket, greeted] { greeted(socket->readAll()); });
    // Silence is a pass: a PostgreSQL server, for one, waits for the client to speak first.
    QObject::connect(greetingLimit, &QTimer::timeout, socket, [greeted] { greeted({}); });
    QObject::connect(connectLimit, &QTimer::timeout, socket,
                     [end] { end(false, QStringLiteral("tiempo de espera agotado")); });
    // A running greetingLimit is the sign that the connection was made, as only the connected
    // handler starts it.
    QObject::connect(socket, &QTcpSocket::errorOccurred, socket, [socket, greetingLimit, greeted, end] {
        // Once connected, a closed or broken connection counts as no greeting.
        if (greetingLimit->isActive()) return greeted(socket->readAll());
        end(false, socket->errorString());
    });
    // Started before connectToHost so that the host name lookup counts against the limit as well.
    connectLimit->start(childLimits().dbTestMillis);
    socket->connectToHost(host, port);
}

// Logs in through the ssh program and runs a harmless echo. For this type secreto is the path of a
// key file, handed to "-i", not a password or a reference.
void testVps(const EnvironmentConnection& connection, QObject* context, const Finish& finish) {
    const QString user = connection.usuario.isEmpty() ? QStringLiteral("root") : connection.usuario;
    if (!validSshUser(user) || !validHost(connection.host))
        return finish(false, QStringLiteral("usuario o host no válido"));
    if (!validPort(connection.puerto)) return finish(false, invalidPort(connection.puerto));
    // BatchMode makes ssh fail instead of waiting for a password nobody can type. Its 8 second
    // connect timeout is below the shipped 15 second limit of the run, so ssh can usually report
    // its own error first.
    QStringList arguments{QStringLiteral("-o"), QStringLiteral("BatchMode=yes"), QStringLiteral("-o"),
                          QStringLiteral("ConnectTimeout=8")};
    if (!connection.secreto.isEmpty()) arguments << QStringLiteral("-i") << connection.secreto;
    // Without "-p", ssh takes the port from its own configuration or uses 22.
    if (connection.puerto != 0) arguments << QStringLiteral("-p") << QString::number(connection.puerto);
    // Whatever follows "--" is the destination and the command, never an option.
    arguments << QStringLiteral("--") << user + QLatin1Char('@') + connection.host
              << QStringLiteral("echo vermilux-ok");
    runChild(QStringLiteral("ssh"), arguments, childLimits().sshTestMillis, context,
             [finish](const ChildResult& result) {
                 if (!result.ran) return finish(false, result.error);
                 // Both are required: the exit code shows that the command succeeded, the echoed
                 // word that it really ran on the other side.
                 if (result.exitCode == 0 && result.out.contains(QStringLiteral("vermilux-ok")))
                     return finish(true, QStringLiteral("ssh operativo"));
                 finish(false, result.err.trimmed());
             });
}

}  // namespace

// All or nothing: a missing id or one member of the wrong type refuses the whole entry, which the
// store then keeps as raw JSON. Other missing members keep their defaults.
std::optional<EnvironmentConnection> EnvironmentConnection::fromJson(const Json& json) {
    if (!json.is_object()) return std::nullopt;
    EnvironmentConnection c;
    const auto id = json.find("id");
    if (id == json.end() || !id->is_string()) return std::nullopt;
    c.id = QString::fromStdString(id->get<std::string>());
    const bool texts =
        readEnvironmentText(json, "tipo", c.tipo) && readEnvironmentText(json, "nombre", c.nombre) &&
        readEnvironmentText(json, "exe", c.exe) && readEnvironmentText(json, "host", c.host) &&
        readEnvironmentText(json, "usuario", c.usuario) && readEnvironmentText(json, "secreto", c.secreto) &&
        readEnvironmentText(json, "basedatos", c.basedatos) && readEnvironmentText(json, "nota", c.nota) &&
        readEnvironmentText(json, "ultima_prueba", c.ultimaPrueba) &&
        readEnvironmentText(json, "version", c.version);
    if (!texts) return std::nullopt;
    if (const auto port = json.find("puerto"); port != json.end()) {
        if (port->is_number_integer()) {
            c.puerto = port->get<qint64>();
        } else if (port->is_number_float()) {
            // 5432.7 becomes 5432, while 1e12 becomes 1e9, which validPort refuses. The bounds
            // come before the cast because converting a double beyond the integer's range is
            // undefined.
            const double value = port->get<double>();
            // A real number is cut to an integer; one past any port is kept
            // out of range, so the test refuses it.
            c.puerto = value > 1e9 ? qint64(1e9) : value < -1e9 ? qint64(-1e9) : static_cast<qint64>(value);
        } else {
            return std::nullopt;
        }
    }
    if (const auto verified = json.find("verificado"); verified != json.end()) {
        if (!verified->is_boolean()) return std::nullopt;
        c.verificado = verified->get<bool>();
    }
    return c;
}

// Writes every field, set or not, under the names that fromJson reads; a new field has to be added
// in both places.
Json EnvironmentConnection::toJson() const {
    Json json = Json::object();
    json["id"] = id.toStdString();
    json["tipo"] = tipo.toStdString();
    json["nombre"] = nombre.toStdString();
    json["exe"] = exe.toStdString();
    json["host"] = host.toStdString();
    json["puerto"] = puerto;
    json["usuario"] = usuario.toStdString();
    json["secreto"] = secreto.toStdString();
    json["basedatos"] = basedatos.toStdString();
    json["nota"] = nota.toStdString();
    json["verificado"] = verificado;
    json["ultima_prueba"] = ultimaPrueba.toStdString();
    json["version"] = version.toStdString();
    return json;
}

// The target in one line for display, such as "ana@db1:3306/ventas"; a dash stands in for port 0.
// An unknown type shows the host alone.
QString EnvironmentConnection::destino() const {
    if (tipo == QStringLiteral("exe")) return exe;
    if (tipo == QStringLiteral("db"))
        return usuario + QLatin1Char('@') + host + QLatin1Char(':') +
               (puerto == 0 ? QStringLiteral("—") : QString::number(puerto)) + QLatin1Char('/') + basedatos;
    if (tipo == QStringLiteral("vps")) return usuario + QLatin1Char('@') + host;
    return host;
}

QString secretEntryOf(const QString& id) {
    return QStringLiteral("entornos/") + id;
}
// For the id "a1" the entry is "entornos/a1" and the reference "keychain:entornos/a1".
QString secretReferenceOf(const QString& id) {
    return QLatin1String(kReferencePrefix) + secretEntryOf(id);
}

// Expects a port already checked with validPort: the cast would turn 70000 into 4464. For port 0
// the text of basedatos decides, so "PostgreSQL" gives 5432 and anything without "postgre" 3306.
quint16 databasePort(const EnvironmentConnection& connection) {
    if (connection.puerto != 0) return static_cast<quint16>(connection.puerto);
    return connection.basedatos.toLower().contains(QStringLiteral("postgre")) ? 5432 : 3306;
}

// Text that is no number gives 0, the same as no port. The range is not checked here: "70000"
// comes back as it is and fails later in the test.
qint64 portFromText(const QString& text) {
    bool ok = false;
    const qint64 port = text.trimmed().toLongLong(&ok);
    return ok ? port : 0;
}

// Passwords still in clear are moved only after the list is complete, because the replies look
// their entries up in it.
std::unique_ptr<EnvironmentStore> EnvironmentStore::load(const QString& settingsPath) {
    const SettingsRead read = readSettings(settingsPath);
    const Json* list = read.member("entornos");
    auto store =
        std::make_unique<EnvironmentStore>(settingsPath, list && list->is_array() ? *list : Json::array());
    store->moveClearPasswords();
    return store;
}

EnvironmentStore::EnvironmentStore(QString settingsPath, const Json& entries)
    : settingsPath_(std::move(settingsPath)) {
    // Unreadable members get an entry too, with an empty connection, which holds their place and
    // content for the next save.
    for (const Json& member : entries)
        entries_.append({EnvironmentConnection::fromJson(member), member});
}

QList<EnvironmentConnection> EnvironmentStore::connections() const {
    QList<EnvironmentConnection> list;
    for (const Entry& entry : entries_)
        if (entry.connection) list.append(*entry.connection);
    return list;
}

// Hands each clear database password to the secret store and replaces it by a reference once the
// store confirms. The id and password are copied into the callback, which searches the list anew
// instead of holding on to an entry that may have gone.
void EnvironmentStore::moveClearPasswords() {
    for (const Entry& entry : entries_) {
        if (!entry.connection || entry.connection->tipo != QStringLiteral("db")) continue;
        const QString secret = entry.connection->secreto;
        if (secret.isEmpty() || secret.startsWith(QLatin1String(kReferencePrefix))) continue;
        const QString id = entry.connection->id;
        secretStore().write(secretEntryOf(id), secret, this, [this, id, secret](bool stored) {
            // The clear password stays in the list, so the next load tries again.
            if (!stored) return;
            // The password is compared as well as the id, so one changed in the meantime is not
            // replaced by a reference to the old one.
            for (Entry& e : entries_)
                if (e.connection && e.connection->id == id && e.connection->secreto == secret)
                    e.connection->secreto = secretReferenceOf(id);
            _persist();
            emit changed();
        });
    }
}

// Replaces the first entry with this id in its place, or appends a new one.
void EnvironmentStore::upsert(const EnvironmentConnection& connection) {
    bool replaced = false;
    for (Entry& entry : entries_) {
        if (entry.connection && entry.connection->id == connection.id) {
            entry.connection = connection;
            replaced = true;
            break;
        }
    }
    // The empty raw JSON is never written, as an entry with a connection is saved from that
    // connection.
    if (!replaced) entries_.append({connection, Json()});
    _persist();
    emit changed();
}

// Drops every readable entry with the id; unreadable ones have no id to match and stay. The list
// is saved and changed emitted even when nothing matched.
void EnvironmentStore::remove(const QString& id) {
    bool hadSecret = false;
    entries_.removeIf([&](const Entry& entry) {
        if (!entry.connection || entry.connection->id != id) return false;
        hadSecret = hadSecret || entry.connection->tipo == QStringLiteral("db");
        return true;
    });
    // The outcome is ignored: the connection leaves the list whether or not its secret could be
    // removed.
    if (hadSecret) secretStore().remove(secretEntryOf(id), this, [](bool) {});
    _persist();
    emit changed();
}

// Saves a new connection, for a database only after its password has been stored. The list change
// does not depend on the context, which only decides whether done is still called.
void EnvironmentStore::add(EnvironmentConnection connection, const QString& password, QObject* context,
                           const std::function<void(bool saved)>& done) {
    QPointer<QObject> guard = context;
    if (connection.tipo != QStringLiteral("db") || password.isEmpty()) {
        if (connection.tipo == QStringLiteral("db")) connection.secreto.clear();
        upsert(connection);
        // Deferred so that done does not run before add has returned.
        QTimer::singleShot(0, this, [guard, done] {
            if (guard && done) done(true);
        });
        return;
    }
    const QString id = connection.id;
    secretStore().write(secretEntryOf(id), password, this,
                        [this, connection, guard, done](bool stored) mutable {
                            // When the password cannot be stored, nothing is added and done
                            // receives false.
                            if (stored) {
                                connection.secreto = secretReferenceOf(connection.id);
                                upsert(connection);
                            }
                            if (guard && done) done(stored);
                        });
}

// The copy is shared because the test outlives this call and testExe writes the version into it.
// The list itself is not touched.
void EnvironmentStore::test(EnvironmentConnection connection, QObject* context, const TestDone& done) {
    auto tested = std::make_shared<EnvironmentConnection>(std::move(connection));
    QPointer<QObject> guard = context;
    // Every outcome arrives later on the event loop, and stamps the time.
    Finish finish = [tested, guard, done](bool passed, const QString& message) {
        if (!guard) return;
        // The deferral covers tests that fail at once, such as one with an invalid port, so done
        // never runs inside test. The context is checked again because it may go away before the
        // event loop gets here.
        QTimer::singleShot(0, guard.data(), [tested, guard, done, passed, message] {
            if (!guard) return;
            tested->ultimaPrueba = now();
            done(*tested, passed, message);
        });
    };
    if (tested->tipo == QStringLiteral("exe")) return testExe(*tested, context, tested, finish);
    if (tested->tipo == QStringLiteral("db")) return testDb(*tested, context, finish);
    if (tested->tipo == QStringLiteral("vps")) return testVps(*tested, context, finish);
    finish(false, QStringLiteral("tipo desconocido"));
}

void EnvironmentStore::registrarPrueba(EnvironmentConnection connection, bool passed,
                                       const QString& message) {
    // Needed because upsert appends unknown ids: a connection removed while its test was running
    // would otherwise come back.
    const bool present = std::any_of(entries_.cbegin(), entries_.cend(), [&](const Entry& entry) {
        return entry.connection && entry.connection->id == connection.id;
    });
    if (!present) return;
    connection.verificado = passed;
    connection.nota = message;
    upsert(connection);
}

// Rebuilds the whole "entornos" array in list order, using the raw JSON for entries that could not
// be read.
void EnvironmentStore::_persist() {
    Json list = Json::array();
    for (const Entry& entry : entries_)
        list.push_back(entry.connection ? entry.connection->toJson() : entry.raw);
    Json members = Json::object();
    members["entornos"] = std::move(list);
    // Failures are silent: the list in memory stays in force.
    writeSettingsMembers(settingsPath_, members, UnparsableSettings::keep);
}

}  // namespace vx::app
