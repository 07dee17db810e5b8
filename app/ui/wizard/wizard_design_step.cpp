/*
 * Lays out the design phase of the wizard once, in constructors, and repaints it from
 * NewProjectWizardState whenever refresh() runs. User actions travel the other way: edits, chip
 * clicks and the generate buttons call into that shared state and touch no widget here, so their
 * outcome shows up at the next refresh(). Whether the state holds a blueprint decides between the
 * chooser page and the results page. Entity chips and node rows are rebuilt when a signature
 * string of their content changes, while plain labels are simply rewritten. The two result cards
 * are placed by hand on resize instead of by a layout.
 */
#include "ui/wizard/wizard_design_step.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>

#include "common/json_reader.h"
#include "l10n/common_texts.h"
#include "state/new_project_wizard_state.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"
#include "ui/explorer/flow_layout.h"
#include "ui/mockups/mockup_preview.h"
#include "ui/wizard/mini_blueprint.h"
#include "ui/wizard/wizard_widgets.h"

namespace vx::app {

namespace {

// Each Text pairs the English wording with the Spanish one, in that order. The constructors leave
// the labels empty and refresh() fills them through wizText(), so a new text needs a line there as
// well.
constexpr Text kEntities{"Core entities", "Entidades centrales"};
constexpr Text kEntitiesHint{
    "What data the system works with (customers, appointments, orders…). Used to compose.",
    "Con qué datos trabaja el sistema (clientes, citas, pedidos…). Se usan para componer."};
constexpr Text kAddEntity{"add entity…", "añadir entidad…"};
constexpr Text kWizardDesignStepTitle{"Initial project design", "Diseño inicial del proyecto"};
constexpr Text kWizardDesignStepSubtitle{
    "The app proposes the system structure and a reference screen. The core validates both: if "
    "something fails you will see it here and will not be able to continue.",
    "La app propone la estructura del sistema y la pantalla de referencia. El núcleo valida "
    "ambas: si algo falla lo verás aquí y no podrás avanzar."};
constexpr Text kChooserIntro{
    "How do we generate the first design? Pick one; you can regenerate it whenever you want.",
    "¿Cómo generamos el primer diseño? Elige una forma; puedes volver a generarlo cuando "
    "quieras."};
constexpr Text kRulesTitle{"Generate with rules (no AI)", "Generar con reglas (sin IA)"};
constexpr Text kRulesText{
    "Built from what you already wrote in the previous steps. Instant and offline.",
    "Se arma con lo que ya escribiste en los pasos anteriores. Instantáneo y sin conexión."};
constexpr Text kRulesBullet1{"Structure and screen consistent with your platform, languages and entities.",
                             "Estructura y pantalla coherentes con tu plataforma, lenguajes y entidades."};
constexpr Text kRulesBullet2{"It invents nothing: only uses what you captured.",
                             "No inventa nada: usa solo lo que capturaste."};
constexpr Text kRulesButton{"Generate without AI", "Generar sin IA"};
constexpr Text kAiTitle{"Generate with AI", "Generar con IA"};
constexpr Text kAiText{"The model proposes the architecture and the full blueprint from your intent.",
                       "El modelo propone la arquitectura y el blueprint completo a partir de tu intención."};
constexpr Text kAiBullet1{"Richer, but requires a connected AI provider.",
                          "Más rico, pero necesita un proveedor de IA conectado."};
constexpr Text kAiBullet2{"The core validates the answer: invalid output is rejected.",
                          "El núcleo valida la respuesta: si es inválida, se rechaza."};
constexpr Text kChooserNote{
    "Both results are validated by the core: structure and screen must be valid to continue.",
    "Ambos resultados los valida el núcleo: la estructura y la pantalla deben ser válidas "
    "para continuar."};
constexpr Text kStructure{"System structure", "Estructura del sistema"};
constexpr Text kStructureText{"The parts of the system and how they connect (nodes and arrows).",
                              "Las partes del sistema y cómo se conectan (nodos y flechas)."};
// The spaces and the dot belong to the text, because refresh() joins the pieces with no separator
// of its own: counts of 5 and 4 read "5 nodes · 4 connections".
constexpr Text kNodes{" nodes · ", " nodos · "};
constexpr Text kConnections{" connections", " conexiones"};
constexpr Text kByAi{"proposed by AI", "propuesta por IA"};
constexpr Text kByRules{"composed with rules", "compuesta con reglas"};
constexpr Text kWizardDesignStepScreen{"Reference screen", "Pantalla de referencia"};
constexpr Text kScreenText{"This is how the main screen will look. It is a reference; you can edit it later.",
                           "Así se verá la pantalla principal. Es una referencia; podrás editarla después."};
constexpr Text kValid{"valid", "válido"};
constexpr Text kHasErrors{"has errors", "con errores"};
constexpr Text kBlocking{"Errors prevent continuing", "Errores que impiden continuar"};
constexpr Text kAllValid{"The core validated the structure and the screen.",
                         "El núcleo validó la estructura y la pantalla."};
constexpr Text kRegenerate{"Regenerate", "Volver a generar"};

// Marks a passed check on the chips and the status bar; the failing counterpart is theme::kError.
const QColor kGreen{0x4A, 0xDE, 0x80};

// The parent may be null, as it is for the two result cards; whoever receives such a frame must
// then adopt it. The object name doubles as the style selector, so it has to be a valid id.
QFrame* card(QWidget* parent, const QString& objectName, const QColor& border) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(objectName);
    // The id selector keeps the border and background on this frame alone. A bare rule or a QFrame
    // selector would also draw them around the labels inside, since QLabel derives from QFrame.
    frame->setStyleSheet(QStringLiteral("#%1 { border: 1px solid %2; border-radius: 12px; background: %3; }")
                             .arg(objectName, theme::css(border), theme::css(theme::kPanel)));
    return frame;
}

// Matches the kind exactly, case included. An unknown or empty kind falls through to the
// "category" icon, so a node row has an icon whatever the blueprint says.
QString kindIcon(const QString& kind) {
    if (kind == QLatin1String("application")) return QStringLiteral("hub");
    if (kind == QLatin1String("screen")) return QStringLiteral("smartphone");
    if (kind == QLatin1String("process")) return QStringLiteral("settings");
    if (kind == QLatin1String("data")) return QStringLiteral("storage");
    if (kind == QLatin1String("decision")) return QStringLiteral("call_split");
    return QStringLiteral("category");
}

// Sets wording and colour together so that they cannot disagree. The one colour argument fills
// both %1 places, text and border.
void setValidChip(QLabel* chip, bool valid) {
    chip->setText(wizText(valid ? kValid : kHasErrors));
    const QColor colour = valid ? kGreen : theme::kError;
    chip->setStyleSheet(
        QStringLiteral("color: %1; border: 1px solid %1; border-radius: 8px; padding: 1px 8px;")
            .arg(theme::css(colour)));
}

}  // namespace

// ---- WizardEntitiesRow ----

WizardEntitiesRow::WizardEntitiesRow(NewProjectWizardState* state, QWidget* parent)
    : QFrame(parent), state_(state) {
    setObjectName(QStringLiteral("wizard-entities-row"));
    setStyleSheet(QStringLiteral("#wizard-entities-row { border: 1px solid %1; border-radius: 10px; }")
                      .arg(theme::css(theme::kDivider)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    auto* texts = new QVBoxLayout;
    caption_ = wizSectionLabel(this);
    caption_->setContentsMargins(0, 0, 0, 0);
    hint_ = wizNote(this);
    texts->addWidget(caption_);
    texts->addWidget(hint_);
    // A layout cannot be given a fixed width, so the two labels sit in a widget of their own; at
    // 220 pixels they leave the remaining width to the chips.
    auto* textBox = new QWidget(this);
    textBox->setLayout(texts);
    textBox->setFixedWidth(220);
    chips_ = new QWidget(this);
    flow_ = new FlowLayout(chips_, 6);
    input_ = new QLineEdit(this);
    input_->setObjectName(QStringLiteral("wizard-entity-input"));
    input_->setFixedWidth(150);
    input_->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3;"
                       " border-radius: 8px; padding: 3px 6px; }")
            .arg(theme::css(theme::kBackground), theme::css(theme::kText), theme::css(theme::kStrongBorder)));
    row->addWidget(textBox, 0, Qt::AlignTop);
    row->addWidget(chips_, 1);
    row->addWidget(input_, 0, Qt::AlignTop);
    // textEdited fires for the user's typing but not for setText(), so the text that refresh()
    // writes into the field is not sent back to the state.
    connect(input_, &QLineEdit::textEdited, this,
            [this](const QString& text) { state_->_entityCtrl.setText(text); });
    // submitEntity() takes no argument: the handler above has already copied what was typed into
    // _entityCtrl by the time Enter arrives.
    connect(input_, &QLineEdit::returnPressed, this, [this] { state_->submitEntity(); });
}

// Texts and the input field are updated on every call, before the early return; the chips below it
// are recreated only when the set of entities or suggestions differs from what is on screen.
void WizardEntitiesRow::refresh() {
    caption_->setText(wizText(kEntities));
    hint_->setText(wizText(kEntitiesHint));
    input_->setPlaceholderText(wizText(kAddEntity));
    wizSyncText(input_, state_->_entityCtrl.text());
    QStringList suggestions;
    // The cut to four comes before the filter, so adding a suggestion shortens the list and does
    // not pull in the next one. With a, b, c, d, e on the board and b already added, the row
    // offers a, c and d, not e.
    for (const WizRec& rec : state_->_board.entities.mid(0, 4))
        if (!state_->_entities.contains(rec.value)) suggestions << rec.value;
    // QChar(1) separates items and QChar(2) separates the two lists, so a value that moves from
    // suggested to added changes the signature even though the names stay the same. The QChar(2)
    // is there even when both lists are empty, so the first call never equals the initial empty
    // signature_ and gets past the check.
    const QString signature = state_->_entities.join(QChar(1)) + QChar(2) + suggestions.join(QChar(1));
    // Leaving the existing buttons alone keeps their focus and pressed state when a refresh() was
    // caused by something else, such as typing in the field.
    if (signature == signature_) return;
    signature_ = signature;
    wizClearLayout(flow_);
    for (const QString& entity : state_->_entities) {
        auto* chip = new QPushButton(entity + QStringLiteral("  ✕"), chips_);
        chip->setObjectName(QStringLiteral("wizard-entity"));
        // Holds the bare name, because the caption of the button has the cross appended and cannot
        // be used to look the entity up.
        chip->setProperty("entity", entity);
        chip->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border-radius: 12px;"
                                           " padding: 3px 10px; border: 1px solid %3; }")
                                .arg(theme::css(theme::kText), wizCss(theme::withAlpha(theme::kAccent, 0.16)),
                                     theme::css(theme::kAccent)));
        // The name is captured by value: the loop variable refers to an element of the state's
        // list, which may have changed long before the click.
        connect(chip, &QPushButton::clicked, this, [this, entity] { state_->removeEntity(entity); });
        flow_->addWidget(chip);
    }
    for (const QString& value : suggestions) {
        // Suggestions come after the added entities in the same flow. The plus icon and the dashed
        // border set them apart, and a click adds the value instead of removing it.
        auto* chip = new QPushButton(icon(QStringLiteral("add"), theme::kAccent, 14), value, chips_);
        chip->setObjectName(QStringLiteral("wizard-entity-suggestion"));
        chip->setProperty("entity", value);
        chip->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; background: transparent; border-radius: 12px;"
                           " padding: 3px 10px; border: 1px dashed %2; }")
                .arg(theme::css(theme::kSecondaryText), theme::css(theme::kStrongBorder)));
        connect(chip, &QPushButton::clicked, this, [this, value] { state_->addEntity(value); });
        flow_->addWidget(chip);
    }
}

// ---- WizardDesignCards ----

WizardDesignCards::WizardDesignCards(QWidget* structure, QWidget* screen, QWidget* parent)
    : QWidget(parent), structure_(structure), screen_(screen) {
    // The cards arrive without a parent, so this call hands over their ownership and makes their
    // coordinates relative to this widget. No layout manages them; arrange() is the one place that
    // gives them a geometry.
    structure_->setParent(this);
    screen_->setParent(this);
    stacked_ = nullptr;
    // Starting value, in force until the first resize event reaches arrange(), which sets the
    // minimum itself.
    setMinimumHeight(300);
}

void WizardDesignCards::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

void WizardDesignCards::arrange() {
    const int w = width();
    const int h = height();
    sideBySide_ = w >= 720 && h >= 360;
    if (sideBySide_) {
        const int gap = 12;
        // Multiplying before dividing keeps the precision, and the screen card takes what is left,
        // so rounding loses no pixel. At a width of 720, 708 * 5 / 9 gives 393 for the structure
        // and 720 - 12 - 393 = 315 for the screen.
        const int structureWidth = (w - gap) * 5 / 9;
        structure_->setGeometry(0, 0, structureWidth, h);
        screen_->setGeometry(structureWidth + gap, 0, w - gap - structureWidth, h);
    } else {
        // Stacked, each 300 high; the phase scrolls when they do not fit.
        structure_->setGeometry(0, 0, w, 300);
        // The offset is the 300 of the first card plus a gap of 12, and 312 + 300 gives the 612
        // used as minimum height below. Change these numbers together.
        screen_->setGeometry(0, 312, w, 300);
    }
    setMinimumHeight(sideBySide_ ? 300 : 612);
}

// ---- WizardDesignStep ----

WizardDesignStep::WizardDesignStep(NewProjectWizardState* state, QWidget* parent)
    : WizardStep(state, parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(8);
    title_ = wizTitle(this);
    subtitle_ = wizSubtitle(this);
    entities_ = new WizardEntitiesRow(state, this);
    column->addWidget(title_);
    column->addWidget(subtitle_);
    column->addWidget(entities_);
    // The host widget lets the stacked pages take all the spare height through its stretch of 1,
    // while the title, subtitle and entities row above keep their natural size.
    auto* pagesHost = new QWidget(this);
    pages_ = new QStackedLayout(pagesHost);
    // The order matters: refresh() selects the pages by index, 0 for the chooser and 1 for the
    // results.
    pages_->addWidget(buildChooser());
    pages_->addWidget(buildResults());
    column->addWidget(pagesHost, 1);
}

// Returns the scroll area, not the content inside it. Neither has a parent when created:
// setWidget() passes the content to the scroll area, and the constructor's addWidget() passes the
// scroll area to the stack.
QWidget* WizardDesignStep::buildChooser() {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("wizard-design-chooser"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 8, 0);
    chooserIntro_ = wizSubtitle(content);
    column->addWidget(chooserIntro_);
    auto* options = new QHBoxLayout;
    options->setSpacing(12);
    // Builds one option card. The label and button parameters are references to member pointers,
    // so the same code fills the rules set and the AI set; the ai flag picks names, colours and
    // icons. It captures by reference and must not be kept beyond this function.
    const auto option = [&](bool ai, QLabel*& title, QLabel*& text, QLabel*& bullets, QPushButton*& button) {
        QFrame* frame =
            card(content, ai ? QStringLiteral("wizard-design-ai") : QStringLiteral("wizard-design-rules"),
                 ai ? theme::kAccent : theme::kStrongBorder);
        auto* layout = new QVBoxLayout(frame);
        layout->setContentsMargins(14, 14, 14, 14);
        auto* head = new QHBoxLayout;
        auto* tile = new QLabel(frame);
        // The icon is drawn in this colour and its tile is filled with the same colour at 16
        // percent opacity, so a single value keeps the pair matched.
        const QColor tileColour = ai ? theme::kAccent : QColor(0x60, 0xA5, 0xFA);
        tile->setPixmap(
            iconPixmap(ai ? QStringLiteral("auto_awesome") : QStringLiteral("checklist"), tileColour, 22));
        tile->setFixedSize(36, 36);
        tile->setAlignment(Qt::AlignCenter);
        tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;")
                                .arg(wizCss(theme::withAlpha(tileColour, 0.16))));
        title = wizLabel(frame, 14, QFont::Bold, theme::kText);
        head->addWidget(tile);
        head->addWidget(title, 1);
        layout->addLayout(head);
        text = wizLabel(frame, 12.5, QFont::Normal, theme::kSecondaryText);
        bullets = wizLabel(frame, 12, QFont::Normal, theme::kSecondaryText);
        layout->addWidget(text);
        layout->addWidget(bullets);
        // Pushes the button to the bottom edge of the card, so the two buttons line up even when
        // one card has longer text than the other.
        layout->addStretch(1);
        button = new QPushButton(frame);
        button->setObjectName(ai ? QStringLiteral("wizard-generate-ai")
                                 : QStringLiteral("wizard-generate-rules"));
        button->setStyleSheet(ai ? wizFilledStyle() : wizOutlinedStyle());
        layout->addWidget(button);
        options->addWidget(frame, 1);
    };
    // These calls create the buttons, and the members have no initial value, so both must run
    // before the connects below.
    option(false, rulesTitle_, rulesText_, rulesBullets_, rulesButton_);
    option(true, aiTitle_, aiText_, aiBullets_, aiButton_);
    column->addLayout(options);
    chooserNote_ = wizNote(content);
    column->addWidget(chooserNote_);
    column->addStretch(1);
    // The argument of _composeDesign() selects the AI when true and the rules when false; the
    // results page starts a new composition through the same two calls.
    connect(rulesButton_, &QPushButton::clicked, this, [this] { state_->_composeDesign(false); });
    connect(aiButton_, &QPushButton::clicked, this, [this] { state_->_composeDesign(true); });
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    return scroll;
}

// Builds the two cards first, then the widget that arranges them, then the status bar. Labels and
// verdict chips stay empty here, as their content depends on a blueprint that may not exist yet.
QWidget* WizardDesignStep::buildResults() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("wizard-design-results"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    QFrame* structure = card(nullptr, QStringLiteral("wizard-structure-card"), theme::kDivider);
    auto* s = new QVBoxLayout(structure);
    s->setContentsMargins(12, 12, 12, 12);
    auto* sHead = new QHBoxLayout;
    auto* tree = new QLabel(structure);
    tree->setPixmap(iconPixmap(QStringLiteral("account_tree"), theme::kAccent, 18));
    structureTitle_ = wizLabel(structure, 14, QFont::Bold, theme::kText, false);
    structureValid_ = wizLabel(structure, 11, QFont::DemiBold, kGreen, false);
    structureValid_->setObjectName(QStringLiteral("wizard-structure-valid"));
    sHead->addWidget(tree);
    sHead->addWidget(structureTitle_, 1);
    sHead->addWidget(structureValid_);
    s->addLayout(sHead);
    structureText_ = wizLabel(structure, 12, QFont::Normal, theme::kSecondaryText);
    structureCounts_ = wizLabel(structure, 12, QFont::Normal, theme::kSecondaryText);
    structureCounts_->setObjectName(QStringLiteral("wizard-structure-counts"));
    s->addWidget(structureText_);
    s->addWidget(structureCounts_);
    // Starts with an empty graph, since this page is built before a design is composed; refresh()
    // hands over the real nodes and connections with setGraph().
    mini_ = new MiniBlueprint(Json::array(), Json::array(), structure);
    // The drawing and the node list below it share the spare height of the card in the ratio 3 to
    // 2.
    s->addWidget(mini_, 3);
    auto* listScroll = new QScrollArea(structure);
    listScroll->setWidgetResizable(true);
    listScroll->setFrameShape(QFrame::NoFrame);
    // The second selector reaches the list widget inside the viewport; without it that widget
    // would paint its own background over the colour of the card.
    listScroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    nodeList_ = new QWidget;
    // Constructing the layout with the widget installs it there. refresh() clears and refills
    // nodeList_->layout() without a null check, so it has to exist from the start.
    new QVBoxLayout(nodeList_);
    nodeList_->layout()->setContentsMargins(0, 0, 0, 0);
    nodeList_->layout()->setSpacing(2);
    listScroll->setWidget(nodeList_);
    s->addWidget(listScroll, 2);

    QFrame* screen = card(nullptr, QStringLiteral("wizard-screen-card"), theme::kDivider);
    auto* sc = new QVBoxLayout(screen);
    sc->setContentsMargins(12, 12, 12, 12);
    auto* scHead = new QHBoxLayout;
    auto* phone = new QLabel(screen);
    phone->setPixmap(iconPixmap(QStringLiteral("smartphone"), theme::kAccent, 18));
    screenTitle_ = wizLabel(screen, 14, QFont::Bold, theme::kText, false);
    screenValid_ = wizLabel(screen, 11, QFont::DemiBold, kGreen, false);
    screenValid_->setObjectName(QStringLiteral("wizard-screen-valid"));
    scHead->addWidget(phone);
    scHead->addWidget(screenTitle_, 1);
    scHead->addWidget(screenValid_);
    sc->addLayout(scHead);
    screenText_ = wizLabel(screen, 12, QFont::Normal, theme::kSecondaryText);
    sc->addWidget(screenText_);
    // Begins with no document. refresh() supplies one when the state has a mockup and hides the
    // preview when it does not.
    preview_ = new MockupPreview(MockupDoc(std::nullopt), screen);
    preview_->setObjectName(QStringLiteral("wizard-mockup-preview"));
    sc->addWidget(preview_, 1);
    screenWarnings_ = wizLabel(screen, 11.5, QFont::Normal, theme::kAmber);
    screenWarnings_->setObjectName(QStringLiteral("wizard-screen-warnings"));
    // Room for two lines of text plus 4 pixels, so with a line spacing of 15 the limit is 34. It
    // goes with the limit of 2 that refresh() passes to cappedLabelText(); raise both or neither,
    // or many warnings would squeeze the preview.
    screenWarnings_->setMaximumHeight(2 * screenWarnings_->fontMetrics().lineSpacing() + 4);
    sc->addWidget(screenWarnings_);

    // Adopts both cards, and setWidget() below then gives the arranger itself to the scroll area,
    // which completes the ownership chain up to the page.
    cards_ = new WizardDesignCards(structure, screen, nullptr);
    auto* cardsScroll = new QScrollArea(page);
    cardsScroll->setWidgetResizable(true);
    cardsScroll->setFrameShape(QFrame::NoFrame);
    cardsScroll->setWidget(cards_);
    column->addWidget(cardsScroll, 1);

    // Sits in the page's column and not in the scroll area, so the verdict and the regenerate
    // buttons stay in view while the cards scroll.
    status_ = new QFrame(page);
    status_->setObjectName(QStringLiteral("wizard-design-status"));
    auto* bar = new QHBoxLayout(status_);
    bar->setContentsMargins(12, 8, 12, 8);
    statusIcon_ = new QLabel(status_);
    statusText_ = wizLabel(status_, 12.5, QFont::DemiBold, kGreen);
    statusText_->setObjectName(QStringLiteral("wizard-design-status-text"));
    regenerate_ = new QPushButton(status_);
    regenerate_->setObjectName(QStringLiteral("wizard-regenerate"));
    regenerate_->setIcon(icon(QStringLiteral("refresh"), theme::kAccent, 18));
    regenerate_->setStyleSheet(wizTextButtonStyle());
    bar->addWidget(statusIcon_);
    bar->addWidget(statusText_, 1);
    generateAi_ = new QPushButton(status_);
    generateAi_->setObjectName(QStringLiteral("wizard-regenerate-ai"));
    generateAi_->setIcon(icon(QStringLiteral("auto_awesome"), theme::kAccent, 18));
    generateAi_->setStyleSheet(wizTextButtonStyle());
    bar->addWidget(regenerate_);
    bar->addWidget(generateAi_);
    column->addWidget(status_);
    // This button composes with rules even when the current design came from the AI; asking the AI
    // again is the job of the button next to it.
    connect(regenerate_, &QPushButton::clicked, this, [this] { state_->_composeDesign(false); });
    connect(generateAi_, &QPushButton::clicked, this, [this] { state_->_composeDesign(true); });
    return page;
}

// Safe ordering is what matters here: the chooser half runs without a blueprint, and everything
// that dereferences one comes after the early return.
void WizardDesignStep::refresh() {
    const NewProjectWizardState& s = *state_;
    title_->setText(wizText(kWizardDesignStepTitle));
    subtitle_->setText(wizText(kWizardDesignStepSubtitle));
    entities_->refresh();
    pages_->setCurrentIndex(s._blueprint ? 1 : 0);
    // While the state is working, the generate buttons on both pages are disabled so that a second
    // composition cannot be started from here.
    const bool idle = !s._working;

    chooserIntro_->setText(wizText(kChooserIntro));
    rulesTitle_->setText(wizText(kRulesTitle));
    rulesText_->setText(wizText(kRulesText));
    rulesBullets_->setText(QStringLiteral("· ") + wizText(kRulesBullet1) + QStringLiteral("\n· ") +
                           wizText(kRulesBullet2));
    rulesButton_->setText(wizText(kRulesButton));
    rulesButton_->setEnabled(idle);
    aiTitle_->setText(wizText(kAiTitle));
    // Without a provider the card stays visible but asks for a connection instead of describing
    // the option, and its button is disabled further down.
    aiText_->setText(wizText(s.aiConfigured() ? kAiText : kConnectAiProvider));
    aiBullets_->setText(QStringLiteral("· ") + wizText(kAiBullet1) + QStringLiteral("\n· ") +
                        wizText(kAiBullet2));
    aiButton_->setText(wizText(kAiTitle));
    aiButton_->setEnabled(idle && s.aiConfigured());
    chooserNote_->setText(wizText(kChooserNote));
    if (!s._blueprint) return;

    // Reading a const Json with [] requires the key to be present, hence the contains() test. A
    // blueprint without nodes or connections counts as an empty list and shows zeros.
    const Json nodes = s._blueprint->contains("nodes") ? (*s._blueprint)["nodes"] : Json::array();
    const Json connections =
        s._blueprint->contains("connections") ? (*s._blueprint)["connections"] : Json::array();
    int nodeCount = 0;
    int connectionCount = 0;
    // Counts objects alone, the same filter that the row loop applies, so the number agrees with
    // the rows listed. An array with two objects and one string gives 2.
    for (const Json& node : nodes)
        nodeCount += node.is_object() ? 1 : 0;
    for (const Json& c : connections)
        connectionCount += c.is_object() ? 1 : 0;
    structureTitle_->setText(wizText(kStructure));
    setValidChip(structureValid_, s._blueprintErrors.isEmpty());
    structureText_->setText(wizText(kStructureText));
    // Yields for example "3 nodes · 2 connections · composed with rules". An origin of "ia"
    // selects the AI wording, and every other value, empty included, the rules wording.
    structureCounts_->setText(QString::number(nodeCount) + wizText(kNodes) +
                              QString::number(connectionCount) + wizText(kConnections) +
                              QStringLiteral(" · ") +
                              wizText(s._designOrigin == QLatin1String("ia") ? kByAi : kByRules));
    // The serialized JSON stands for the drawn content. Even two empty arrays give "[][]", which
    // differs from the initial empty nodesSignature_, so the first design is drawn whatever it
    // holds. Refreshes with the same graph skip the redraw and keep the rows.
    const QString signature = QString::fromStdString(nodes.dump() + connections.dump());
    if (signature != nodesSignature_) {
        nodesSignature_ = signature;
        mini_->setGraph(nodes, connections);
        wizClearLayout(nodeList_->layout());
        for (const Json& node : nodes) {
            if (!node.is_object()) continue;
            // The type is tested before get(), which would throw on a number or null. A missing or
            // mistyped kind becomes an empty string and ends up with the fallback icon.
            const QString kind = node.contains("kind") && node["kind"].is_string()
                                     ? toQString(node["kind"].get<std::string>())
                                     : QString();
            const QString name = node.contains("name") && node["name"].is_string()
                                     ? toQString(node["name"].get<std::string>())
                                     : QString();
            auto* row = new QWidget(nodeList_);
            auto* rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(0, 0, 0, 0);
            auto* glyph = new QLabel(row);
            glyph->setPixmap(iconPixmap(kindIcon(kind), theme::kSecondaryText, 16));
            auto* text = new ElidedLabel(QStringLiteral("wizard-node-row"), row);
            // A node named Api of kind process reads "Api · process"; if one of the two is
            // missing, the dot remains with the other part beside it.
            text->setText(name + QStringLiteral(" · ") + kind);
            text->setColour(theme::kText);
            rowLayout->addWidget(glyph);
            rowLayout->addWidget(text, 1);
            nodeList_->layout()->addWidget(row);
        }
    }

    screenTitle_->setText(wizText(kWizardDesignStepScreen));
    setValidChip(screenValid_, s._mockupErrors.isEmpty());
    screenText_->setText(wizText(kScreenText));
    // With no mockup the previous document stays loaded in the preview, but the next line hides
    // it, so an outdated screen is not shown.
    if (s._mockup) preview_->setDocument(*s._mockup);
    preview_->setVisible(s._mockup.has_value());
    // Warnings are informative: they appear here and do not count towards the verdict below.
    // Hiding the label when there are none also hides the lone "· " that the next statement would
    // then produce.
    screenWarnings_->setVisible(!s._mockupWarnings.isEmpty());
    screenWarnings_->setText(cappedLabelText(
        *screenWarnings_, QStringLiteral("· ") + s._mockupWarnings.mid(0, 2).join(QStringLiteral(" · ")), 2));

    // Structure errors come first and the bar quotes two at most. With two structure errors and
    // one screen error the bar names just the first two, but the chip on the screen card still
    // reports its own failure.
    const QStringList blocking = s._blueprintErrors + s._mockupErrors;
    const bool ok = blocking.isEmpty();
    const QColor colour = ok ? kGreen : theme::kError;
    statusIcon_->setPixmap(iconPixmap(ok ? QStringLiteral("verified") : QStringLiteral("error"), colour, 18));
    statusText_->setText(ok ? wizText(kAllValid)
                            : wizText(kBlocking) + QStringLiteral(": ") +
                                  blocking.mid(0, 2).join(QStringLiteral(" · ")));
    wizSetColour(statusText_, colour);
    // Rebuilt on each call because the border and the faint fill both follow the verdict colour.
    status_->setStyleSheet(QStringLiteral("#wizard-design-status { border: 1px solid %1; border-radius: 10px;"
                                          " background: %2; }")
                               .arg(theme::css(colour), wizCss(theme::withAlpha(colour, 0.08))));
    regenerate_->setText(wizText(kRegenerate));
    regenerate_->setEnabled(idle);
    generateAi_->setText(wizText(kAiTitle));
    // Here the AI button disappears without a provider, unlike the one in the chooser, which stays
    // visible but disabled. That is why the next line need not test aiConfigured() again.
    generateAi_->setVisible(s.aiConfigured());
    generateAi_->setEnabled(idle);
}

}  // namespace vx::app
