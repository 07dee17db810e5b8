/*
 * Offers the visual choices of a project as chip rows, with a field for a typed colour and a panel
 * of recommendations at the side. A click does not mark a chip here: it calls the state, and
 * refresh then reads the state to decide which chips are on. Palette, style and pattern hold one
 * value each, with an empty string for no choice, while several assets can be chosen together. The
 * recommendation board feeds both the chip rows and the side panel, so the two show the same
 * advice.
 */
#include "ui/wizard/wizard_look_step.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "state/new_project_wizard_state.h"
#include "ui/common/widgets.h"
#include "ui/wizard/wizard_widgets.h"

namespace vx::app {

namespace {

constexpr Text kWizardLookStepTitle{"The face of the project", "La cara del proyecto"};
constexpr Text kWizardLookStepSubtitle{
    "Palette, visual style and where assets come from. In a game this is scope, not decoration.",
    "Paleta, estilo visual y de dónde salen los assets. En un juego esto es alcance, no "
    "decoración."};
constexpr Text kPalette{"Palette", "Paleta"};
constexpr Text kCustom{"Other: type a hex", "Otra: escriba un hex"};
constexpr Text kStyle{"Visual style", "Estilo visual"};
constexpr Text kPattern{"Reference mockup", "Mockup de referencia"};
constexpr Text kAssets{"Asset sources", "Fuentes de assets"};

}  // namespace

// Each string is at once the chip's key, its caption and the value looked up in the state's
// _assets. Rewording one means that a selection stored under the old wording no longer matches its
// chip. The list is built on the first call and lives until the program ends, so the returned
// reference stays valid.
const QStringList& wizAssetSources() {
    static const QStringList list{QStringLiteral("kenney (CC0)"),
                                  QStringLiteral("itch.io (licencia libre)"),
                                  QStringLiteral("freesound (CC)"),
                                  QStringLiteral("unsplash/pexels"),
                                  QStringLiteral("google fonts (OFL)"),
                                  QStringLiteral("material icons (Apache)"),
                                  QStringLiteral("propios"),
                                  QString::fromUtf8("generados con IA")};
    return list;
}

WizardLookStep::WizardLookStep(NewProjectWizardState* state, QWidget* parent) : WizardStep(state, parent) {
    // Created without a parent, like panel_ below; both are handed to WizTwoColumn once the column
    // is filled.
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(4, 4, 8, 12);
    column->setSpacing(4);
    title_ = wizTitle(list);
    subtitle_ = wizSubtitle(list);
    column->addWidget(title_);
    column->addWidget(subtitle_);

    paletteLabel_ = wizSectionLabel(list);
    column->addWidget(paletteLabel_);
    palettes_ = new WizChipRow(list);
    palettes_->setObjectName(QStringLiteral("wizard-palettes"));
    for (const WizPalette& palette : wizPalettes()) {
        // A click on the chosen chip clears the choice. With "A" chosen, clicking "A" passes an
        // empty string and clicking "B" passes "B". The comparison reads the state at the time of
        // the click, so the callback cannot act on an old choice.
        WizChip* chip = palettes_->add(palette.name, palette.name, [this](const QString& value) {
            state_->choosePalette(state_->_palette == value ? QString() : value);
        });
        chip->setSwatch(palette.background);
    }
    column->addWidget(palettes_);
    customLabel_ = new QLabel(list);
    customLabel_->setTextFormat(Qt::PlainText);
    customLabel_->setFont(uiFont(11.5));
    column->addWidget(customLabel_);
    customHex_ = new QLineEdit(list);
    customHex_->setObjectName(QStringLiteral("wizard-custom-hex"));
    customHex_->setPlaceholderText(QStringLiteral("#2DD4BF o 2DD4BF"));
    customHex_->setMaximumWidth(260);
    customHex_->setStyleSheet(wizLineEditStyle());
    column->addWidget(customHex_);
    strip_ = new WizPaletteStrip(list);
    column->addSpacing(4);
    column->addWidget(strip_);

    styleLabel_ = wizSectionLabel(list);
    column->addWidget(styleLabel_);
    styles_ = new WizChipRow(list);
    styles_->setObjectName(QStringLiteral("wizard-styles"));
    // Same rule as for the palettes: choosing the current style again removes it.
    for (const QString& style : wizStyles())
        styles_->add(style, style, [this](const QString& value) {
            state_->chooseStyle(state_->_style == value ? QString() : value);
        });
    column->addWidget(styles_);

    patternLabel_ = wizSectionLabel(list);
    column->addWidget(patternLabel_);
    patterns_ = new WizChipRow(list);
    patterns_->setObjectName(QStringLiteral("wizard-patterns"));
    // The chips carry only the pattern's id; the caption under the row gives the text for the
    // chosen one, taken from the state in refresh.
    for (const WizPattern& pattern : wizPatterns())
        patterns_->add(pattern.id, pattern.id, [this](const QString& value) {
            state_->choosePattern(state_->_pattern == value ? QString() : value);
        });
    column->addWidget(patterns_);
    patternCaption_ = wizNote(list);
    patternCaption_->setObjectName(QStringLiteral("wizard-pattern-caption"));
    column->addWidget(patternCaption_);

    assetsLabel_ = wizSectionLabel(list);
    column->addWidget(assetsLabel_);
    assets_ = new WizChipRow(list);
    assets_->setObjectName(QStringLiteral("wizard-assets"));
    // The value is passed on unchanged instead of being compared first, because assets are not
    // exclusive and switching one leaves the question of the others to the state.
    for (const QString& asset : wizAssetSources())
        assets_->add(asset, asset, [this](const QString& value) { state_->toggleAsset(value); });
    column->addWidget(assets_);
    column->addStretch(1);

    panel_ = new WizRecommendPanel;
    body_ = new WizTwoColumn(list, panel_, this);
    // No outer margins, as the list column already sets its own.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(body_);

    // The text goes to the state as typed, half-finished values included. textEdited ignores
    // setText, so the sync in refresh does not loop back here.
    connect(customHex_, &QLineEdit::textEdited, this,
            [this](const QString& text) { state_->_customHexCtrl.setText(text); });
}

void WizardLookStep::refresh() {
    title_->setText(wizText(kWizardLookStepTitle));
    subtitle_->setText(wizText(kWizardLookStepSubtitle));
    paletteLabel_->setText(wizText(kPalette));
    customLabel_->setText(wizText(kCustom));
    styleLabel_->setText(wizText(kStyle));
    patternLabel_->setText(wizText(kPattern));
    assetsLabel_->setText(wizText(kAssets));
    const NewProjectWizardState& s = *state_;
    const RecommendBoard& board = s._board;
    // The predicate tells which chips are on, and the second argument hands over the board's
    // recommendations for that row. The board is a reference into the state, so its lists outlive
    // the call.
    palettes_->sync([&](const QString& v) { return s._palette == v; }, &board.palettes);
    styles_->sync([&](const QString& v) { return s._style == v; }, &board.styles);
    patterns_->sync([&](const QString& v) { return s._pattern == v; }, &board.patterns);
    // Uses contains rather than equality, since several sources can be on at once. No
    // recommendations are passed for assets, hence the null pointer.
    assets_->sync([&](const QString& v) { return s._assets.contains(v); }, nullptr);
    wizSyncText(customHex_, s._customHexCtrl.text());
    // The strip shows what the state regards as the current palette, instead of working it out
    // here from the chip and the typed hex.
    strip_->setPalette3(s._currentPalette());
    patternCaption_->setText(s._patternLabel());

    // The panel's callbacks can run after refresh has returned, so they capture this pointer by
    // value and not the local references s and board.
    NewProjectWizardState* st = state_;
    // Unlike the chips, these callbacks pass the value on without comparing it, so picking a
    // recommendation that is already chosen does not clear it.
    panel_->setContent(
        board.notes, {{wizText(kPalette), board.palettes, [st](const QString& v) { st->choosePalette(v); }},
                      {wizText(kStyle), board.styles, [st](const QString& v) { st->chooseStyle(v); }},
                      {wizText(kPattern), board.patterns, [st](const QString& v) { st->choosePattern(v); }}});
}

}  // namespace vx::app
