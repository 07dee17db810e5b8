/*
 * Lays out one graphic resource as a row of icon, texts and two buttons. The constructor does all
 * the work: it picks the glyph through `iconFor`, stacks the labels in a column that takes the
 * spare width, and connects the buttons to the view state. The row keeps its own copy of the
 * resource, and both buttons hand that copy to the state when clicked.
 */
#include "ui/studio/studio_resource_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "l10n/app_localizations.h"
#include "state/studio_view_state.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/skills/skill_widgets.h"

namespace vx::app {

namespace {

constexpr Text kOpenSource{"Open source", "Abrir fuente"};
constexpr Text kUse{"Use in project", "Usar en el proyecto"};

}  // namespace

// The outer loop runs over the resource's categories, so their order decides and not the order of
// the table. For example {"other", "audio", "3d-juegos"} skips the unknown entry and gives
// "audiotrack". An empty list falls through to "image".
QString StudioResourceRow::iconFor(const QStringList& categorias) {
    static const std::pair<const char*, const char*> icons[] = {
        {"3d-juegos", "view_in_ar"},        {"2d-juegos", "grid_view"},    {"iconos-ui", "dashboard"},
        {"ilustracion-ui", "insert_chart"}, {"tipografia", "text_fields"}, {"audio", "audiotrack"},
        {"texturas-hdris", "texture"}};
    for (const QString& category : categorias)
        for (const auto& [id, name] : icons)
            if (category == QLatin1String(id)) return QString::fromLatin1(name);
    return QStringLiteral("image");
}

// The state is kept as a plain pointer in the click handlers, so it has to outlive the row.
StudioResourceRow::StudioResourceRow(const GraphicResource& resource, StudioViewState* state, QWidget* parent)
    : StudioCard(QStringLiteral("studioResourceRow"), parent), resource_(resource) {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(12);
    auto* glyph = new QLabel;
    glyph->setObjectName(QStringLiteral("studioResourceIcon"));
    // A pixmap doesn't carry the name it was made from, so the property keeps the chosen icon
    // readable on the widget.
    glyph->setProperty("iconName", iconFor(resource.categorias));
    glyph->setPixmap(iconPixmap(iconFor(resource.categorias), theme::kAccent, 28));
    glyph->setFixedSize(40, 40);
    glyph->setAlignment(Qt::AlignCenter);
    layout->addWidget(glyph, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(styledLabel(resource.nombre, 14, theme::kText, QFont::DemiBold));
    // Teal marks a licence for which `libreSinAtribucion` holds, amber all the others.
    QLabel* licence = studioChip(
        resource.licencia, resource.libreSinAtribucion() ? studio_colors::kTeal : studio_colors::kAmber);
    licence->setObjectName(QStringLiteral("studioResourceLicence"));
    top->addWidget(licence);
    top->addStretch(1);
    texts->addLayout(top);
    QLabel* summary = styledLabel(resource.resumen, 12, theme::kSecondaryText);
    summary->setWordWrap(true);
    texts->addWidget(summary);
    QLabel* ideal = styledLabel(resource.idealPara, 12, theme::kFaintText);
    ideal->setWordWrap(true);
    texts->addWidget(ideal);
    // An empty notice adds no label, which also avoids a lone scale sign.
    if (!resource.aviso.isEmpty()) {
        QLabel* warning = styledLabel(QStringLiteral("⚖ ") + resource.aviso, 12, studio_colors::kAmber);
        warning->setObjectName(QStringLiteral("studioResourceWarning"));
        warning->setWordWrap(true);
        texts->addWidget(warning);
    }
    layout->addLayout(texts, 1);

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(6);
    QPushButton* open = studioButton(l10n.text(kOpenSource), false, QStringLiteral("studioResourceOpen"));
    QPushButton* use = studioButton(l10n.text(kUse), true, QStringLiteral("studioResourceUse"));
    buttons->addWidget(open);
    buttons->addWidget(use);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    // The handlers read the member `resource_`, not the constructor's parameter: that reference
    // may be gone by the time of a click.
    connect(open, &QPushButton::clicked, this, [this, state] { state->openSource(resource_); });
    connect(use, &QPushButton::clicked, this, [this, state] { state->_usarRecurso(resource_); });
}

}  // namespace vx::app
