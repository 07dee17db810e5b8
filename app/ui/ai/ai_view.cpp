/*
 * Builds the AI connection screen once and keeps it current through a single refresh(). User
 * actions gather the text fields and pass them to the view state, or send a setting straight to
 * the controller; the changed signals of both lead back to refresh(), which rewrites texts,
 * colours, icons and enabled states. The contents of the key, model and base URL fields are left
 * out of that cycle, so a notification cannot overwrite what is being typed. They are set when
 * built, when a provider or model is chosen, and when the stored key arrives late. Two local
 * widget classes, a button with a spinner and a painted status bar, are held through base class
 * pointers and cast back in refresh().
 */
#include "ui/ai/ai_view.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "services/ai/ai_controller.h"
#include "state/ai_view_state.h"
#include "state/app_state.h"
#include "ui/ai/ai_model_picker.h"
#include "ui/ai/ai_privacy_panel.h"
#include "ui/ai/ai_provider_card.h"
#include "ui/ai/ai_style.h"
#include "ui/ai/ai_usage_panel.h"
#include "ui/common/dialogs.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"

namespace vx::app {
namespace {

constexpr Text kAiViewTitle{"AI connection", "Conexión IA"};
constexpr Text kIntro{
    "Connect your AI provider. Keys stay only on this computer, in the operating system's credential store.",
    "Conecte su proveedor de IA. Las claves quedan solo en este equipo, en el almacén de credenciales del "
    "sistema "
    "operativo."};
// Pieces joined to other text carry their own space at the joint, here at the end and in the "
// models" suffixes at the start.
constexpr Text kActive{"Active: ", "Activo: "};
constexpr Text kNoProvider{"No provider connected", "Sin proveedor conectado"};
constexpr Text kRoomNote{
    "The engineering room uses this provider to analyze ideas, generate Blueprints and review projects.",
    "La sala de ingeniería usa este proveedor para analizar ideas, generar Blueprints y revisar proyectos."};
constexpr Text kAiViewProvider{"Provider", "Proveedor"};
constexpr Text kApiKey{"API key", "Clave de API"};
constexpr Text kKeyInClear{
    "The API key is still written in clear in settings.json: the credential store has not taken it yet.",
    "La clave de API sigue escrita en claro en settings.json: el almacén de credenciales aún no la ha "
    "guardado."};
constexpr Text kModel{"Model", "Modelo"};
constexpr Text kBaseUrlRequired{"Base URL (required for a custom provider)",
                                "URL base (obligatoria para proveedor personalizado)"};
constexpr Text kBaseUrlOptional{"Base URL (optional)", "URL base (opcional)"};
constexpr Text kModels{"Models", "Modelos"};
constexpr Text kFetch{"Fetch models", "Traer modelos"};
constexpr Text kFetching{"Fetching models…", "Descargando modelos…"};
constexpr Text kPick{"Choose a model", "Elegir modelo"};
constexpr Text kDepth{"Thinking depth", "Profundidad de pensamiento"};
constexpr Text kDepthHint{
    "Off skips reasoning tokens (cheapest). Higher levels improve complex designs.",
    "Apagado omite los tokens de razonamiento (lo más barato). Los niveles altos mejoran los "
    "diseños complejos."};
// Indexed by the integer value of ReasoningLevel: the menu casts its index to that type and
// refresh() casts back. The order and number of entries must therefore follow the enum.
constexpr Text kLevels[] = {
    {"Off", "Apagado"}, {"Low", "Bajo"}, {"Medium", "Medio"}, {"High", "Alto"}, {"Maximum", "Máximo"},
};
constexpr Text kSave{"Save connection", "Guardar conexión"};
constexpr Text kSaved{"Connection saved", "Conexión guardada"};
constexpr Text kTest{"Test connection", "Probar conexión"};
constexpr Text kShowKey{"Show the key", "Mostrar la clave"};
constexpr Text kHideKey{"Hide the key", "Ocultar la clave"};

constexpr Text kEnterKeyFirst{"Enter the API key first", "Escriba primero la clave de API"};
constexpr Text kAiViewNoModels{"The provider returned no models", "El proveedor no devolvió modelos"};
constexpr Text kModelsAvailable{" models available", " modelos disponibles"};
constexpr Text kCouldNotFetch{"Could not fetch models: ", "No se pudieron traer los modelos: "};
constexpr Text kConnected{"Connected: ", "Conectado: "};
constexpr Text kModelsSuffix{" models", " modelos"};

const QColor kSuccess{0x4A, 0xDE, 0x80};

// Turns a notice into text only when it is shown, so a message already on screen changes language
// at the next refresh. A connected notice with count 12 reads "Connected: 12 models".
QString noticeText(const AiNotice& notice, const AppLocalizations& l10n) {
    switch (notice.kind) {
    case AiNotice::Kind::enterKeyFirst:
        return l10n.text(kEnterKeyFirst);
    case AiNotice::Kind::noModels:
        return l10n.text(kAiViewNoModels);
    case AiNotice::Kind::modelsAvailable:
        return QString::number(notice.count) + l10n.text(kModelsAvailable);
    case AiNotice::Kind::fetchFailed:
        return l10n.text(kCouldNotFetch) + notice.detail.in(l10n);
    case AiNotice::Kind::connected:
        return l10n.text(kConnected) + QString::number(notice.count) + l10n.text(kModelsSuffix);
    }
    // Reached only for a value outside the cases above. Without a default branch, the compiler can
    // warn when a new kind is not handled.
    return {};
}

enum class ButtonStyle { filled, outlined };

// A push button that shows a turning arc in place of its icon while busy.
class BusyButton : public QPushButton {
public:
    BusyButton(const char* objectName, const QString& iconName, ButtonStyle style, QWidget* parent)
        : QPushButton(parent), iconName_(iconName), style_(style), timer_(new QTimer(this)) {
        setObjectName(QString::fromLatin1(objectName));
        setCursor(Qt::PointingHandCursor);
        setIconSize(QSize(18, 18));
        // A step of 12 degrees every 33 ms makes a full turn in 30 steps, about one second.
        timer_->setInterval(33);
        connect(timer_, &QTimer::timeout, this, [this] {
            angle_ = (angle_ + 12) % 360;
            setIcon(spinnerFrame());
        });
        const QString filled =
            QStringLiteral(
                "QPushButton { color: %1; background-color: %2; border: none; border-radius: 8px;"
                " padding: 10px 18px; font-weight: 600; }"
                "QPushButton:hover { background-color: %3; }"
                "QPushButton:disabled { color: %4; background-color: %5; }")
                .arg(theme::css(theme::kOnAccent), theme::css(theme::kAccent),
                     theme::css(theme::kAccent.lighter(112)), theme::css(theme::kFaintText),
                     theme::css(theme::kRaised));
        // The 1 px border and 9 px padding add up to the 10 px the filled style has above and
        // below its text, so buttons of both styles side by side get the same height.
        const QString outlined =
            QStringLiteral(
                "QPushButton { color: %1; background-color: transparent; border: 1px solid %2;"
                " border-radius: 8px; padding: 9px 16px; font-weight: 600; }"
                "QPushButton:hover { background-color: %3; }"
                "QPushButton:disabled { color: %4; border-color: %5; }")
                .arg(theme::css(theme::kText), theme::css(theme::kStrongBorder), theme::css(theme::kRaised),
                     theme::css(theme::kFaintText), theme::css(theme::kDivider));
        setStyleSheet(style == ButtonStyle::filled ? filled : outlined);
        // Sets the first icon; the timer is not running yet, so only the missing icon lets this
        // call past the early return in setBusy().
        setBusy(false);
    }

    // The running timer is the busy state itself; there is no separate flag to keep in step with
    // it.
    void setBusy(bool busy) {
        // refresh() calls this at every notification. Without the early return, each call while
        // busy would restart the timer's interval, and a quick series of them would hold the arc
        // still.
        if (busy == timer_->isActive() && !icon().isNull()) return;
        if (busy) {
            timer_->start();
            setIcon(spinnerFrame());
        } else {
            timer_->stop();
            // Needs the full qualification, because inside the class the plain name finds
            // QPushButton::icon().
            setIcon(vx::app::icon(iconName_, iconColour(), 18));
        }
    }

private:
    QColor iconColour() const { return style_ == ButtonStyle::filled ? theme::kOnAccent : theme::kAccent; }

    QIcon spinnerFrame() const {
        // The pixmap has 36 by 36 pixels, but with a ratio of 2 the painter works in 18 by 18
        // units, which matches the icon size and stays sharp on dense screens.
        QPixmap frame(QSize(18, 18) * 2);
        frame.setDevicePixelRatio(2);
        frame.fill(Qt::transparent);
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(theme::kAccent, 2.2);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        // Qt counts angles in sixteenths of a degree, anticlockwise. The negative start makes the
        // arc turn clockwise as angle_ grows: 12 gives -192. The span of 270 degrees leaves a
        // quarter open, so the turning can be seen.
        painter.drawArc(QRectF(2, 2, 14, 14), -angle_ * 16, 270 * 16);
        return QIcon(frame);
    }

    QString iconName_;
    ButtonStyle style_;
    QTimer* timer_;
    // In degrees, kept from 0 to 348 by the modulo. It is not reset on stopping, so the next busy
    // period goes on from the last position.
    int angle_ = 0;
};

// The line under the title: accent when a provider is configured.
class StatusBar : public QFrame {
public:
    explicit StatusBar(QWidget* parent) : QFrame(parent) { setObjectName(QStringLiteral("aiStatus")); }

    void setConfigured(bool configured) {
        // The property makes the state readable from outside by name; paintEvent() uses the
        // member.
        setProperty("configured", configured);
        configured_ = configured;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = configured_ ? theme::kAccent : theme::kPanel;
        // Only the fill becomes translucent. The pen below takes its colour from the theme again,
        // so the border keeps its full strength.
        if (configured_) fill.setAlphaF(0.12);
        painter.setPen(QPen(configured_ ? theme::kAccent : theme::kDivider, 1));
        painter.setBrush(fill);
        // The half pixel inset puts the middle of the 1 px pen on pixel centres. A width of 100 is
        // drawn from 0.5 to 99.5, so the border stays sharp and is not cut off at the edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }

private:
    bool configured_ = false;
};

}  // namespace

// Builds the widgets from top to bottom, then connects the signals, then runs the first refresh().
// The builder methods read ai_ and viewState_, which the initialiser list has set by then.
AiView::AiView(AppState* state, QWidget* parent)
    : QWidget(parent), ai_(state->ai()), viewState_(new AiViewState(state->ai(), this)) {
    setObjectName(QStringLiteral("aiView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    // With a resizable widget and no horizontal bar, the content follows the width of the
    // viewport: long texts wrap, and only the height scrolls.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("aiContent"));
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);

    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(28, 24, 28, 28);
    column->setSpacing(0);
    title_ = aiLabel("aiTitle", 24, QFont::Bold, theme::kText, content);
    column->addWidget(title_);
    column->addSpacing(6);
    intro_ = aiLabel("aiIntro", 14, QFont::Normal, theme::kSecondaryText, content);
    intro_->setWordWrap(true);
    column->addWidget(intro_);
    column->addSpacing(16);
    status_ = buildStatusBar(content);
    column->addWidget(status_);
    column->addSpacing(20);

    auto* columns = new QHBoxLayout;
    columns->setSpacing(20);
    QWidget* settings = buildSettingsColumn(content);
    auto* side = new QWidget(content);
    side->setObjectName(QStringLiteral("aiSideColumn"));
    auto* sideColumn = new QVBoxLayout(side);
    sideColumn->setContentsMargins(0, 0, 0, 0);
    sideColumn->setSpacing(16);
    usage_ = new AiUsagePanel(ai_, side);
    privacy_ = new AiPrivacyPanel(side);
    sideColumn->addWidget(usage_);
    sideColumn->addWidget(privacy_);
    sideColumn->addStretch(1);
    // Five eighths and three eighths of the width, whatever the contents ask.
    for (QWidget* part : {settings, side}) {
        // Ignored makes the layout disregard the size hints, which leaves the split to the stretch
        // factors below. Of 820 px, 20 go to the gap and the other 800 divide into 500 and 300.
        QSizePolicy policy = part->sizePolicy();
        policy.setHorizontalPolicy(QSizePolicy::Ignored);
        part->setSizePolicy(policy);
    }
    // Top alignment keeps the shorter part at its own height instead of stretching it to match the
    // taller one.
    columns->addWidget(settings, 5, Qt::AlignTop);
    columns->addWidget(side, 3, Qt::AlignTop);
    column->addLayout(columns);
    column->addStretch(1);

    connect(ai_, &AiController::changed, this, &AiView::refresh);
    // Needs its own slot, because refresh() does not write to the key field.
    connect(ai_, &AiController::apiKeyArrived, this, &AiView::keyArrived);
    connect(viewState_, &AiViewState::changed, this, &AiView::refresh);
    // Must follow all the building above, since it uses the widgets without null checks.
    refresh();
}

// Returns a StatusBar as a plain QFrame, as that class is known only in this file. refresh() casts
// it back, so the object made here must remain a StatusBar.
QFrame* AiView::buildStatusBar(QWidget* parent) {
    auto* bar = new StatusBar(parent);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(10);
    statusIcon_ = new QLabel(bar);
    statusIcon_->setFixedSize(20, 20);
    statusText_ = aiLabel("aiStatusText", 14, QFont::DemiBold, theme::kText, bar);
    statusNote_ = new ElidedLabel(QStringLiteral("aiStatusNote"), bar);
    statusNote_->setFont(uiFont(13));
    statusNote_->setColour(theme::kSecondaryText);
    statusNote_->setToolTipFollowsText(true);
    row->addWidget(statusIcon_);
    row->addWidget(statusText_);
    row->addSpacing(16);
    // The note takes the remaining width and is elided when that runs short, with the full text in
    // its tooltip.
    row->addWidget(statusNote_, 1);
    return bar;
}

// Creates the settings panel and sets the member pointers for its labels, fields and buttons. Most
// texts are left empty for refresh(); only the three line edits get their values here.
QWidget* AiView::buildSettingsColumn(QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("aiSettingsPanel"));
    styleAiPanel(panel);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(22, 20, 22, 22);
    column->setSpacing(0);
    // Appends to the column at the moment of the call, so the order of the calls is the order on
    // screen. The first section passes 0 and gets no gap above it.
    const auto section = [&](const char* name, int before) {
        if (before > 0) column->addSpacing(before);
        QLabel* label = aiSectionLabel(name, panel);
        column->addWidget(label);
        column->addSpacing(8);
        return label;
    };

    providerLabel_ = section("aiProviderLabel", 0);
    auto* wrap = new AiCardWrap(panel);
    for (const AiProvider& provider : aiProviders()) {
        auto* card = new AiProviderCard(provider, wrap);
        // The id is captured by copy, so the handler does not depend on the loop's reference when
        // a click comes later.
        connect(card, &AiProviderCard::clicked, this, [this, id = provider.id] { chooseProvider(id); });
        wrap->addCard(card);
        cards_.append(card);
    }
    column->addWidget(wrap);

    keyLabel_ = section("aiKeyLabel", 20);
    keyField_ = new QLineEdit(panel);
    keyField_->setObjectName(QStringLiteral("aiKeyField"));
    keyField_->setFont(monospaceFont(14));
    // Character 8226 is the bullet. showEvent() makes the field take it over.
    keyField_->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 8226; }"));
    keyField_->setPlaceholderText(QStringLiteral("sk-…"));
    // May still be empty if the stored key has not been read yet; keyArrived() then fills it.
    // setText() leaves the field marked as unmodified, which keyArrived() relies on.
    keyField_->setText(ai_->settings().apiKey);
    keyToggle_ = keyField_->addAction(QIcon(), QLineEdit::TrailingPosition);
    keyToggle_->setObjectName(QStringLiteral("aiKeyToggle"));
    // Only flips the flag in the view state. The echo mode, icon and tooltip follow in refresh().
    connect(keyToggle_, &QAction::triggered, viewState_, &AiViewState::toggleKeyHidden);
    column->addWidget(keyField_);
    keyClearNote_ = aiLabel("aiKeyClearNote", 12, QFont::Medium, theme::kError, panel);
    keyClearNote_->setWordWrap(true);
    column->addSpacing(6);
    column->addWidget(keyClearNote_);

    column->addSpacing(20);
    auto* pair = new QHBoxLayout;
    pair->setSpacing(16);
    // Takes the two pointers by reference so that it can set the members directly. Equal stretch
    // gives the model and base URL half of the row each.
    const auto fieldColumn = [&](QLabel*& label, const char* labelName, QLineEdit*& field,
                                 const char* fieldName, const QString& value) {
        auto* box = new QVBoxLayout;
        box->setSpacing(8);
        label = aiSectionLabel(labelName, panel);
        field = new QLineEdit(panel);
        field->setObjectName(QString::fromLatin1(fieldName));
        field->setText(value);
        box->addWidget(label);
        box->addWidget(field);
        pair->addLayout(box, 1);
    };
    fieldColumn(modelLabel_, "aiModelLabel", modelField_, "aiModelField", ai_->settings().model);
    fieldColumn(baseUrlLabel_, "aiBaseUrlLabel", baseUrlField_, "aiBaseUrlField", ai_->settings().baseUrl);
    column->addLayout(pair);

    modelsLabel_ = section("aiModelsLabel", 20);
    auto* modelButtons = new QHBoxLayout;
    modelButtons->setSpacing(10);
    // Stored as a QPushButton but cast to BusyButton in refresh(), as is testButton_, so both must
    // be created with this class.
    fetchButton_ =
        new BusyButton("aiFetchButton", QStringLiteral("cloud_download"), ButtonStyle::outlined, panel);
    pickButton_ = new BusyButton("aiPickButton", QStringLiteral("list"), ButtonStyle::outlined, panel);
    connect(fetchButton_, &QPushButton::clicked, this, &AiView::_fetchModels);
    connect(pickButton_, &QPushButton::clicked, this, &AiView::_pickModel);
    modelButtons->addWidget(fetchButton_);
    modelButtons->addWidget(pickButton_);
    modelButtons->addStretch(1);
    column->addLayout(modelButtons);
    fetchMessage_ = aiLabel("aiFetchMessage", 13, QFont::Medium, theme::kText, panel);
    fetchMessage_->setWordWrap(true);
    column->addSpacing(8);
    column->addWidget(fetchMessage_);

    levelLabel_ = section("aiLevelLabel", 20);
    levelHint_ = aiLabel("aiLevelHint", 12, QFont::Normal, theme::kFaintText, panel);
    levelHint_->setWordWrap(true);
    column->addWidget(levelHint_);
    column->addSpacing(8);
    levelMenu_ = new QComboBox(panel);
    levelMenu_->setObjectName(QStringLiteral("aiLevelMenu"));
    levelMenu_->setCursor(Qt::PointingHandCursor);
    levelMenu_->setMinimumWidth(200);
    levelMenu_->setStyleSheet(
        QStringLiteral("QComboBox { color: %1; background-color: %2; border: 1px solid %3;"
                       " border-radius: 8px; padding: 8px 12px; }"
                       "QComboBox QAbstractItemView { color: %1; background-color: %4;"
                       " border: 1px solid %3; selection-background-color: %5; }")
            .arg(theme::css(theme::kText), theme::css(theme::kBackground), theme::css(theme::kStrongBorder),
                 theme::css(theme::kRaised), theme::css(theme::kDivider)));
    // The English names are only a start; refresh() replaces each by its index. What counts here
    // is that the menu gets one entry per level, in the order of kLevels.
    for (const Text& level : kLevels)
        levelMenu_->addItem(QString::fromUtf8(level.en));
    // activated comes only from a choice by the user, not from the setCurrentIndex() in refresh().
    // With currentIndexChanged, showing a setting could send it back to the controller as a new
    // update.
    connect(levelMenu_, &QComboBox::activated, this,
            [this](int index) { ai_->update({.reasoning = static_cast<ReasoningLevel>(index)}); });
    auto* levelRow = new QHBoxLayout;
    levelRow->addWidget(levelMenu_);
    levelRow->addStretch(1);
    column->addLayout(levelRow);

    column->addSpacing(24);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(10);
    saveButton_ = new BusyButton("aiSaveButton", QStringLiteral("save"), ButtonStyle::filled, panel);
    testButton_ = new BusyButton("aiTestButton", QStringLiteral("bolt"), ButtonStyle::outlined, panel);
    connect(saveButton_, &QPushButton::clicked, this, [this] {
        _save();
        showSnackBar(this, AppLocalizations::of(this).text(kSaved));
    });
    connect(testButton_, &QPushButton::clicked, this, &AiView::_test);
    actions->addWidget(saveButton_);
    actions->addWidget(testButton_);
    actions->addStretch(1);
    column->addLayout(actions);
    testMessage_ = aiLabel("aiTestMessage", 13, QFont::Medium, theme::kText, panel);
    testMessage_->setWordWrap(true);
    column->addSpacing(8);
    column->addWidget(testMessage_);
    return panel;
}

// Reads the fields as they stand on screen, untrimmed and perhaps not saved yet. The initialiser
// is positional, so its order must match AiFields: key, model, base URL.
AiFields AiView::fields() const {
    return {keyField_->text(), modelField_->text(), baseUrlField_->text()};
}

// Passes on only the text fields. The provider and the thinking depth are not among them, as they
// are sent at the moment they are chosen.
void AiView::_save() {
    viewState_->save(fields());
}

// Works with what is typed now, so a key can be tried before it is saved. The outcome is not
// returned here: refresh() reads fetching() and fetchMessage() from the view state.
void AiView::_fetchModels() {
    viewState_->pullModels(fields());
}

// Takes the same path as _fetchModels(), with testing() and testMessage() as the state that
// refresh() shows.
void AiView::_test() {
    viewState_->test(fields());
}

void AiView::_pickModel() {
    if (ai_->models().isEmpty()) return;
    // pick() returns only once there is an answer, and the view may be destroyed in the meantime.
    // The guarded pointer then becomes null.
    QPointer<AiView> self(this);
    const std::optional<QString> id = AiModelPicker::pick(this, ai_->models(), modelField_->text().trimmed());
    // Tests self before any member is touched. An empty id means that no model was chosen, and the
    // field stays as it was.
    if (!self || !id) return;
    viewState_->pickModel(*id);
    // Written by hand because refresh() leaves the field alone.
    modelField_->setText(*id);
}

// The order matters: the view state changes the provider first, and the fields are then read back
// from the settings. Read earlier, they would show the values of the provider just left. The key
// field is not touched here.
void AiView::chooseProvider(const QString& id) {
    viewState_->chooseProvider(id);
    modelField_->setText(ai_->settings().model);
    baseUrlField_->setText(ai_->settings().baseUrl);
}

// Fills the field only if it is empty and was never edited. Someone who typed a key and deleted it
// again has an empty but modified field, and the stored key does not reappear in it.
void AiView::keyArrived() {
    // The stored key came after the screen was built; what the user typed wins.
    if (keyField_->text().isEmpty() && !keyField_->isModified()) keyField_->setText(ai_->settings().apiKey);
}

// Without a notice the label is hidden and its old text stays unseen. Otherwise text and colour
// are set anew each time, which also covers a change of language. The "succeeded" property makes
// the outcome readable without comparing colours.
void AiView::showNotice(QLabel* label, const std::optional<AiNotice>& notice) {
    label->setVisible(notice.has_value());
    if (!notice) return;
    label->setText(noticeText(*notice, AppLocalizations::of(this)));
    label->setProperty("succeeded", notice->succeeded);
    setAiTextColour(label, notice->succeeded ? kSuccess : theme::kError);
}

// Brings everything except the contents of the three text fields in line with the controller and
// the view state. It can run at any time and any number of times, since it sets states and does
// not toggle them.
void AiView::refresh() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const AiSettings& settings = ai_->settings();
    // May be null when no provider is chosen; the cards, the custom check and the placeholder
    // below allow for that.
    const AiProvider* provider = settings.provider();

    title_->setText(l10n.text(kAiViewTitle));
    intro_->setText(l10n.text(kIntro));
    const bool configured = ai_->isConfigured();
    static_cast<StatusBar*>(status_)->setConfigured(configured);
    statusIcon_->setPixmap(
        iconPixmap(configured ? QStringLiteral("check_circle") : QStringLiteral("radio_button_unchecked"),
                   configured ? theme::kAccent : theme::kSecondaryText, 20, devicePixelRatioF()));
    // provider is dereferenced without a check here, so isConfigured() may be true only when a
    // provider is set.
    statusText_->setText(configured ? l10n.text(kActive) + provider->displayName + QStringLiteral(" · ") +
                                          settings.model
                                    : l10n.text(kNoProvider));
    setAiTextColour(statusText_, configured ? theme::kAccent : theme::kText);
    statusNote_->setText(l10n.text(kRoomNote));

    setAiSectionText(providerLabel_, l10n.text(kAiViewProvider));
    for (AiProviderCard* card : cards_)
        card->setChosen(provider && card->providerId() == provider->id);

    setAiSectionText(keyLabel_, l10n.text(kApiKey));
    const bool hidden = viewState_->keyHidden();
    keyField_->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    // The icon shows the present state, while the tooltip names what a click will do: a hidden key
    // has the crossed-out eye and "Show the key".
    keyToggle_->setIcon(icon(hidden ? QStringLiteral("visibility_off") : QStringLiteral("visibility"),
                             theme::kSecondaryText, 18));
    keyToggle_->setToolTip(l10n.text(hidden ? kShowKey : kHideKey));
    keyClearNote_->setText(l10n.text(kKeyInClear));
    keyClearNote_->setVisible(ai_->hasClearKey());

    setAiSectionText(modelLabel_, l10n.text(kModel));
    const bool custom = provider && provider->id == QLatin1String("custom");
    setAiSectionText(baseUrlLabel_, l10n.text(custom ? kBaseUrlRequired : kBaseUrlOptional));
    // Only a hint inside the empty field; fields() still returns an empty base URL.
    baseUrlField_->setPlaceholderText(provider ? provider->defaultBaseUrl() : QStringLiteral("https://…"));

    setAiSectionText(modelsLabel_, l10n.text(kModels));
    const bool fetching = viewState_->fetching();
    const bool testing = viewState_->testing();
    fetchButton_->setText(l10n.text(fetching ? kFetching : kFetch));
    static_cast<BusyButton*>(fetchButton_)->setBusy(fetching);
    // A running test blocks this button as well, whereas the test button below stays usable during
    // a fetch.
    fetchButton_->setEnabled(!fetching && !testing);
    pickButton_->setText(l10n.text(kPick));
    // Hidden while there are no models, the same condition under which _pickModel() returns at
    // once.
    pickButton_->setVisible(!ai_->models().isEmpty());
    showNotice(fetchMessage_, viewState_->fetchMessage());

    setAiSectionText(levelLabel_, l10n.text(kDepth));
    levelHint_->setText(l10n.text(kDepthHint));
    // Renames the entries in place instead of refilling the menu, which keeps the selection. The
    // index is valid for kLevels because the menu was filled from it.
    for (int i = 0; i < levelMenu_->count(); ++i)
        levelMenu_->setItemText(i, l10n.text(kLevels[i]));
    levelMenu_->setCurrentIndex(static_cast<int>(settings.reasoning));

    saveButton_->setText(l10n.text(kSave));
    testButton_->setText(l10n.text(kTest));
    static_cast<BusyButton*>(testButton_)->setBusy(testing);
    testButton_->setEnabled(!testing);
    showNotice(testMessage_, viewState_->testMessage());

    // The usage panel does not listen to the controller itself, so this call is what shows new
    // calls and a reset ledger.
    usage_->refresh();
    privacy_->refresh();
}

void AiView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The field takes its mask character from the style only when told the
    // style changed; once polished, tell it.
    QEvent styleChange(QEvent::StyleChange);
    // sendEvent() delivers the event before it returns and does not take ownership, so the event
    // can live on the stack.
    QCoreApplication::sendEvent(keyField_, &styleChange);
}

void AiView::changeEvent(QEvent* event) {
    // refresh() sets the translated texts of the screen, so it is all a change of language needs.
    if (event->type() == QEvent::LanguageChange) refresh();
    QWidget::changeEvent(event);
}

}  // namespace vx::app
