/*
 * Turns toolchains, MCP servers and saved connections into card widgets, each a row with an icon,
 * a stretching text column and its buttons. The cards hold no live link to their data: texts are
 * set once, and a change shows only when the caller builds a new card. Clicks go out through the
 * callbacks passed in, which the handlers copy, so the cards themselves neither install, open nor
 * remove anything. The returned cards have no parent until the caller adds them to a layout.
 */
#include "ui/settings/toolchain_cards.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/common/theme.h"
#include "ui/settings/settings_widgets.h"

namespace vx::app {
namespace {

constexpr Text kDetected{"Detected", "Detectado"};
constexpr Text kNotDetected{"Not detected", "No detectado"};
constexpr Text kAutoPrepare{"Auto-prepare", "Auto-preparar"};
constexpr Text kOfficial{"Official", "Oficial"};
constexpr Text kCommunity{"Community", "Comunidad"};
constexpr Text kOpen{"Open", "Abrir"};
constexpr Text kVerified{"Verified", "Verificada"};
constexpr Text kUnverified{"Unverified", "Sin verificar"};
constexpr Text kTest{"Test connection", "Probar conexión"};
constexpr Text kRemove{"Remove", "Quitar"};

// Makes a pill whose background is the text colour at 14% opacity, so one colour argument settles
// both.
QLabel* badge(const QString& text, const QColor& colour) {
    QLabel* label = settingsLabel(text, 11, colour, QFont::Medium);
    label->setObjectName(QStringLiteral("mcpBadge"));
    QColor tint = colour;
    tint.setAlphaF(0.14);
    // The chained arg calls fill the lowest remaining placeholder each time, so their order must
    // stay colour, red, green, blue, alpha. The alpha is written with two decimals, as "0.14".
    label->setStyleSheet(QStringLiteral("QLabel#mcpBadge { color: %1; background: rgba(%2, %3, %4, %5);"
                                        " border-radius: 9px; padding: 2px 8px; }")
                             .arg(theme::css(colour))
                             .arg(tint.red())
                             .arg(tint.green())
                             .arg(tint.blue())
                             .arg(tint.alphaF(), 0, 'f', 2));
    // A fixed policy keeps the pill tight around its text when the title row has room to spare.
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return label;
}

QHBoxLayout* cardRow(QWidget* card) {
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 14, 14);
    row->setSpacing(14);
    return row;
}

// An unknown kind is not an error; it falls back to the link icon.
QString kindIcon(const QString& kind) {
    if (kind == QStringLiteral("exe")) return QStringLiteral("terminal");
    if (kind == QStringLiteral("db")) return QStringLiteral("storage");
    if (kind == QStringLiteral("vps")) return QStringLiteral("dns");
    return QStringLiteral("link");
}

}  // namespace

// A detected toolchain with version "3.12" reads "Detected · 3.12", and without a version just
// "Detected". When it is not detected, a version is ignored even if one is set.
QString toolchainStatus(const AppLocalizations& l10n, const Toolchain& toolchain) {
    if (!toolchain.detectado) return l10n.text(kNotDetected);
    QString status = l10n.text(kDetected);
    if (toolchain.versionDetectada) status += QStringLiteral(" · ") + *toolchain.versionDetectada;
    return status;
}

// The result is empty when both fields are, and connectionCard then leaves the line out.
QString connectionDetail(const EnvironmentConnection& connection) {
    return connection.version.isEmpty() ? connection.nota : connection.version;
}

// The catalogue serves only to decide whether the install button may appear. Both callbacks must
// hold a function, since calling an empty std::function throws.
QWidget* toolchainCard(const AppLocalizations& l10n, const ToolchainCatalog& catalog,
                       const Toolchain& toolchain, const std::function<void()>& autoPrepare,
                       const OpenLink& open) {
    auto* card = new SettingsCard(QStringLiteral("toolchainCard"), toolchain.detectado);
    // The object name is the same on every toolchain card, so this property is what tells one from
    // another.
    card->setProperty("toolchainId", toolchain.id);
    QHBoxLayout* row = cardRow(card);
    row->addWidget(toolchain.detectado
                       ? cardIcon(QStringLiteral("check_circle"), theme::kAccent)
                       : cardIcon(QStringLiteral("radio_button_unchecked"), theme::kFaintText),
                   0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    auto* title = new QHBoxLayout;
    title->setSpacing(10);
    QLabel* name = settingsLabel(toolchain.nombre, 15, theme::kText, QFont::Bold);
    name->setObjectName(QStringLiteral("toolchainName"));
    title->addWidget(name);
    QLabel* status = settingsLabel(toolchainStatus(l10n, toolchain), 12,
                                   toolchain.detectado ? theme::kAccent : theme::kFaintText, QFont::Medium);
    status->setObjectName(QStringLiteral("toolchainStatus"));
    title->addWidget(status);
    title->addStretch(1);
    text->addLayout(title);
    QLabel* para = settingsLabel(toolchain.para, 13, theme::kSecondaryText);
    para->setWordWrap(true);
    text->addWidget(para);
    if (!toolchain.nota.isEmpty()) {
        QLabel* note = settingsLabel(toolchain.nota, 12, theme::kFaintText);
        note->setObjectName(QStringLiteral("toolchainNote"));
        // The label hands out its font read-only, so a copy is changed and set back; this keeps
        // the size chosen above.
        QFont italic = note->font();
        italic.setItalic(true);
        note->setFont(italic);
        note->setWordWrap(true);
        text->addWidget(note);
    }
    // Takes up spare height when the button column is the taller one, so the text stays at the
    // top.
    text->addStretch(1);
    row->addLayout(text, 1);

    auto* actions = new QVBoxLayout;
    actions->setSpacing(6);
    // A detected toolchain gets no install button, whatever the catalogue allows. The download
    // links below do not depend on this and appear in both states.
    if (!toolchain.detectado && mayAutoPrepare(catalog, toolchain)) {
        QPushButton* prepare = filledButton(l10n.text(kAutoPrepare), QStringLiteral("download"),
                                            QStringLiteral("toolchainAutoPrepare"));
        // The callback is captured by value because the reference parameter may be gone by the
        // time of the click. Passing the card as context ends the connection when the card is
        // destroyed.
        QObject::connect(prepare, &QPushButton::clicked, card, [autoPrepare] { autoPrepare(); });
        actions->addWidget(prepare);
    }
    for (const ToolchainDownload& download : toolchain.descargas) {
        QPushButton* link = outlinedButton(download.etiqueta, QStringLiteral("open_in_new"),
                                           QStringLiteral("toolchainDownload"));
        // Shows where the link leads before it is clicked, as the label is only the download's own
        // caption.
        link->setToolTip(download.url);
        // The address is copied into the handler; capturing the loop variable by reference would
        // leave it dangling after this function returns.
        QObject::connect(link, &QPushButton::clicked, card, [open, url = download.url] { open(url); });
        actions->addWidget(link);
    }
    actions->addStretch(1);
    row->addLayout(actions);
    return card;
}

QWidget* mcpCard(const AppLocalizations& l10n, const McpEntry& entry, const OpenLink& open) {
    auto* card = new SettingsCard(QStringLiteral("mcpCard"), false);
    card->setProperty("mcpId", entry.id);
    QHBoxLayout* row = cardRow(card);
    // One colour for the icon and the badge, so official and community entries differ the same way
    // in both places.
    const QColor colour = entry.oficial() ? theme::kAccent : theme::kSecondary;
    row->addWidget(cardIcon(QStringLiteral("hub"), colour), 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    auto* title = new QHBoxLayout;
    title->setSpacing(10);
    title->addWidget(settingsLabel(entry.nombre, 15, theme::kText, QFont::Bold));
    title->addWidget(badge(l10n.text(entry.oficial() ? kOfficial : kCommunity), colour));
    title->addStretch(1);
    text->addLayout(title);
    QLabel* para = settingsLabel(entry.para, 13, theme::kSecondaryText);
    para->setWordWrap(true);
    text->addWidget(para);
    QLabel* url = settingsLabel(entry.url, 12, theme::kFaintText);
    url->setObjectName(QStringLiteral("mcpUrl"));
    url->setFont(monospaceFont(12));
    // Lets the address be selected and copied without opening it.
    url->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->addWidget(url);
    text->addStretch(1);
    row->addLayout(text, 1);
    QPushButton* openButton =
        outlinedButton(l10n.text(kOpen), QStringLiteral("open_in_new"), QStringLiteral("mcpOpen"));
    QObject::connect(openButton, &QPushButton::clicked, card, [open, url = entry.url] { open(url); });
    row->addWidget(openButton, 0, Qt::AlignTop);
    return card;
}

QWidget* connectionCard(const AppLocalizations& l10n, const EnvironmentConnection& connection,
                        const std::function<void()>& test, const std::function<void()>& remove) {
    // The verified flag sets the border, the icon colour and the status text together, so the
    // three cannot disagree on one card.
    auto* card = new SettingsCard(QStringLiteral("connectionCard"), connection.verificado);
    card->setProperty("connectionId", connection.id);
    QHBoxLayout* row = cardRow(card);
    row->addWidget(
        cardIcon(kindIcon(connection.tipo), connection.verificado ? theme::kAccent : theme::kFaintText), 0,
        Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    auto* title = new QHBoxLayout;
    title->setSpacing(10);
    title->addWidget(settingsLabel(connection.nombre, 15, theme::kText, QFont::Bold));
    QLabel* status = settingsLabel(l10n.text(connection.verificado ? kVerified : kUnverified), 12,
                                   connection.verificado ? theme::kAccent : theme::kFaintText, QFont::Medium);
    status->setObjectName(QStringLiteral("connectionStatus"));
    title->addWidget(status);
    title->addStretch(1);
    text->addLayout(title);
    // The target keeps to one line, while the note below may wrap; the monospace font set next
    // replaces the label's own.
    QLabel* target = settingsLabel(connection.destino(), 12, theme::kSecondaryText);
    target->setObjectName(QStringLiteral("connectionTarget"));
    target->setFont(monospaceFont(12));
    text->addWidget(target);
    const QString detail = connectionDetail(connection);
    // Without this check an empty detail would still take up the height of one line, as
    // ClampedText never reports less.
    if (!detail.isEmpty()) {
        // Cuts a long note after two lines so that it cannot stretch the card; the tooltip carries
        // the full text.
        auto* note = new ClampedText(detail, 12, theme::kFaintText, 2);
        note->setObjectName(QStringLiteral("connectionNote"));
        text->addWidget(note);
    }
    text->addStretch(1);
    row->addLayout(text, 1);
    QToolButton* testButton =
        iconOnlyButton(QStringLiteral("network_check"), l10n.text(kTest), QStringLiteral("connectionTest"));
    // The lambda drops the checked flag that clicked carries, and holds its own copy of the
    // callback. Nothing here disables the button while a test runs, so the callback must cope with
    // repeated clicks.
    QObject::connect(testButton, &QToolButton::clicked, card, [test] { test(); });
    row->addWidget(testButton, 0, Qt::AlignTop);
    QToolButton* removeButton = iconOnlyButton(QStringLiteral("delete_outline"), l10n.text(kRemove),
                                               QStringLiteral("connectionRemove"));
    QObject::connect(removeButton, &QToolButton::clicked, card, [remove] { remove(); });
    row->addWidget(removeButton, 0, Qt::AlignTop);
    return card;
}

}  // namespace vx::app
