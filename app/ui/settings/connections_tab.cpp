/*
 * Shows the saved connections as cards under an intro and an add button, and passes tests,
 * removals and additions on to the store. No copy of the list is kept as a member: refresh()
 * empties the column and rebuilds it from the store at construction, on the store's changed signal
 * and on a language change. The handlers therefore never edit rows themselves. A null store is
 * accepted and shows the same view as an empty list.
 */
#include "ui/settings/connections_tab.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "services/environment_store.h"
#include "ui/common/theme.h"
#include "ui/settings/connection_editor.h"
#include "ui/settings/settings_widgets.h"
#include "ui/settings/toolchain_cards.h"

namespace vx::app {
namespace {

constexpr Text kIntro{
    "Where your tools live: executable paths (Godot, Cocos…), local databases (MariaDB, PostgreSQL) and the "
    "VPS you publish to. Every test button performs a real check; Vermilux never shows green without a "
    "handshake.",
    "Dónde están sus herramientas: rutas de ejecutables (Godot, Cocos…), bases de datos locales (MariaDB, "
    "PostgreSQL) y el VPS donde se publica. Cada botón de prueba hace una comprobación real; Vermilux no "
    "marca "
    "verde sin handshake."};
constexpr Text kConnectionsTabAddConnection{"Add connection", "Añadir conexión"};
constexpr Text kConnectionsTabEmpty{
    "No connections yet. Add Godot/Cocos, your local MariaDB or your VPS: generators and deployment will use "
    "them.",
    "Sin conexiones todavía. Añada Godot/Cocos, su MariaDB local o su VPS: los generadores y el despliegue "
    "las "
    "usarán."};

}  // namespace

ConnectionsTab::ConnectionsTab(EnvironmentStore* store, QWidget* parent)
    : QWidget(parent), store_(store), rows_(scrollingColumn(this, QStringLiteral("connectionsList"))) {
    setObjectName(QStringLiteral("connectionsTab"));
    if (store_) connect(store_, &EnvironmentStore::changed, this, &ConnectionsTab::refresh);
    // The signal only reports later changes, so the first list is drawn here.
    refresh();
}

void ConnectionsTab::changeEvent(QEvent* event) {
    // The texts are fixed when the labels are created, so a new language needs a full rebuild.
    if (event->type() == QEvent::LanguageChange) refresh();
    QWidget::changeEvent(event);
}

void ConnectionsTab::refresh() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    // Comes first, since everything below appends and the old rows would otherwise remain above
    // the new ones.
    clearLayout(rows_);
    auto* head = new QWidget;
    auto* line = new QHBoxLayout(head);
    line->setContentsMargins(0, 0, 0, 4);
    line->setSpacing(16);
    QLabel* intro = styledLabel(l10n.text(kIntro), 13, theme::kSecondaryText);
    intro->setObjectName(QStringLiteral("connectionsIntro"));
    intro->setWordWrap(true);
    // The stretch of 1 gives the intro all spare width to wrap in, while the button keeps its own
    // width at the top.
    line->addWidget(intro, 1);
    QPushButton* add = filledButton(l10n.text(kConnectionsTabAddConnection), QStringLiteral("add"),
                                    QStringLiteral("connectionsAdd"));
    connect(add, &QPushButton::clicked, this, &ConnectionsTab::_addConnection);
    line->addWidget(add, 0, Qt::AlignTop);
    rows_->addWidget(head);

    const QList<EnvironmentConnection> connections =
        store_ ? store_->connections() : QList<EnvironmentConnection>();
    if (connections.isEmpty()) {
        QLabel* empty = styledLabel(l10n.text(kConnectionsTabEmpty), 14, theme::kFaintText);
        empty->setObjectName(QStringLiteral("connectionsEmpty"));
        empty->setWordWrap(true);
        empty->setAlignment(Qt::AlignCenter);
        empty->setContentsMargins(24, 48, 24, 48);
        rows_->addWidget(empty);
        // The intro and add button are already in place, so an empty list still lets the user add
        // a connection.
        return;
    }
    for (const EnvironmentConnection& connection : connections) {
        QPointer<EnvironmentStore> store(store_);
        // Both callbacks outlive this loop, so they hold copies: the whole connection for a test,
        // just the id for a removal. The removal also goes through a guarded store pointer and
        // does not need the tab.
        rows_->addWidget(connectionCard(
            l10n, connection, [this, connection] { test(connection); },
            [store, id = connection.id] {
                if (store) store->remove(id);
            }));
    }
}

// Starts a check and has its result recorded in the store. The callback captures the guarded store
// pointer and not the tab, so it stays valid after the tab is destroyed.
void ConnectionsTab::test(const EnvironmentConnection& connection) {
    if (!store_) return;
    // The store records the outcome even when the screen closed meanwhile.
    QPointer<EnvironmentStore> store(store_);
    store_->test(connection, store_,
                 [store](const EnvironmentConnection& tested, bool passed, const QString& message) {
                     if (store) store->registrarPrueba(tested, passed, message);
                 });
}

// Chains the two dialogs through signals: the chooser is presented, and only its acceptance opens
// the editor with the chosen kind. Cancelling the chooser opens nothing.
void ConnectionsTab::_addConnection() {
    if (!store_) return;
    auto* chooser = new ConnectionKindDialog(this);
    QPointer<ConnectionsTab> self(this);
    connect(chooser, &QDialog::accepted, this, [self, chooser] {
        // The optional is checked before it is dereferenced below, so an acceptance without a kind
        // opens no editor.
        if (!self || !chooser->chosen()) return;
        auto* editor = new ConnectionEditorDialog(self, *chooser->chosen(), self->store_);
        editor->present();
    });
    chooser->present();
}

}  // namespace vx::app
