/*
 * Builds a fixed panel of a shield header, a paragraph and a list of providers. Only the provider
 * heading depends on the interface language; refresh() sets it, once from the constructor and
 * again whenever the owner calls it.
 */
#include "ui/ai/ai_privacy_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/ai/ai_style.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"

namespace vx::app {
namespace {

constexpr Text kAiPrivacyPanelProvider{"Provider", "Proveedor"};
// Shown in Spanish whatever the language.
constexpr const char* kParagraph =
    "Tu clave vive en el almacén de credenciales de tu propia cuenta y solo se envía al proveedor que "
    "elijas. "
    "Las solicitudes salen directamente de tu equipo, sin intermediarios.";
// A literal of its own, not built from the provider data, so a change there has to be repeated
// here. The line break splits the names over two lines, as their label does not wrap.
constexpr const char* kProviders =
    "OpenAI · Anthropic · DeepSeek\nAlibaba Token Plan · OpenRouter · compatible";

}  // namespace

AiPrivacyPanel::AiPrivacyPanel(QWidget* parent) : QFrame(parent) {
    // The name must be set before styleAiPanel(), which builds its style selector from it.
    setObjectName(QStringLiteral("aiPrivacyPanel"));
    styleAiPanel(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 18);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* shield = new QLabel(this);
    // Rendered for the screen's pixel ratio at construction, then held to 20 logical pixels by the
    // fixed size.
    shield->setPixmap(iconPixmap(QStringLiteral("shield"), theme::kAccent, 20, devicePixelRatioF()));
    shield->setFixedSize(20, 20);
    QLabel* title = aiLabel("aiPrivacyTitle", 15, QFont::DemiBold, theme::kText, this);
    title->setText(QStringLiteral("Local-first"));
    header->addWidget(shield);
    header->addWidget(title, 1);
    column->addLayout(header);

    QLabel* paragraph = aiLabel("aiPrivacyText", 13, QFont::Normal, theme::kSecondaryText, this);
    paragraph->setWordWrap(true);
    // The text holds accented letters, so it is decoded as UTF-8.
    paragraph->setText(QString::fromUtf8(kParagraph));
    column->addWidget(paragraph);

    providerLabel_ = aiSectionLabel("aiPrivacyProviderLabel", this);
    column->addSpacing(2);
    column->addWidget(providerLabel_);
    QLabel* providers = aiLabel("aiPrivacyProviders", 13, QFont::Normal, theme::kText, this);
    providers->setText(QString::fromUtf8(kProviders));
    column->addWidget(providers);
    // The heading has no text until this call, which needs providerLabel_ to exist.
    refresh();
}

void AiPrivacyPanel::refresh() {
    setAiSectionText(providerLabel_, AppLocalizations::of(this).text(kAiPrivacyPanelProvider));
}

}  // namespace vx::app
