#include "ui/editor/editor_view.h"

#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>
#include <functional>

#include "core/core_exception.h"
#include "l10n/app_localizations.h"
#include "model/blueprint.h"
#include "state/app_state.h"
#include "state/editor_controller.h"
#include "ui/common/dialogs.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/unsaved_guard.h"
#include "ui/common/widgets.h"
#include "ui/editor/blueprint_canvas.h"
#include "ui/editor/palette.h"

namespace vx::app {
namespace {

// Screen without a blueprint.
constexpr Text kNoEditor{"Open a project to edit its Blueprint", "Abre un proyecto para editar su Blueprint"};
constexpr Text kGoToProjects{"Go to projects", "Ir a proyectos"};

// Blueprint without nodes.
constexpr Text kNoNodesTitle{"This blueprint has no nodes yet", "Este blueprint aún no tiene nodos"};
constexpr Text kNoNodesText{
    "This canvas uses the earlier format. Continue in the design diagrams to keep requirements, logic and "
    "the "
    "megaprompt in one workflow.",
    "Este lienzo pertenece al formato anterior. Continúe en los diagramas del diseño para mantener "
    "requisitos, "
    "lógica y megaprompt en el mismo recorrido."};
constexpr Text kEditDiagrams{"Edit design diagrams", "Editar diagramas del diseño"};

// Top bar.
constexpr Text kProjects{"Projects", "Proyectos"};
constexpr Text kDeleteSelection{"Delete selection", "Eliminar selección"};
constexpr Text kValidate{"Validate structure", "Validar estructura"};
constexpr Text kFlatView{"See the whole system on one canvas (or by levels)",
                         "Ver todo el sistema en un lienzo (o por niveles)"};
constexpr Text kAutoLayout{"Layer auto-layout", "Ordenar por capas (auto)"};
constexpr Text kMultiSelect{"Multi-select mode (for function sets)",
                            "Modo selección múltiple (para conjuntos funcionales)"};
constexpr Text kConsole{"Simulation console", "Consola de simulación"};
constexpr Text kImport{"Import JSON", "Importar JSON"};
constexpr Text kExport{"Export JSON", "Exportar JSON"};
constexpr Text kFunctionSets{"Function sets", "Conjuntos funcionales"};
constexpr Text kMegaprompt{"Megaprompt", "Megaprompt"};
constexpr Text kImported{"Blueprint imported", "Blueprint importado"};
constexpr Text kExported{"Exported: ", "Exportado: "};
constexpr Text kBlueprintMenu{"Project Blueprints", "Blueprints del proyecto"};
constexpr Text kNewBlueprint{"New Blueprint", "Nuevo Blueprint"};
constexpr Text kBlueprintName{"Blueprint name", "Nombre del Blueprint"};
constexpr Text kSaveDirty{"Save *", "Guardar *"};
constexpr Text kSaved{"Saved", "Guardado"};

// Legacy banner.
constexpr Text kLegacyTitle{"Legacy canvas (Blueprint)", "Lienzo heredado (Blueprint)"};
constexpr Text kLegacyText{"the full design lives in the PromptProject; here you only move boxes.",
                           "el diseño completo vive en el PromptProject; aquí sólo se mueven cajas."};
constexpr Text kGoToPromptProject{"Go to PromptProject", "Ir al PromptProject"};

// Open-issues notice.
constexpr PluralText kUnresolved{
    {"# unresolved issue in the model", "# problema sin resolver en el modelo"},
    {"# unresolved issues in the model", "# problemas sin resolver en el modelo"}};
constexpr Text kNoticeTail{" — the notice stays until the model is clean.",
                           " — el aviso permanece hasta que el modelo quede limpio."};
constexpr Text kSeeList{"See list", "Ver lista"};
constexpr Text kResolveModel{"Resolve the model", "Resolver el modelo"};

// Status bar.
constexpr Text kCore{"core ", "núcleo "};
constexpr Text kNodes{" nodes · ", " nodos · "};
constexpr Text kConnections{" connections · rev ", " conexiones · rev "};
constexpr Text kNoErrors{"no errors", "sin errores"};
constexpr Text kErrors{" errors", " errores"};
constexpr Text kWarnings{" warnings", " avisos"};
constexpr Text kUnsaved{"● unsaved", "● sin guardar"};

// Issues sheet.
constexpr Text kSheetTitle{"Blueprint validation", "Validación del Blueprint"};
constexpr Text kNotValidated{"Not validated.", "Sin validar."};
constexpr Text kValid{"Structure is valid", "Estructura válida"};
constexpr Text kSheetHint{"Tap an issue to jump to its node and open the resolution assistant.",
                          "Toque un problema para ir al nodo y abrir el asistente de resolución."};
constexpr Text kClose{"Close", "Cerrar"};

const QString kMissing = QStringLiteral("—");
const QColor kSuccess{0x4A, 0xDE, 0x80};
const QColor kEngineer{0x3E, 0x7C, 0xA6};

constexpr int kTopBarHeight = 56;
constexpr int kStatusBarHeight = 30;
constexpr int kInspectorWidth = 340;
constexpr int kLegacyCardMaxWidth = 460;
constexpr int kBlueprintNameMaxWidth = 180;
constexpr int kSheetBodyWidth = 520;

QString rgba(const QColor& colour, double alpha) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(alpha);
}

QString messageOf(const std::exception& error) {
    if (const auto* app = dynamic_cast<const AppException*>(&error)) return app->message();
    return QString::fromUtf8(error.what());
}

// Style sheets are only re-applied when they change: re-polishing on every
// notification (a node drag notifies per mouse move) would be slow.
void setSheet(QWidget* widget, const QString& sheet) {
    if (widget->styleSheet() != sheet) widget->setStyleSheet(sheet);
}

void setTextIfChanged(QLabel* label, const QString& text) {
    if (label->text() != text) label->setText(text);
}

QColor levelColour(const QString& level) {
    if (level == QLatin1String("Arquitecto")) return theme::kSecondary;
    if (level == QLatin1String("Ingeniero")) return kEngineer;
    return theme::kAccent;
}

// The editor area: it takes the keyboard focus and receives the keys that its
// children leave unhandled.
class EditorArea : public QWidget {
public:
    explicit EditorArea(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("editorArea"));
        setFocusPolicy(Qt::StrongFocus);
    }
    std::function<bool(const QKeyEvent&)> onKey;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        bool handled = false;
        try {
            handled = onKey && onKey(*event);
        } catch (const std::exception&) {
            handled = true;
        }
        if (handled) {
            event->accept();
        } else {
            QWidget::keyPressEvent(event);
        }
    }
};

// A pressable row of the issues sheet.
class IssueRow : public QFrame {
public:
    IssueRow(int index, QWidget* parent) : QFrame(parent) {
        setObjectName(QStringLiteral("issueRow%1").arg(index));
        setProperty("issueRow", true);
        setCursor(Qt::PointingHandCursor);
    }
    std::function<void()> onTap;

protected:
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap) {
            onTap();
            return;
        }
        QFrame::mouseReleaseEvent(event);
    }
};

QToolButton* iconButton(const char* objectName, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setProperty("iconButton", true);
    button->setAutoRaise(true);
    button->setFixedSize(34, 34);
    button->setIconSize(QSize(20, 20));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QPushButton* textButton(const char* objectName, const char* role, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setProperty("role", QString::fromLatin1(role));
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QLabel* iconLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QLabel* textLabel(const char* objectName, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A ring with a gap: the save button's busy sign.
QIcon ringIcon(const QColor& colour, int size) {
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 2.0, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(QRectF(2, 2, size - 4, size - 4), 90 * 16, -270 * 16);
    painter.end();
    return QIcon(pixmap);
}

QString baseStyle() {
    using namespace theme;
    const QString hover = rgba(kText, 0.06);
    return QStringLiteral(
               "#editorArea, #noEditorPage, #legacyCardArea, #middleRow { background: %1; }"
               "QFrame#topBar { background: %2; border: none; border-bottom: 1px solid %3; }"
               "QFrame#legacyBanner { background: %2; border: none; border-bottom: 1px solid %3; }"
               "QFrame#statusBar { background: %2; border: none; border-top: 1px solid %3; }"
               "QFrame#inspectorPanel { background: %2; border: none; border-left: 1px solid %3; }"
               "QFrame#consoleArea { background: %2; border: none; border-top: 1px solid %3; }"
               "QFrame#legacyCard { background: %2; border: 1px solid %3; border-radius: 14px; }"
               "QFrame#issuesNotice { background: %9; border: none; border-bottom: 1px solid %10; }"
               "QLabel { background: transparent; border: none; color: %4; }"
               "QToolTip { background: %11; color: %4; border: none; border-radius: 6px; padding: 4px 8px; }"
               "QToolButton[iconButton=\"true\"] { background: transparent; border: none; border-radius: "
               "8px; }"
               "QToolButton[iconButton=\"true\"]:hover { background: %5; }"
               "QToolButton[crumb=\"true\"] { background: transparent; border: none; border-radius: 6px;"
               " padding: 4px 6px; color: %6; font-size: 13px; }"
               "QToolButton[crumb=\"true\"]:hover { background: %5; }"
               "QToolButton[crumb=\"true\"][current=\"true\"] { color: %4; font-weight: 700; }"
               "QPushButton { border: none; border-radius: 8px; padding: 6px 12px; font-size: 13px; }"
               "QPushButton[role=\"text\"] { background: transparent; color: %7; }"
               "QPushButton[role=\"text\"]:hover { background: %12; }"
               "QPushButton[role=\"filled\"] { background: %7; color: %8; font-weight: 600; }"
               "QPushButton[role=\"filled\"]:disabled { background: %3; color: %13; }"
               "QPushButton[role=\"chip\"] { background: transparent; padding: 1px 6px; border-radius: 6px;"
               " font-size: 11px; }"
               "QPushButton[role=\"chip\"]:hover { background: %5; }"
               "QPushButton#blueprintMenuButton { background: %1; border: 1px solid %14; border-radius: 8px;"
               " padding: 0px; }"
               "QPushButton#blueprintMenuButton:hover { border-color: %6; }"
               "QMenu { background: %11; border: 1px solid %14; border-radius: 10px; padding: 6px 0px; "
               "color: %4; }"
               "QMenu::item { padding: 7px 18px 7px 10px; background: transparent; }"
               "QMenu::item:selected { background: %5; }"
               "QMenu::separator { height: 1px; background: %3; margin: 5px 0px; }"
               "QMenu::icon { padding-left: 8px; }")
        .arg(css(kBackground), css(kPanel), css(kDivider), css(kText), hover, css(kSecondaryText),
             css(kAccent), css(kOnAccent), rgba(kAmber, 0.10))
        .arg(rgba(kAmber, 0.35), css(kRaised), rgba(kAccent, 0.10), css(kFaintText), css(kStrongBorder));
}

QString sheetStyle() {
    using namespace theme;
    return QStringLiteral(
               "QFrame#sheetCard { background: %1; border: 1px solid %2; border-radius: 14px; }"
               "QLabel { background: transparent; border: none; color: %3; }"
               "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; border: none; }"
               "QFrame[issueRow=\"true\"] { background: transparent; border: 1px solid %4; border-radius: "
               "10px; }"
               "QFrame[issueRow=\"true\"]:hover { background: %5; }"
               "QPushButton { border: none; border-radius: 8px; padding: 8px 16px; font-size: 13px; }"
               "QPushButton[role=\"text\"] { background: transparent; color: %6; }"
               "QPushButton[role=\"filled\"] { background: %6; color: %7; font-weight: 600; }"
               "QPushButton[role=\"filled\"]:disabled { background: %4; color: %8; }")
        .arg(css(kPanel), css(kStrongBorder), css(kText), css(kDivider), rgba(kText, 0.05), css(kAccent),
             css(kOnAccent), css(kFaintText));
}

// The issues sheet: a modal card over the window, dimming the rest.
class IssuesSheet : public ScrimDialog {
public:
    IssuesSheet(QWidget* parent, const std::optional<ValidationReport>& report, const AppLocalizations& l10n)
        : ScrimDialog(parent, QStringLiteral("issuesSheet"), QStringLiteral("sheetCard")) {
        setStyleSheet(sheetStyle());
        if (report) {
            issues_ = report->errors;
            issues_ += report->warnings;
        }

        QFrame* frame = card();
        auto* column = new QVBoxLayout(frame);
        column->setContentsMargins(24, 20, 24, 16);
        column->setSpacing(12);

        auto* titleRow = new QHBoxLayout;
        auto* title = textLabel("issuesSheetTitle", frame);
        title->setText(l10n.text(kSheetTitle));
        title->setFont(uiFont(16, QFont::DemiBold));
        titleRow->addWidget(title, 1);
        if (!issues_.isEmpty()) {
            // The model-repair dialog comes with its own issue.
            auto* resolve = textButton("issuesSheetResolve", "filled", frame);
            resolve->setText(l10n.text(kResolveModel));
            resolve->setEnabled(false);
            titleRow->addWidget(resolve);
        }
        column->addLayout(titleRow);

        auto* body = new QWidget(frame);
        body->setObjectName(QStringLiteral("issuesSheetBody"));
        body->setFixedWidth(kSheetBodyWidth);
        auto* bodyColumn = new QVBoxLayout(body);
        bodyColumn->setContentsMargins(0, 0, 0, 0);
        bodyColumn->setSpacing(8);
        if (!report) {
            auto* text = textLabel("issuesSheetNotValidated", body);
            text->setText(l10n.text(kNotValidated));
            text->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kSecondaryText)));
            bodyColumn->addWidget(text);
        } else if (issues_.isEmpty()) {
            auto* row = new QHBoxLayout;
            auto* check = iconLabel(body);
            check->setPixmap(iconPixmap(QStringLiteral("check_circle"), kSuccess, 20, devicePixelRatioF()));
            auto* text = textLabel("issuesSheetValid", body);
            text->setText(l10n.text(kValid));
            row->addWidget(check);
            row->addWidget(text, 1);
            bodyColumn->addLayout(row);
        } else {
            auto* hint = textLabel("issuesSheetHint", body);
            hint->setText(l10n.text(kSheetHint));
            hint->setWordWrap(true);
            hint->setFont(uiFont(12));
            hint->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kSecondaryText)));
            bodyColumn->addWidget(hint);

            auto* list = new QWidget;
            auto* rows = new QVBoxLayout(list);
            rows->setContentsMargins(0, 0, 0, 0);
            rows->setSpacing(6);
            for (int index = 0; index < issues_.size(); ++index)
                rows->addWidget(issueRow(index, list));
            rows->addStretch(1);
            auto* scroll = new QScrollArea(body);
            scroll->setObjectName(QStringLiteral("issuesSheetList"));
            scroll->setWidgetResizable(true);
            scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setWidget(list);
            scroll->setMinimumHeight(qMin(list->sizeHint().height(), 420));
            scroll->setMaximumHeight(420);
            bodyColumn->addWidget(scroll);
        }
        column->addWidget(body);

        auto* actions = new QHBoxLayout;
        actions->addStretch(1);
        auto* close = textButton("issuesSheetClose", "text", frame);
        close->setText(l10n.text(kClose));
        connect(close, &QPushButton::clicked, this, &QDialog::reject);
        actions->addWidget(close);
        column->addLayout(actions);
    }

    // The tapped issue, when a row was tapped.
    const ValidationIssue* chosen() const { return chosen_ >= 0 ? &issues_.at(chosen_) : nullptr; }

private:
    QWidget* issueRow(int index, QWidget* parent) {
        const ValidationIssue& issue = issues_.at(index);
        const bool isError = issue.severity == IssueSeverity::error;
        auto* row = new IssueRow(index, parent);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(12, 9, 10, 9);
        layout->setSpacing(10);
        auto* mark = iconLabel(row);
        mark->setPixmap(
            iconPixmap(isError ? QStringLiteral("error_outline") : QStringLiteral("warning_amber"),
                       isError ? theme::kError : theme::kAmber, 20, devicePixelRatioF()));
        layout->addWidget(mark, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* message = textLabel("issueMessage", row);
        message->setText(issue.message);
        message->setWordWrap(true);
        message->setFont(uiFont(13));
        message->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* code = textLabel("issueCode", row);
        code->setText(issue.code);
        QFont mono(QStringLiteral("monospace"));
        mono.setPixelSize(11);
        code->setFont(mono);
        code->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kFaintText)));
        code->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(message);
        texts->addWidget(code);
        layout->addLayout(texts, 1);
        auto* chevron = iconLabel(row);
        chevron->setPixmap(
            iconPixmap(QStringLiteral("chevron_right"), theme::kSecondaryText, 20, devicePixelRatioF()));
        layout->addWidget(chevron, 0, Qt::AlignVCenter);
        row->onTap = [this, index] {
            chosen_ = index;
            accept();
        };
        return row;
    }

    QList<ValidationIssue> issues_;
    int chosen_ = -1;
};

}  // namespace

struct EditorView::Ui {
    QHash<QString, QIcon> iconCache;
    QIcon iconOf(const QString& name, const QColor& colour, int size = 20) {
        const QString key =
            name + QLatin1Char('|') + colour.name(QColor::HexArgb) + QLatin1Char('|') + QString::number(size);
        auto found = iconCache.constFind(key);
        if (found != iconCache.constEnd()) return *found;
        return *iconCache.insert(key, icon(name, colour, size));
    }
    void setIcon(QAbstractButton* button, const QString& name, const QColor& colour, int size = 20) {
        const QString key = name + QLatin1Char('|') + colour.name(QColor::HexArgb);
        if (button->property("iconKey").toString() == key) return;
        button->setProperty("iconKey", key);
        button->setIcon(iconOf(name, colour, size));
    }

    QStackedWidget* stack = nullptr;

    QWidget* noEditorPage = nullptr;
    QLabel* noEditorText = nullptr;
    QPushButton* goToProjects = nullptr;

    EditorArea* editorArea = nullptr;
    QFrame* topBar = nullptr;
    QToolButton* back = nullptr;
    QWidget* breadcrumb = nullptr;
    QHBoxLayout* breadcrumbLayout = nullptr;
    QList<QToolButton*> crumbs;  // the project crumb, then one per container
    QList<QLabel*> chevrons;     // chevrons[i] precedes crumbs[i + 1]
    QStringList crumbIds;        // node id per container crumb
    QFrame* levelChip = nullptr;
    QLabel* levelIcon = nullptr;
    QLabel* levelText = nullptr;
    QString levelShown;
    QToolButton* deleteSelection = nullptr;
    QToolButton* validate = nullptr;
    QLabel* validateBadge = nullptr;
    QToolButton* flatView = nullptr;
    QToolButton* autoLayout = nullptr;
    QToolButton* multiSelect = nullptr;
    QToolButton* console = nullptr;
    QToolButton* importJson = nullptr;
    QToolButton* exportJson = nullptr;
    QToolButton* functionSets = nullptr;
    QToolButton* megaprompt = nullptr;
    QPushButton* blueprintMenuButton = nullptr;
    ElidedLabel* blueprintName = nullptr;
    QMenu* blueprintMenu = nullptr;
    QPushButton* saveButton = nullptr;

    QFrame* legacyBanner = nullptr;
    QLabel* legacyTitle = nullptr;
    ElidedLabel* legacyText = nullptr;
    QPushButton* goToPromptProject = nullptr;

    QFrame* notice = nullptr;
    ElidedLabel* noticeText = nullptr;
    QPushButton* seeList = nullptr;
    QPushButton* noticeResolve = nullptr;

    QWidget* legacyCardArea = nullptr;
    QLabel* legacyCardTitle = nullptr;
    QLabel* legacyCardText = nullptr;
    QPushButton* editDiagrams = nullptr;

    QWidget* middleRow = nullptr;
    QHBoxLayout* middleLayout = nullptr;
    QWidget* palette = nullptr;
    QWidget* canvas = nullptr;
    QFrame* inspector = nullptr;
    QFrame* consoleArea = nullptr;

    QFrame* statusBar = nullptr;
    QLabel* coreInfo = nullptr;
    QLabel* counts = nullptr;
    QPushButton* errorsChip = nullptr;
    QPushButton* warningsChip = nullptr;
    ElidedLabel* saveError = nullptr;
    QLabel* unsaved = nullptr;
};

EditorView::EditorView(AppState* state, QWidget* parent) : QWidget(parent), state_(state), ui_(new Ui) {
    setObjectName(QStringLiteral("editorView"));
    buildUi();
    connect(state_, &AppState::editorAboutToChange, this, [this] { unbindController(); });
    connect(state_, &AppState::changed, this, [this] { syncController(); });
    syncController();
}

EditorView::~EditorView() = default;

void EditorView::buildUi() {
    Ui& ui = *ui_;
    setFont(uiFont(13));
    setStyleSheet(baseStyle());
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    ui.stack = new QStackedWidget(this);
    root->addWidget(ui.stack);

    // No blueprint open.
    ui.noEditorPage = new QWidget;
    ui.noEditorPage->setObjectName(QStringLiteral("noEditorPage"));
    ui.noEditorPage->setAttribute(Qt::WA_StyledBackground);
    {
        auto* column = new QVBoxLayout(ui.noEditorPage);
        column->addStretch(1);
        auto* hub = iconLabel(ui.noEditorPage);
        hub->setPixmap(iconPixmap(QStringLiteral("hub"), theme::kFaintText, 56, devicePixelRatioF()));
        column->addWidget(hub, 0, Qt::AlignHCenter);
        column->addSpacing(12);
        ui.noEditorText = textLabel("noEditorText", ui.noEditorPage);
        ui.noEditorText->setFont(uiFont(15));
        ui.noEditorText->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kSecondaryText)));
        column->addWidget(ui.noEditorText, 0, Qt::AlignHCenter);
        column->addSpacing(12);
        ui.goToProjects = textButton("goToProjects", "filled", ui.noEditorPage);
        connect(ui.goToProjects, &QPushButton::clicked, this, [this] { state_->setView(AppView::projects); });
        column->addWidget(ui.goToProjects, 0, Qt::AlignHCenter);
        column->addStretch(1);
    }
    ui.stack->addWidget(ui.noEditorPage);

    ui.editorArea = new EditorArea(nullptr);
    ui.editorArea->setAttribute(Qt::WA_StyledBackground);
    ui.editorArea->onKey = [this](const QKeyEvent& event) { return handleEditorKey(event); };
    ui.stack->addWidget(ui.editorArea);
    auto* column = new QVBoxLayout(ui.editorArea);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Top bar.
    ui.topBar = new QFrame(ui.editorArea);
    ui.topBar->setObjectName(QStringLiteral("topBar"));
    ui.topBar->setFixedHeight(kTopBarHeight);
    {
        auto* row = new QHBoxLayout(ui.topBar);
        row->setContentsMargins(8, 0, 12, 0);
        row->setSpacing(2);
        ui.back = iconButton("backButton", ui.topBar);
        ui.setIcon(ui.back, QStringLiteral("arrow_back"), theme::kSecondaryText);
        connect(ui.back, &QToolButton::clicked, this, [this] { state_->setView(AppView::projects); });
        row->addWidget(ui.back);
        row->addSpacing(4);

        ui.breadcrumb = new QWidget(ui.topBar);
        ui.breadcrumb->setObjectName(QStringLiteral("breadcrumb"));
        ui.breadcrumbLayout = new QHBoxLayout(ui.breadcrumb);
        ui.breadcrumbLayout->setContentsMargins(0, 0, 0, 0);
        ui.breadcrumbLayout->setSpacing(0);
        row->addWidget(ui.breadcrumb, 0);
        row->addSpacing(8);

        ui.levelChip = new QFrame(ui.topBar);
        ui.levelChip->setObjectName(QStringLiteral("levelChip"));
        auto* chipRow = new QHBoxLayout(ui.levelChip);
        chipRow->setContentsMargins(8, 3, 10, 3);
        chipRow->setSpacing(5);
        ui.levelIcon = iconLabel(ui.levelChip);
        ui.levelText = textLabel("levelChipText", ui.levelChip);
        ui.levelText->setFont(uiFont(12, QFont::DemiBold));
        chipRow->addWidget(ui.levelIcon);
        chipRow->addWidget(ui.levelText);
        ui.levelChip->setFixedHeight(24);
        row->addWidget(ui.levelChip, 0, Qt::AlignVCenter);
        row->addStretch(1);

        ui.deleteSelection = iconButton("deleteSelectionButton", ui.topBar);
        ui.setIcon(ui.deleteSelection, QStringLiteral("delete_outline"), theme::kError);
        connect(ui.deleteSelection, &QToolButton::clicked, this, [this] {
            if (controller_) controller_->deleteSelection();
        });
        row->addWidget(ui.deleteSelection);

        ui.validate = iconButton("validateButton", ui.topBar);
        ui.validateBadge = textLabel("validateBadge", ui.validate);
        ui.validateBadge->setAlignment(Qt::AlignCenter);
        ui.validateBadge->setFont(uiFont(9, QFont::Bold));
        ui.validateBadge->setAttribute(Qt::WA_TransparentForMouseEvents);
        ui.validateBadge->setGeometry(18, 2, 15, 13);
        connect(ui.validate, &QToolButton::clicked, this, [this] { validate(); });
        row->addWidget(ui.validate);

        ui.flatView = iconButton("flatViewButton", ui.topBar);
        connect(ui.flatView, &QToolButton::clicked, this, [this] {
            if (controller_) controller_->toggleFlatView();
        });
        row->addWidget(ui.flatView);

        ui.autoLayout = iconButton("autoLayoutButton", ui.topBar);
        ui.setIcon(ui.autoLayout, QStringLiteral("account_tree"), theme::kSecondaryText);
        connect(ui.autoLayout, &QToolButton::clicked, this, [this] {
            if (controller_) controller_->autoLayout();
        });
        row->addWidget(ui.autoLayout);

        ui.multiSelect = iconButton("multiSelectButton", ui.topBar);
        connect(ui.multiSelect, &QToolButton::clicked, this, [this] {
            if (controller_) controller_->toggleSelectionMode();
        });
        row->addWidget(ui.multiSelect);

        // The simulation console, the function sets and the megaprompt come
        // with their own issues.
        ui.console = iconButton("consoleButton", ui.topBar);
        ui.console->setEnabled(false);
        row->addWidget(ui.console);

        ui.importJson = iconButton("importButton", ui.topBar);
        ui.setIcon(ui.importJson, QStringLiteral("file_upload"), theme::kSecondaryText);
        connect(ui.importJson, &QToolButton::clicked, this, [this] { importJson(); });
        row->addWidget(ui.importJson);

        ui.exportJson = iconButton("exportButton", ui.topBar);
        ui.setIcon(ui.exportJson, QStringLiteral("file_download"), theme::kSecondaryText);
        connect(ui.exportJson, &QToolButton::clicked, this, [this] { exportJson(); });
        row->addWidget(ui.exportJson);

        ui.functionSets = iconButton("functionSetsButton", ui.topBar);
        ui.functionSets->setEnabled(false);
        row->addWidget(ui.functionSets);

        ui.megaprompt = iconButton("megapromptButton", ui.topBar);
        ui.setIcon(ui.megaprompt, QStringLiteral("auto_awesome"), theme::kAccent);
        ui.megaprompt->setEnabled(false);
        row->addWidget(ui.megaprompt);
        row->addSpacing(8);

        ui.blueprintMenuButton = textButton("blueprintMenuButton", "menu", ui.topBar);
        ui.blueprintMenuButton->setFixedHeight(34);
        auto* menuRow = new QHBoxLayout(ui.blueprintMenuButton);
        menuRow->setContentsMargins(10, 0, 6, 0);
        menuRow->setSpacing(6);
        auto* documentIcon = iconLabel(ui.blueprintMenuButton);
        documentIcon->setPixmap(
            iconPixmap(QStringLiteral("description"), theme::kSecondaryText, 18, devicePixelRatioF()));
        ui.blueprintName = new ElidedLabel(QStringLiteral("blueprintMenuName"), ui.blueprintMenuButton);
        ui.blueprintName->setToolTipFollowsText(true);
        ui.blueprintName->setAttribute(Qt::WA_TransparentForMouseEvents);
        ui.blueprintName->setMaximumWidth(kBlueprintNameMaxWidth);
        ui.blueprintName->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto* arrow = iconLabel(ui.blueprintMenuButton);
        arrow->setPixmap(
            iconPixmap(QStringLiteral("arrow_drop_down"), theme::kSecondaryText, 20, devicePixelRatioF()));
        menuRow->addWidget(documentIcon);
        menuRow->addWidget(ui.blueprintName);
        menuRow->addWidget(arrow);
        ui.blueprintMenu = new QMenu(this);
        ui.blueprintMenu->setObjectName(QStringLiteral("blueprintMenu"));
        connect(ui.blueprintMenu, &QMenu::aboutToShow, this, [this] { populateBlueprintMenu(); });
        connect(ui.blueprintMenuButton, &QPushButton::clicked, this, [this] {
            ui_->blueprintMenu->popup(
                ui_->blueprintMenuButton->mapToGlobal(QPoint(0, ui_->blueprintMenuButton->height() + 4)));
        });
        row->addWidget(ui.blueprintMenuButton);
        row->addSpacing(8);

        ui.saveButton = textButton("saveButton", "save", ui.topBar);
        ui.saveButton->setFixedHeight(34);
        ui.saveButton->setIconSize(QSize(18, 18));
        connect(ui.saveButton, &QPushButton::clicked, this, [this] { save(); });
        row->addWidget(ui.saveButton);
    }
    column->addWidget(ui.topBar);

    // Legacy banner.
    ui.legacyBanner = new QFrame(ui.editorArea);
    ui.legacyBanner->setObjectName(QStringLiteral("legacyBanner"));
    ui.legacyBanner->setFixedHeight(34);
    {
        auto* row = new QHBoxLayout(ui.legacyBanner);
        row->setContentsMargins(14, 0, 8, 0);
        row->setSpacing(8);
        auto* info = iconLabel(ui.legacyBanner);
        info->setPixmap(
            iconPixmap(QStringLiteral("info_outline"), theme::kSecondary, 16, devicePixelRatioF()));
        row->addWidget(info);
        ui.legacyTitle = textLabel("legacyBannerTitle", ui.legacyBanner);
        ui.legacyTitle->setFont(uiFont(12, QFont::Bold));
        row->addWidget(ui.legacyTitle);
        ui.legacyText = new ElidedLabel(QStringLiteral("legacyBannerText"), ui.legacyBanner);
        ui.legacyText->setToolTipFollowsText(true);
        ui.legacyText->setFont(uiFont(12));
        ui.legacyText->setColour(theme::kSecondaryText);
        row->addWidget(ui.legacyText, 1);
        ui.goToPromptProject = textButton("goToPromptProject", "text", ui.legacyBanner);
        ui.goToPromptProject->setStyleSheet(QStringLiteral("padding: 3px 10px; font-size: 12px;"));
        connect(ui.goToPromptProject, &QPushButton::clicked, this,
                [this] { state_->setView(AppView::promptproject); });
        row->addWidget(ui.goToPromptProject);
    }
    column->addWidget(ui.legacyBanner);

    // Open-issues notice.
    ui.notice = new QFrame(ui.editorArea);
    ui.notice->setObjectName(QStringLiteral("issuesNotice"));
    ui.notice->setFixedHeight(42);
    {
        auto* row = new QHBoxLayout(ui.notice);
        row->setContentsMargins(14, 0, 10, 0);
        row->setSpacing(10);
        auto* warning = iconLabel(ui.notice);
        warning->setPixmap(
            iconPixmap(QStringLiteral("warning_amber"), theme::kAmber, 18, devicePixelRatioF()));
        row->addWidget(warning);
        ui.noticeText = new ElidedLabel(QStringLiteral("issuesNoticeText"), ui.notice);
        ui.noticeText->setToolTipFollowsText(true);
        ui.noticeText->setFont(uiFont(13));
        ui.noticeText->setColour(theme::kAmber);
        row->addWidget(ui.noticeText, 1);
        ui.seeList = textButton("seeListButton", "text", ui.notice);
        ui.seeList->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; }").arg(theme::css(theme::kAmber)));
        connect(ui.seeList, &QPushButton::clicked, this, [this] { openIssuesSheet(); });
        row->addWidget(ui.seeList);
        // The model-repair dialog comes with its own issue.
        ui.noticeResolve = textButton("noticeResolveButton", "filled", ui.notice);
        ui.noticeResolve->setEnabled(false);
        row->addWidget(ui.noticeResolve);
    }
    column->addWidget(ui.notice);

    // Blueprint without nodes.
    ui.legacyCardArea = new QWidget(ui.editorArea);
    ui.legacyCardArea->setObjectName(QStringLiteral("legacyCardArea"));
    ui.legacyCardArea->setAttribute(Qt::WA_StyledBackground);
    {
        auto* outer = new QVBoxLayout(ui.legacyCardArea);
        outer->addStretch(1);
        auto* card = new QFrame(ui.legacyCardArea);
        card->setObjectName(QStringLiteral("legacyCard"));
        card->setMaximumWidth(kLegacyCardMaxWidth);
        auto* inner = new QVBoxLayout(card);
        inner->setContentsMargins(28, 26, 28, 26);
        inner->setSpacing(12);
        auto* hub = iconLabel(card);
        hub->setPixmap(iconPixmap(QStringLiteral("hub"), theme::kSecondary, 40, devicePixelRatioF()));
        inner->addWidget(hub, 0, Qt::AlignHCenter);
        ui.legacyCardTitle = textLabel("legacyCardTitle", card);
        ui.legacyCardTitle->setFont(uiFont(17, QFont::DemiBold));
        ui.legacyCardTitle->setAlignment(Qt::AlignCenter);
        ui.legacyCardTitle->setWordWrap(true);
        inner->addWidget(ui.legacyCardTitle);
        ui.legacyCardText = textLabel("legacyCardText", card);
        ui.legacyCardText->setFont(uiFont(13));
        ui.legacyCardText->setAlignment(Qt::AlignCenter);
        ui.legacyCardText->setWordWrap(true);
        ui.legacyCardText->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kSecondaryText)));
        inner->addWidget(ui.legacyCardText);
        inner->addSpacing(4);
        ui.editDiagrams = textButton("editDesignDiagrams", "filled", card);
        connect(ui.editDiagrams, &QPushButton::clicked, this,
                [this] { state_->showDesign(QStringLiteral("diagrams")); });
        inner->addWidget(ui.editDiagrams, 0, Qt::AlignHCenter);
        // Centred, as wide as the area allows up to its limit; the wrapped
        // text then gets the height it needs.
        card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto* centre = new QHBoxLayout;
        centre->addStretch(1);
        centre->addWidget(card, 100);
        centre->addStretch(1);
        outer->addLayout(centre);
        outer->addStretch(1);
    }
    column->addWidget(ui.legacyCardArea, 1);

    // Palette | canvas | inspector.
    ui.middleRow = new QWidget(ui.editorArea);
    ui.middleRow->setObjectName(QStringLiteral("middleRow"));
    ui.middleRow->setAttribute(Qt::WA_StyledBackground);
    ui.middleLayout = new QHBoxLayout(ui.middleRow);
    ui.middleLayout->setContentsMargins(0, 0, 0, 0);
    ui.middleLayout->setSpacing(0);
    // The inspector comes with its own issue; its column is kept.
    ui.inspector = new QFrame(ui.middleRow);
    ui.inspector->setObjectName(QStringLiteral("inspectorPanel"));
    ui.inspector->setFixedWidth(kInspectorWidth);
    ui.middleLayout->addWidget(ui.inspector);
    column->addWidget(ui.middleRow, 1);

    // The simulation console comes with its own issue; its area follows consoleOpen.
    ui.consoleArea = new QFrame(ui.editorArea);
    ui.consoleArea->setObjectName(QStringLiteral("consoleArea"));
    ui.consoleArea->setFixedHeight(220);
    column->addWidget(ui.consoleArea);

    // Status bar.
    ui.statusBar = new QFrame(ui.editorArea);
    ui.statusBar->setObjectName(QStringLiteral("statusBar"));
    ui.statusBar->setFixedHeight(kStatusBarHeight);
    {
        auto* row = new QHBoxLayout(ui.statusBar);
        row->setContentsMargins(12, 0, 14, 0);
        row->setSpacing(6);
        const QFont small = uiFont(11);
        auto* chip = iconLabel(ui.statusBar);
        chip->setPixmap(iconPixmap(QStringLiteral("memory"), theme::kFaintText, 14, devicePixelRatioF()));
        row->addWidget(chip);
        ui.coreInfo = textLabel("coreInfoLabel", ui.statusBar);
        ui.coreInfo->setFont(small);
        ui.coreInfo->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kSecondaryText)));
        row->addWidget(ui.coreInfo);
        row->addSpacing(14);
        ui.counts = textLabel("countsLabel", ui.statusBar);
        ui.counts->setFont(small);
        ui.counts->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kSecondaryText)));
        row->addWidget(ui.counts);
        row->addSpacing(10);
        ui.errorsChip = textButton("errorsChip", "chip", ui.statusBar);
        ui.errorsChip->setFont(small);
        connect(ui.errorsChip, &QPushButton::clicked, this, [this] { openIssuesSheet(); });
        row->addWidget(ui.errorsChip);
        ui.warningsChip = textButton("warningsChip", "chip", ui.statusBar);
        ui.warningsChip->setFont(small);
        connect(ui.warningsChip, &QPushButton::clicked, this, [this] { openIssuesSheet(); });
        row->addWidget(ui.warningsChip);
        row->addStretch(1);
        ui.saveError = new ElidedLabel(QStringLiteral("saveErrorLabel"), ui.statusBar);
        ui.saveError->setToolTipFollowsText(true);
        ui.saveError->setFont(small);
        ui.saveError->setColour(theme::kError);
        row->addWidget(ui.saveError, 1);
        row->addSpacing(12);
        ui.unsaved = textLabel("unsavedLabel", ui.statusBar);
        ui.unsaved->setFont(small);
        row->addWidget(ui.unsaved);
    }
    column->addWidget(ui.statusBar);
}

void EditorView::syncController() {
    if (state_->editor() != controller_) {
        bindController(state_->editor());
    } else {
        refresh();
    }
}

void EditorView::bindController(EditorController* controller) {
    unbindController();
    controller_ = controller;
    Ui& ui = *ui_;
    if (controller_) {
        connect(controller_, &EditorController::changed, this, [this] { refresh(); });
        ui.palette = new Palette(controller_, ui.middleRow);
        ui.canvas = new BlueprintCanvas(controller_, ui.middleRow);
        ui.middleLayout->insertWidget(0, ui.palette);
        ui.middleLayout->insertWidget(1, ui.canvas, 1);
    }
    editorShown_ = false;
    refresh();
}

void EditorView::unbindController() {
    Ui& ui = *ui_;
    if (controller_) disconnect(controller_, nullptr, this, nullptr);
    controller_ = nullptr;
    // The canvas and the palette hold the controller: they go with it. Neither
    // is on the call stack when the controller is replaced.
    delete ui.canvas;
    delete ui.palette;
    ui.canvas = nullptr;
    ui.palette = nullptr;
}

void EditorView::refresh() {
    Ui& ui = *ui_;
    const AppLocalizations& l10n = AppLocalizations::of(this);
    if (!controller_) {
        setTextIfChanged(ui.noEditorText, l10n.text(kNoEditor));
        ui.goToProjects->setText(l10n.text(kGoToProjects));
        ui.stack->setCurrentWidget(ui.noEditorPage);
        editorShown_ = false;
        return;
    }
    ui.stack->setCurrentWidget(ui.editorArea);
    const bool hasNodes = !controller_->blueprint.nodes.isEmpty();

    ui.legacyTitle->setText(l10n.text(kLegacyTitle));
    ui.legacyText->setText(QStringLiteral(" · ") + l10n.text(kLegacyText));
    ui.goToPromptProject->setText(l10n.text(kGoToPromptProject));
    ui.legacyCardTitle->setText(l10n.text(kNoNodesTitle));
    ui.legacyCardText->setText(l10n.text(kNoNodesText));
    ui.editDiagrams->setText(l10n.text(kEditDiagrams));

    ui.legacyCardArea->setVisible(!hasNodes);
    ui.middleRow->setVisible(hasNodes);
    ui.consoleArea->setVisible(hasNodes && controller_->consoleOpen);
    refreshTopBar();
    refreshNotice();
    refreshStatusBar();

    if (hasNodes && !editorShown_) {
        editorShown_ = true;
        if (isVisible()) ui.editorArea->setFocus(Qt::OtherFocusReason);
    } else if (!hasNodes) {
        editorShown_ = false;
    }
    scheduleValidation();
}

void EditorView::refreshTopBar() {
    Ui& ui = *ui_;
    const AppLocalizations& l10n = AppLocalizations::of(this);
    EditorController& editor = *controller_;

    // Breadcrumb: the project, then each container down to the current level.
    // Buttons are reused, never deleted here: a crumb's own click may be what
    // notified.
    const QList<const BlueprintNode*> path = editor.breadcrumb();
    const int needed = int(path.size()) + 1;
    while (ui.crumbs.size() < needed) {
        const int index = int(ui.crumbs.size());
        if (index > 0) {
            auto* chevron = iconLabel(ui.breadcrumb);
            chevron->setPixmap(
                iconPixmap(QStringLiteral("chevron_right"), theme::kFaintText, 18, devicePixelRatioF()));
            ui.breadcrumbLayout->addWidget(chevron);
            ui.chevrons.append(chevron);
        }
        auto* crumb = new QToolButton(ui.breadcrumb);
        crumb->setObjectName(QStringLiteral("crumb%1").arg(index));
        crumb->setProperty("crumb", true);
        crumb->setCursor(Qt::PointingHandCursor);
        crumb->setFocusPolicy(Qt::NoFocus);
        connect(crumb, &QToolButton::clicked, this, [this, index] {
            if (!controller_) return;
            if (index == 0) {
                controller_->goToRoot();
            } else if (index - 1 < ui_->crumbIds.size()) {
                controller_->enterContainer(ui_->crumbIds.at(index - 1));
            }
        });
        ui.breadcrumbLayout->addWidget(crumb);
        ui.crumbs.append(crumb);
    }
    ui.crumbIds.clear();
    const QFontMetrics crumbMetrics(uiFont(13, QFont::Bold));
    for (int index = 0; index < ui.crumbs.size(); ++index) {
        QToolButton* crumb = ui.crumbs.at(index);
        const bool shown = index < needed;
        crumb->setVisible(shown);
        if (index > 0) ui.chevrons.at(index - 1)->setVisible(shown);
        if (!shown) continue;
        QString name;
        if (index == 0) {
            name = state_->project() ? state_->project()->name : l10n.text(kProjects);
        } else {
            name = path.at(index - 1)->name;
            ui.crumbIds.append(path.at(index - 1)->id);
        }
        // QToolButton reads "&" as a mnemonic.
        QString shownName = crumbMetrics.elidedText(name, Qt::ElideRight, 220);
        shownName.replace(QLatin1Char('&'), QStringLiteral("&&"));
        if (crumb->text() != shownName) crumb->setText(shownName);
        crumb->setToolTip(name);
        const bool current = index == needed - 1;
        if (crumb->property("current").toBool() != current) {
            crumb->setProperty("current", current);
            crumb->style()->unpolish(crumb);
            crumb->style()->polish(crumb);
        }
    }

    // Level chip.
    const QString level = editor.level();
    if (ui.levelShown != level) {
        ui.levelShown = level;
        const QColor tint = levelColour(level);
        ui.levelIcon->setPixmap(iconPixmap(QStringLiteral("layers"), tint, 15, devicePixelRatioF()));
        ui.levelChip->setStyleSheet(
            QStringLiteral("QFrame#levelChip { background: %1; border: 1px solid %2; border-radius: 12px; }"
                           "QLabel { color: %3; }")
                .arg(rgba(tint, 0.14), rgba(tint, 0.45), theme::css(tint)));
    }
    setTextIfChanged(ui.levelText, levelLabel(l10n, level));

    // Icon buttons.
    const bool selected = editor.selectedNodeId.has_value() || editor.selectedConnectionId.has_value();
    ui.deleteSelection->setVisible(selected);
    ui.deleteSelection->setToolTip(l10n.text(kDeleteSelection));

    const int errors = editor.report ? int(editor.report->errors.size()) : 0;
    const int issues = editor.report ? errors + int(editor.report->warnings.size()) : 0;
    const QColor validateColour = errors > 0 ? theme::kAmber : theme::kSecondaryText;
    ui.setIcon(ui.validate, QStringLiteral("checklist"), validateColour);
    ui.validate->setToolTip(l10n.text(kValidate));
    ui.validateBadge->setVisible(issues > 0);
    setTextIfChanged(ui.validateBadge, issues > 99 ? QStringLiteral("99+") : QString::number(issues));
    ui.validateBadge->setFixedWidth(issues > 9 ? 20 : 15);
    ui.validateBadge->move(issues > 9 ? 14 : 18, 2);
    setSheet(ui.validateBadge, QStringLiteral("QLabel { background: %1; color: %2; border-radius: 6px; }")
                                   .arg(theme::css(validateColour), theme::css(theme::kBackground)));

    ui.setIcon(ui.flatView, QStringLiteral("layers"),
               editor.flatView ? theme::kAccent : theme::kSecondaryText);
    ui.flatView->setToolTip(l10n.text(kFlatView));
    ui.autoLayout->setToolTip(l10n.text(kAutoLayout));
    ui.setIcon(ui.multiSelect, QStringLiteral("select_all"),
               editor.selectionMode ? theme::kAccent : theme::kSecondaryText);
    ui.multiSelect->setToolTip(l10n.text(kMultiSelect));
    ui.setIcon(ui.console, QStringLiteral("terminal"),
               editor.consoleOpen ? theme::kAccent : theme::kSecondaryText);
    ui.console->setToolTip(l10n.text(kConsole));
    ui.importJson->setToolTip(l10n.text(kImport));
    ui.exportJson->setToolTip(l10n.text(kExport));
    ui.setIcon(ui.functionSets, QStringLiteral("workspaces"),
               editor.assistSet ? theme::kAmber : theme::kSecondaryText);
    ui.functionSets->setToolTip(l10n.text(kFunctionSets));
    ui.megaprompt->setToolTip(l10n.text(kMegaprompt));

    // Blueprint menu and save button.
    ui.blueprintName->setText(editor.blueprint.name);
    // The button's layout sizes it, so the name gets the width it needs up to its limit.
    const int nameWidth = qMin(ui.blueprintName->fontMetrics().horizontalAdvance(editor.blueprint.name) + 2,
                               kBlueprintNameMaxWidth);
    if (ui.blueprintName->minimumWidth() != nameWidth || ui.blueprintMenuButton->minimumWidth() == 0) {
        ui.blueprintName->setFixedWidth(nameWidth);
        ui.blueprintMenuButton->setFixedWidth(ui.blueprintMenuButton->layout()->sizeHint().width());
    }
    ui.blueprintMenuButton->setToolTip(l10n.text(kBlueprintMenu));
    const QString saveText = editor.dirty ? l10n.text(kSaveDirty) : l10n.text(kSaved);
    if (ui.saveButton->text() != saveText) ui.saveButton->setText(saveText);
    ui.saveButton->setEnabled(!editor.saving);
    if (editor.saving) {
        ui.saveButton->setProperty("iconKey", QString());
        ui.saveButton->setIcon(ringIcon(theme::kSecondaryText, 18));
    } else {
        ui.setIcon(ui.saveButton, QStringLiteral("save"),
                   editor.dirty ? theme::kOnAccent : theme::kSecondaryText, 18);
    }
    setSheet(ui.saveButton,
             editor.dirty && !editor.saving
                 ? QStringLiteral(
                       "QPushButton { background: %1; color: %2; font-weight: 600; padding: 0px 14px; }")
                       .arg(theme::css(theme::kAccent), theme::css(theme::kOnAccent))
                 : QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2;"
                                  " padding: 0px 14px; }")
                       .arg(theme::css(theme::kSecondaryText), theme::css(theme::kStrongBorder)));
}

void EditorView::refreshNotice() {
    Ui& ui = *ui_;
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const auto& report = controller_->report;
    const qint64 issues = report ? report->errors.size() + report->warnings.size() : 0;
    ui.notice->setVisible(!controller_->blueprint.nodes.isEmpty() && issues > 0);
    ui.noticeText->setText(l10n.plural(issues, kUnresolved) + l10n.text(kNoticeTail));
    ui.seeList->setText(l10n.text(kSeeList));
    ui.noticeResolve->setText(l10n.text(kResolveModel));
}

void EditorView::refreshStatusBar() {
    Ui& ui = *ui_;
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const EditorController& editor = *controller_;

    const auto& info = state_->coreInfo();
    const QString coreVersion = info && !info->coreVersion.isEmpty() ? info->coreVersion : kMissing;
    const QString abiVersion = info ? QString::number(info->abiVersion) : kMissing;
    setTextIfChanged(ui.coreInfo, l10n.text(kCore) + coreVersion + QStringLiteral(" · ABI ") + abiVersion);

    const Blueprint& blueprint = editor.blueprint;
    setTextIfChanged(ui.counts, QString::number(blueprint.nodes.size()) + l10n.text(kNodes) +
                                    QString::number(blueprint.connections.size()) + l10n.text(kConnections) +
                                    QString::number(blueprint.revision));

    const qsizetype errors = editor.report ? editor.report->errors.size() : 0;
    const qsizetype warnings = editor.report ? editor.report->warnings.size() : 0;
    const QString errorsText =
        errors > 0 ? QString::number(errors) + l10n.text(kErrors) : l10n.text(kNoErrors);
    if (ui.errorsChip->text() != errorsText) ui.errorsChip->setText(errorsText);
    setSheet(
        ui.errorsChip,
        QStringLiteral("QPushButton { color: %1; }").arg(theme::css(errors > 0 ? theme::kError : kSuccess)));
    ui.warningsChip->setVisible(warnings > 0);
    const QString warningsText = QString::number(warnings) + l10n.text(kWarnings);
    if (ui.warningsChip->text() != warningsText) ui.warningsChip->setText(warningsText);
    setSheet(ui.warningsChip, QStringLiteral("QPushButton { color: %1; }").arg(theme::css(theme::kAmber)));

    ui.saveError->setVisible(editor.saveError.has_value());
    ui.saveError->setText(editor.saveError.value_or(QString()));
    setTextIfChanged(ui.unsaved, editor.dirty ? l10n.text(kUnsaved) : l10n.text(kSaved));
    setSheet(ui.unsaved,
             QStringLiteral("color: %1;").arg(theme::css(editor.dirty ? theme::kAmber : theme::kFaintText)));
}

void EditorView::scheduleValidation() {
    if (!controller_ || validationQueued_) return;
    if (controller_->validatedBlueprintId == controller_->blueprint.id) return;
    validationQueued_ = true;
    // After the current frame, and only if the ids still differ then.
    QTimer::singleShot(0, this, [this] {
        validationQueued_ = false;
        if (!controller_ || controller_->validatedBlueprintId == controller_->blueprint.id) return;
        try {
            controller_->runValidation();
        } catch (const std::exception& error) {
            showMessage(messageOf(error));
        }
    });
}

bool EditorView::handleEditorKey(const QKeyEvent& event) {
    if (!controller_ || controller_->blueprint.nodes.isEmpty()) return false;
    if (event.key() == Qt::Key_S && (event.modifiers() & Qt::ControlModifier)) {
        save();
        return true;
    }
    if (event.key() == Qt::Key_Escape) {
        if (controller_->pendingSourceId) {
            controller_->cancelPending();
        } else {
            controller_->clearSelection();
        }
        return true;
    }
    return false;
}

void EditorView::save() {
    if (!controller_ || controller_->saving) return;
    // The core's refusal lands in saveError; anything else ends here.
    try {
        controller_->save();
    } catch (const std::exception& error) {
        showMessage(messageOf(error));
    }
}

void EditorView::validate() {
    if (!controller_) return;
    try {
        controller_->runValidation();
    } catch (const std::exception& error) {
        showMessage(messageOf(error));
        return;
    }
    openIssuesSheet();
}

void EditorView::openIssuesSheet() {
    if (!controller_) return;
    IssuesSheet sheet(this, controller_->report, AppLocalizations::of(this));
    sheet.run();
    const ValidationIssue* issue = sheet.chosen();
    if (!issue || !controller_) return;
    if (issue->nodeId) {
        controller_->requestFocus(*issue->nodeId);
    } else if (issue->connectionId) {
        controller_->selectConnection(*issue->connectionId);
    }
    // The model-repair dialog opens here once it exists.
}

void EditorView::importJson() {
    if (!controller_ || !guardUnsavedEdits(this, *state_) || !controller_) return;
    const QPointer<EditorView> self(this);
    try {
        const bool imported = controller_->importFromFile(this);
        if (imported && self && isVisible()) showMessage(AppLocalizations::of(this).text(kImported));
    } catch (const std::exception& error) {
        if (self) showMessage(messageOf(error));
    }
}

void EditorView::exportJson() {
    if (!controller_) return;
    const QPointer<EditorView> self(this);
    try {
        const std::optional<QString> path = controller_->exportToFile(this);
        if (path && self && isVisible()) showMessage(AppLocalizations::of(this).text(kExported) + *path);
    } catch (const std::exception& error) {
        if (self) showMessage(messageOf(error));
    }
}

void EditorView::populateBlueprintMenu() {
    Ui& ui = *ui_;
    const AppLocalizations& l10n = AppLocalizations::of(this);
    ui.blueprintMenu->clear();
    const QString openId = controller_ ? controller_->blueprint.id : QString();
    for (const BlueprintSummary& summary : state_->blueprints()) {
        const bool open = summary.id == openId;
        QString label = summary.name;
        label.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* action = ui.blueprintMenu->addAction(
            ui.iconOf(open ? QStringLiteral("check") : QStringLiteral("description"),
                      open ? theme::kAccent : theme::kSecondaryText, 18),
            label);
        action->setObjectName(QStringLiteral("blueprintEntry"));
        action->setData(summary.id);
        const QString id = summary.id;
        connect(action, &QAction::triggered, this, [this, id] { chooseBlueprint(id); });
    }
    ui.blueprintMenu->addSeparator();
    QAction* create = ui.blueprintMenu->addAction(ui.iconOf(QStringLiteral("add"), theme::kAccent, 18),
                                                  l10n.text(kNewBlueprint));
    create->setObjectName(QStringLiteral("newBlueprintEntry"));
    connect(create, &QAction::triggered, this, [this] { newBlueprint(); });
}

void EditorView::chooseBlueprint(const QString& blueprintId) {
    // The open one too: opening it again reloads it and drops the edits.
    if (!guardUnsavedEdits(this, *state_)) return;
    try {
        state_->openBlueprint(blueprintId);
    } catch (const std::exception& error) {
        showMessage(messageOf(error));
        syncController();
    }
}

void EditorView::newBlueprint() {
    if (!guardUnsavedEdits(this, *state_)) return;
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const std::optional<QString> name = promptText(this, l10n.text(kNewBlueprint), l10n.text(kBlueprintName));
    if (!name) return;
    try {
        state_->createBlueprint(*name);
    } catch (const std::exception& error) {
        showMessage(messageOf(error));
        syncController();
    }
}

void EditorView::showMessage(const QString& message) {
    showSnackBar(this, message);
}

void EditorView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        refresh();
    }
    QWidget::changeEvent(event);
}

void EditorView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (controller_ && !controller_->blueprint.nodes.isEmpty())
        ui_->editorArea->setFocus(Qt::OtherFocusReason);
}

}  // namespace vx::app
