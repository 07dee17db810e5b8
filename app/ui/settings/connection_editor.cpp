/*
 * Runs the two steps of adding a connection: one dialog offers three kinds and records the pick,
 * the other shows the inputs that kind needs and hands the result to the environment store. The
 * kind string ("exe", "db" or "vps") drives the second dialog: it decides which inputs are
 * visible, how the secret box is labelled, and where its text goes on saving. All seven inputs
 * exist whatever the kind, so saving reads them without null checks. After a save is sent, the
 * store's callback decides whether the dialog closes or shows its error line.
 */
#include "ui/settings/connection_editor.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <chrono>

#include "l10n/app_localizations.h"
#include "platform/path_examples.h"
#include "services/environment_store.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"

namespace vx::app {
namespace {

constexpr Text kConnectionEditorAddConnection{"Add connection", "Añadir conexión"};
constexpr Text kKindExe{"Executable (engine or tool)", "Ejecutable (motor o herramienta)"};
constexpr Text kKindDb{"Local database", "Base de datos local"};
constexpr Text kKindVps{"Publishing server (SSH)", "Servidor de publicación (SSH)"};
constexpr Text kName{"Name", "Nombre"};
constexpr Text kExe{"Executable path", "Ruta del ejecutable"};
constexpr Text kHost{"Host", "Host"};
constexpr Text kPort{"Port", "Puerto"};
constexpr Text kUser{"User", "Usuario"};
constexpr Text kDatabase{"Database", "Base de datos"};
constexpr Text kKeyPath{"Private key path", "Ruta de la clave privada"};
constexpr Text kPassword{"Password (local only)", "Contraseña (solo local)"};
constexpr Text kConnectionEditorClose{"Close", "Cerrar"};
constexpr Text kConnectionEditorSave{"Save", "Guardar"};
constexpr Text kNotStored{"The password could not be stored in the credential store.",
                          "La contraseña no se pudo guardar en el almacén de credenciales."};

// Set as real text in the host box, not as a placeholder, so it is what gets saved when the user
// leaves that box alone.
constexpr char kDefaultHost[] = "127.0.0.1";

// Builds the id from the wall clock in microseconds since the epoch: a reading of 1700000000000000
// gives "env-1700000000000000". Ids differ as long as the calls fall in different microseconds.
QString newConnectionId() {
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    return QStringLiteral("env-") + QString::number(micros);
}

}  // namespace

ConnectionKindDialog::ConnectionKindDialog(QWidget* parent)
    : SettingsDialog(parent, QStringLiteral("connectionKind"),
                     AppLocalizations::of(parent).text(kConnectionEditorAddConnection), 360) {
    const AppLocalizations& l10n = AppLocalizations::of(parent);
    struct Choice {
        const char* kind;
        const char* iconName;
        const Text& label;
    };
    // The labels are references to the constants above, which live as long as the program. The
    // kind strings here must match the ones the editor compares against, or its form would show
    // only the name.
    const Choice choices[] = {
        {"exe", "terminal", kKindExe}, {"db", "storage", kKindDb}, {"vps", "dns", kKindVps}};
    for (const Choice& choice : choices) {
        auto* button = new QPushButton(icon(QString::fromLatin1(choice.iconName), theme::kAccent, 22),
                                       l10n.text(choice.label));
        button->setObjectName(QStringLiteral("connectionKind-") + QString::fromLatin1(choice.kind));
        button->setCursor(Qt::PointingHandCursor);
        button->setFont(uiFont(14, QFont::Medium));
        button->setIconSize(QSize(22, 22));
        button->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; background: transparent; text-align: left;"
                           " border: none; border-radius: 8px; padding: 10px 12px; }"
                           "QPushButton:hover { background: %2; }")
                .arg(theme::css(theme::kText), theme::css(theme::kRaised)));
        // The click handler runs after this constructor has returned and the array is gone, so it
        // captures its own copy of the kind.
        const QString kind = QString::fromLatin1(choice.kind);
        connect(button, &QPushButton::clicked, this, [this, kind] {
            // Must be set before accept(), because listeners to the accepted signal read chosen()
            // straight away. Closing the dialog any other way leaves it empty.
            chosen_ = kind;
            accept();
        });
        content()->addWidget(button);
    }
}

ConnectionEditorDialog::ConnectionEditorDialog(QWidget* parent, const QString& kind, EnvironmentStore* store)
    : SettingsDialog(parent, QStringLiteral("connectionEditor"),
                     AppLocalizations::of(parent).text(kConnectionEditorAddConnection),
                     kConnectionEditorWidth),
      kind_(kind),
      store_(store) {
    const AppLocalizations& l10n = AppLocalizations::of(parent);
    // At most one of these is true. With an unknown kind all three are false and only the name box
    // is shown.
    const bool exe = kind == QStringLiteral("exe");
    const bool db = kind == QStringLiteral("db");
    const bool vps = kind == QStringLiteral("vps");
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("connectionFields"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget;
    inner->setStyleSheet(QStringLiteral("background: transparent;"));
    // Has to exist before the first field() call, since field() appends to it.
    fields_ = new QVBoxLayout(inner);
    fields_->setContentsMargins(0, 0, 4, 0);
    fields_->setSpacing(6);
    name_ = field(QStringLiteral("connectionName"), l10n.text(kName), QString(), true);
    exe_ = field(QStringLiteral("connectionExe"), l10n.text(kExe),
                 l10n.text(pathExample(PathExample::executable)), exe);
    host_ = field(QStringLiteral("connectionHost"), l10n.text(kHost), QString(), db || vps);
    host_->setText(QString::fromLatin1(kDefaultHost));
    // 3306 and 22 are only placeholders, as is "root" below: a box left blank reads back as empty
    // text, not as the hint.
    port_ = field(QStringLiteral("connectionPort"), l10n.text(kPort),
                  db ? QStringLiteral("3306") : QStringLiteral("22"), db || vps);
    user_ = field(QStringLiteral("connectionUser"), l10n.text(kUser), QStringLiteral("root"), db || vps);
    database_ = field(QStringLiteral("connectionDatabase"), l10n.text(kDatabase), QString(), db);
    // One box with two meanings: a password for db, a private key path for vps. Only the password
    // is masked, so a path stays readable while typed.
    secret_ = field(QStringLiteral("connectionSecret"), l10n.text(db ? kPassword : kKeyPath),
                    vps ? l10n.text(pathExample(PathExample::sshKey)) : QString(), db || vps);
    if (db) secret_->setEchoMode(QLineEdit::Password);
    fields_->addStretch(1);
    scroll->setWidget(inner);
    // The fields scroll once the window is too short for them.
    scroll->setMinimumHeight(qMin(inner->sizeHint().height(), 220));
    // Spare height goes to the fields, while the minimum above is capped: a form 180 high asks for
    // 180, one 400 high asks for 220 and scrolls the rest.
    scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    content()->addWidget(scroll, 1);
    // The text is fixed here and stays hidden until the store refuses a save.
    error_ = styledLabel(l10n.text(kNotStored), 12, theme::kError);
    error_->setObjectName(QStringLiteral("connectionError"));
    error_->setWordWrap(true);
    error_->hide();
    content()->addWidget(error_);
    connect(addButton(l10n.text(kConnectionEditorClose), "text", QStringLiteral("connectionClose")),
            &QPushButton::clicked, this, &QDialog::reject);
    save_ = addButton(l10n.text(kConnectionEditorSave), "filled", QStringLiteral("connectionSave"));
    connect(save_, &QPushButton::clicked, this, &ConnectionEditorDialog::_guardar);
    name_->setFocus();
}

// Creates one input and returns it in both cases. A shown one goes into the column under its
// caption, and the layout gives it a parent; a hidden one joins no layout, so it is parented to
// the dialog to be destroyed with it.
QLineEdit* ConnectionEditorDialog::field(const QString& objectName, const QString& label, const QString& hint,
                                         bool shown) {
    auto* edit = new QLineEdit;
    edit->setObjectName(objectName);
    edit->setPlaceholderText(hint);
    edit->setFont(uiFont(14));
    if (!shown) {
        // Kept for its starting value; not part of this kind's form.
        edit->setParent(this);
        // An explicit hide keeps the box out of sight when the dialog itself is shown, which would
        // otherwise show its children too.
        edit->hide();
        return edit;
    }
    QLabel* caption = styledLabel(label, 12, theme::kSecondaryText, QFont::Medium);
    caption->setObjectName(objectName + QStringLiteral("Label"));
    fields_->addWidget(caption);
    fields_->addWidget(edit);
    fields_->addSpacing(4);
    return edit;
}

void ConnectionEditorDialog::_guardar() {
    const QString name = name_->text().trimmed();
    // A name made only of spaces counts as empty after trimming. Then, or without a store, nothing
    // is sent and the dialog stays open.
    if (name.isEmpty() || !store_) return;
    EnvironmentConnection connection;
    connection.id = newConnectionId();
    connection.tipo = kind_;
    connection.nombre = name;
    // Hidden boxes are read as well, so an exe connection carries the default host, while a db one
    // has an empty exe path.
    connection.exe = exe_->text().trimmed();
    connection.host = host_->text().trimmed();
    connection.puerto = portFromText(port_->text());
    connection.usuario = user_->text().trimmed();
    connection.basedatos = database_->text().trimmed();
    // A db password never sits in the connection: it goes to the credential
    // store, and the connection keeps a reference to it.
    const bool db = kind_ == QStringLiteral("db");
    const QString password = db ? secret_->text().trimmed() : QString();
    // For vps the key path is kept in the connection itself and the password stays empty. For exe
    // the box is hidden and blank, so both are empty.
    connection.secreto = db ? QString() : secret_->text().trimmed();
    // Stops a second click from adding the connection twice while the answer is pending, as each
    // call makes a new id.
    save_->setEnabled(false);
    error_->hide();
    // The dialog may be destroyed before the store answers, so the callback holds a guarded
    // pointer and does nothing once it is null.
    QPointer<ConnectionEditorDialog> self(this);
    store_->add(connection, password, this, [self](bool saved) {
        if (!self) return;
        if (saved) {
            self->accept();
            return;
        }
        self->error_->show();
        // Allows another try with the typed values still in place. The retry builds a fresh
        // connection with a new id.
        self->save_->setEnabled(true);
        self->placeCard();
    });
}

}  // namespace vx::app
