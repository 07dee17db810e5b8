// The saved connections (executables, local databases, publishing servers
// over SSH), kept as the list "entornos" in the settings file, with a real
// test for each kind.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "common/wire_enum.h"  // Json

namespace vx::app {

struct EnvironmentConnection {
    QString id;
    QString tipo = QStringLiteral("exe");
    QString nombre;
    QString exe;
    QString host;
    qint64 puerto = 0;  // 0: not given
    QString usuario;
    // vps: the private-key path; db: "keychain:entornos/<id>", the password
    // itself living in the credential store.
    QString secreto;
    QString basedatos;
    QString nota;
    bool verificado = false;
    QString ultimaPrueba;
    QString version;

    // None when `id` is missing or any member has the wrong type.
    static std::optional<EnvironmentConnection> fromJson(const Json& json);
    Json toJson() const;
    // What the connection reaches, as shown on its card.
    QString destino() const;
};

// The credential-store entry of a db connection's password, and the
// reference to it kept in `secreto`.
QString secretEntryOf(const QString& id);
QString secretReferenceOf(const QString& id);

// Where a db connection's test knocks: its port, or for 0 the usual one of
// the database its name suggests.
quint16 databasePort(const EnvironmentConnection& connection);

// The port typed in the editor: a whole number, 0 when it reads as none.
qint64 portFromText(const QString& text);

class EnvironmentStore : public QObject {
    Q_OBJECT
public:
    // Never fails: a missing or unreadable file gives an empty store. A
    // member that cannot be read is skipped, and written back unchanged in
    // its place. A clear db password found in an older file moves to the
    // credential store.
    static std::unique_ptr<EnvironmentStore> load(const QString& settingsPath);

    EnvironmentStore(QString settingsPath, const Json& entries);

    const QString& settingsPath() const { return settingsPath_; }
    // The connections read, in stored order.
    QList<EnvironmentConnection> connections() const;

    // Replaces the connection with the same id in its place, else appends.
    void upsert(const EnvironmentConnection& connection);
    // Removes every connection with this id (and its stored password).
    void remove(const QString& id);
    // Adds a new connection; a db password goes to the credential store
    // first, and when it is refused nothing is saved. `done` hears whether
    // the connection was saved, only while `context` lives.
    void add(EnvironmentConnection connection, const QString& password, QObject* context,
             const std::function<void(bool saved)>& done);

    using TestDone = std::function<void(EnvironmentConnection tested, bool passed, QString message)>;
    // Runs the real check of the connection's kind; `tested` carries the new
    // `version` and `ultimaPrueba`. Nothing is stored. Never fails.
    void test(EnvironmentConnection connection, QObject* context, const TestDone& done);
    // Records a test's outcome; dropped when the connection was removed
    // while it ran.
    void registrarPrueba(EnvironmentConnection connection, bool passed, const QString& message);

signals:
    void changed();

private:
    struct Entry {
        std::optional<EnvironmentConnection> connection;
        Json raw;  // a member that could not be read, kept as it was
    };
    void _persist();
    void moveClearPasswords();

    QString settingsPath_;
    QList<Entry> entries_;
};

}  // namespace vx::app
