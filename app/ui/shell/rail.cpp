/*
 * Builds the narrow navigation column: logo, scrolling list of grouped entries, language menu
 * button and a footer that checks for updates. Entries store no active flag; they work it out from
 * the application state's view when painted. A click acts on that state, and its changed signal
 * repaints the entries and lets the rail scroll the active one into sight. Two overlay cues follow
 * the scroll bar's value and range. On a language change the widgets refresh their own texts, and
 * the rail then measures the list again from the event loop.
 */
#include "ui/shell/rail.h"

#include <QActionGroup>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "services/asset_path.h"
#include "services/update_service.h"
#include "state/app_state.h"
#include "state/locale_controller.h"
#include "ui/common/dialogs.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/shell/blueprint_entry.h"
#include "ui/shell/root_shell.h"
#include "ui/update/update_dialog.h"

namespace vx::app {

namespace {

constexpr Text kGroupProject{"Project", "Proyecto"};
constexpr Text kGroupLibrary{"Library", "Biblioteca"};
constexpr Text kGroupAi{"AI assistance", "Asistencia IA"};
constexpr Text kProjects{"Projects", "Proyectos"};
constexpr Text kArchitecture{"Architecture", "Arquitectura"};
constexpr Text kStudio{"Studio", "Estudio"};
constexpr Text kTemplates{"Templates", "Plantillas"};
constexpr Text kCodePieces{"Code pieces", "Piezas de código"};
constexpr Text kToolchains{"Environments", "Entornos"};
constexpr Text kBlueprint{"Blueprint", "Blueprint"};
constexpr Text kExplorer{"Explorer", "Explorador"};
constexpr Text kAi{"AI", "IA"};
constexpr Text kRoom{"Room", "Sala"};
constexpr Text kAgent{"Agent", "Agente"};
constexpr Text kCentre{"Centre", "Centro"};
constexpr Text kChangeLanguage{"Change language", "Cambiar idioma"};
constexpr Text kEnglish{"English", "Inglés"};
constexpr Text kSpanish{"Spanish", "Español"};
constexpr Text kTapToCheck{"tap to check", "tocar para buscar"};
// The version number goes between this text and the next, so the spaces at their inner ends are
// part of the sentence.
constexpr Text kUpToDateStart{"Vermilux Studio ", "Vermilux Studio "};
constexpr Text kUpToDateEnd{" is up to date.", " está al día."};
constexpr Text kCheckFailed{"Could not check for updates.", "No se pudo buscar actualizaciones."};

// The fixed width of an entry. Its label gets 6 pixels less, 62, and labelFont(), sizeHint() and
// paintEvent() must agree on that for the wrapping to match.
constexpr int kButtonWidth = 68;
constexpr int kIconSize = 22;
constexpr int kLogoSize = 40;
constexpr int kLogoRadius = 11;
constexpr int kFooterIconSize = 13;

QString versionText() {
    return QStringLiteral("v") + QString::fromLatin1(kCurrentVersion);
}

// Gives a null pixmap when the image cannot be loaded; the logo label has a fixed size, so the
// layout below it does not move.
QPixmap roundedLogo() {
    const QPixmap source = assetPixmap(QStringLiteral("assets/images/logo_192.png"));
    if (source.isNull()) return QPixmap();
    const qreal ratio = 2.0;  // sharp on high-density screens too
    QPixmap result(QSize(kLogoSize, kLogoSize) * ratio);
    // Set before the painter opens, so the drawing below works in logical units: 40 by 40 units
    // fill a pixmap of 80 by 80 pixels.
    result.setDevicePixelRatio(ratio);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, kLogoSize, kLogoSize), kLogoRadius, kLogoRadius);
    painter.setClipPath(clip);
    painter.drawPixmap(QRectF(0, 0, kLogoSize, kLogoSize), source, QRectF(source.rect()));
    return result;
}

// Small bold letters, slightly spaced.
void styleLabel(QLabel* label, int pixelSize, qreal spacing, const QColor& colour) {
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    label->setFont(f);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// Lies over one end of the rail's list while entries lie beyond it: the list
// fades into the panel under a chevron, and a tap scrolls towards them.
class RailScrollCue : public QAbstractButton {
public:
    RailScrollCue(QScrollBar* bar, bool below, QWidget* parent)
        : QAbstractButton(parent), bar_(bar), below_(below) {
        setObjectName(below ? QStringLiteral("rail-more-below") : QStringLiteral("rail-more-above"));
        setCursor(Qt::PointingHandCursor);
        // Keeps the cues out of the tab order, which then runs through the entries themselves.
        setFocusPolicy(Qt::NoFocus);
        // Repaints the cue as the pointer enters and leaves, which the chevron's colour in
        // paintEvent() depends on.
        setAttribute(Qt::WA_Hover);
        connect(this, &QAbstractButton::clicked, this, [this] {
            // Started before the bar moves: setValue() emits valueChanged at once, which leads
            // through Rail::syncCues() to sync(), and that must already see this tap.
            tapped_.start();
            // Half a page per tap keeps part of the previous entries in view, and a very short
            // list still moves by at least one single step. With a page of 300, a tap moves the
            // list by 150.
            const int step = qMax(bar_->pageStep() / 2, bar_->singleStep());
            bar_->setValue(bar_->value() + (below_ ? step : -step));
        });
    }

    // Shown while entries lie beyond its end. A tap that reaches the end
    // leaves the cue in place for a double-click's time, so that a quick
    // second tap lands on it rather than on the entry it uncovers.
    void sync() {
        const bool beyond = beyondEnd();
        // Before the first tap the timer is invalid, so a list scrolled by the wheel alone hides
        // the cue as soon as its end is reached.
        if (beyond || !tapped_.isValid()) {
            setVisible(beyond);
            return;
        }
        // With a double-click interval of 400 ms and 150 ms gone since the tap, the cue stays for
        // 250 ms more.
        const qint64 left = QApplication::doubleClickInterval() - tapped_.elapsed();
        if (left <= 0) {
            setVisible(false);
            return;
        }
        // The end is checked again when the time is up, since the list may have been scrolled back
        // meanwhile. The timer is tied to the cue and does not fire once the cue is gone.
        QTimer::singleShot(int(left), this, [this] {
            if (!beyondEnd()) setVisible(false);
        });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        // The panel's own colour without opacity, so that only the opacity changes along the fade.
        QColor clear = theme::kPanel;
        clear.setAlpha(0);
        // Runs from the cue's inner side to the end of the list: downwards for the lower cue,
        // upwards for the upper one. The stops below can then be the same for both.
        QLinearGradient fade(0, below_ ? 0 : height(), 0, below_ ? height() : 0);
        // The chevron stands on the plain panel, clear of what fades out.
        const int size = 18;
        fade.setColorAt(0, clear);
        // Full colour is reached where the chevron begins; in a cue 36 pixels high that is (36 -
        // 18) / 36, half way. The cue has to be at least as high as the chevron, or this stop
        // would fall below 0.
        fade.setColorAt(qreal(height() - size) / height(), theme::kPanel);
        fade.setColorAt(1, theme::kPanel);
        painter.fillRect(rect(), fade);
        const QRectF box((width() - size) / 2.0, below_ ? height() - size : 0, size, size);
        paintIcon(painter, box, below_ ? QStringLiteral("expand_more") : QStringLiteral("expand_less"),
                  underMouse() ? theme::kAccent : theme::kSecondaryText);
    }

private:
    // When the whole list fits, the bar's minimum and maximum are equal and neither cue has
    // anything beyond its end.
    bool beyondEnd() const {
        return below_ ? bar_->value() < bar_->maximum() : bar_->value() > bar_->minimum();
    }

    QScrollBar* bar_;
    bool below_;
    // Invalid until the first tap, which sync() uses to tell tapping from other scrolling.
    QElapsedTimer tapped_;
};

}  // namespace

// ---- RailButton ----

RailButton::RailButton(AppState* state, QString iconName, const Text& label, AppView view,
                       std::optional<QString> designSection, QWidget* parent)
    : QAbstractButton(parent),
      state_(state),
      iconName_(std::move(iconName)),
      label_(label),
      view_(view),
      designSection_(std::move(designSection)) {
    setFixedWidth(kButtonWidth);
    setCursor(Qt::PointingHandCursor);
    // Focus comes by the Tab key and not by a click, so the focus background does not linger on an
    // entry after a mouse click.
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, &RailButton::activate);
    // The active look is computed from the state during painting, so a repaint is enough to move
    // the highlight from one entry to another.
    connect(state_, &AppState::changed, this, qOverload<>(&QWidget::update));
    retranslate();
}

bool RailButton::isActive() const {
    const AppView current = state_->view();
    if (current == view_) return true;
    // The design document's own tools count as Architecture.
    return view_ == AppView::promptproject && (current == AppView::mockups || current == AppView::skills);
}

QFont RailButton::labelFont(bool active) const {
    QFont f = font();
    f.setWeight(active ? QFont::Bold : QFont::Medium);
    // A word wider than the button cannot wrap: the label gets smaller
    // until its longest word fits, rather than being cut at both ends.
    const QStringList words = text().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Tries 11, 10 and 9 pixels against the 62 available. A longest word 66 wide at 11 and 60 wide
    // at 10 settles on 10; if even 9 is too wide, the loop ends and 9 is used as it is.
    for (int size = 11; size >= 9; --size) {
        f.setPixelSize(size);
        const QFontMetrics metrics(f);
        int widest = 0;
        for (const QString& word : words)
            widest = qMax(widest, metrics.horizontalAdvance(word));
        if (widest <= kButtonWidth - 6) break;
    }
    return f;
}

QSize RailButton::sizeHint() const {
    // Measured in the bold font whatever the current state, so an entry keeps its height when it
    // becomes active and the list below it does not shift.
    const QFontMetrics metrics(labelFont(true));
    // The height of 1000 is only generous room for wrapping; the rectangle returned is as high as
    // the wrapped lines.
    const QRect bounds = metrics.boundingRect(QRect(0, 0, kButtonWidth - 6, 1000),
                                              Qt::AlignHCenter | Qt::TextWordWrap, text());
    // Top margin, icon, gap, label and bottom margin: a label 14 pixels high gives 8 + 22 + 4 + 14
    // + 8 = 56. paintEvent() places the icon and the label by the same numbers.
    return QSize(kButtonWidth, 8 + kIconSize + 4 + bounds.height() + 8);
}

void RailButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const bool active = isActive();
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    // The active tint takes precedence, so hovering over or focusing the active entry does not
    // change its background.
    if (active) {
        QColor tint = theme::kAccent;
        tint.setAlphaF(0.14);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawRoundedRect(box, 12, 12);
    } else if (hovered_ || hasFocus()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme::kRaised);
        painter.drawRoundedRect(box, 12, 12);
    }
    const QColor colour = active ? theme::kAccent : theme::kSecondaryText;
    paintIcon(painter, QRectF((width() - kIconSize) / 2.0, 8, kIconSize, kIconSize), iconName_, colour);
    painter.setFont(labelFont(active));
    painter.setPen(colour);
    painter.drawText(QRect(3, 8 + kIconSize + 4, width() - 6, height() - (8 + kIconSize + 4)),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text());
}

void RailButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QAbstractButton::changeEvent(event);
}

void RailButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void RailButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void RailButton::retranslate() {
    const QString label = AppLocalizations::of(this).text(label_);
    setText(label);
    setToolTip(label);
    // The new label may wrap to another number of lines, which changes sizeHint(), so the layout
    // has to ask for it again.
    updateGeometry();
    update();
}

void RailButton::activate() {
    try {
        // An action set on the entry replaces the switch altogether, and a design section comes
        // before the plain view. In both cases view_ still decides when the entry is highlighted.
        if (action_) {
            action_();
        } else if (designSection_) {
            state_->showDesign(*designSection_);
        } else {
            state_->setView(view_);
        }
    } catch (const std::exception&) {
        // A screen that fails while following the switch shows its own error.
    }
}

// ---- LanguageButton ----

LanguageButton::LanguageButton(LocaleController* locale, QWidget* parent)
    : QAbstractButton(parent), locale_(locale), menu_(new QMenu(this)) {
    setObjectName(QStringLiteral("language-button"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    menu_->setObjectName(QStringLiteral("language-menu"));
    // The exclusive group keeps at most one of the two languages ticked.
    auto* group = new QActionGroup(menu_);
    group->setExclusive(true);
    // Both actions start without text; retranslate() at the end of the constructor names them.
    english_ = menu_->addAction(QString());
    spanish_ = menu_->addAction(QString());
    english_->setObjectName(QStringLiteral("language-en"));
    spanish_->setObjectName(QStringLiteral("language-es"));
    // The code stored here is what the handler passes to setLanguage(), so it has to match the
    // codes openMenu() compares with.
    english_->setData(QStringLiteral("en"));
    spanish_->setData(QStringLiteral("es"));
    for (QAction* action : {english_, spanish_}) {
        action->setCheckable(true);
        group->addAction(action);
        // Listens to triggered, which setChecked() does not emit, so ticking the current language
        // in openMenu() does not set the language again.
        connect(action, &QAction::triggered, this, [this, action] {
            try {
                locale_->setLanguage(action->data().toString());
            } catch (const std::exception&) {
                // The language stays as it was.
            }
        });
    }
    connect(this, &QAbstractButton::clicked, this, &LanguageButton::openMenu);
    // The button shows the language code, read from the controller while painting, so a change
    // needs only a repaint.
    connect(locale_, &LocaleController::changed, this, qOverload<>(&QWidget::update));
    retranslate();
}

QSize LanguageButton::sizeHint() const {
    return QSize(58, 30);
}

void LanguageButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setPen(QPen(hasFocus() ? theme::kAccent : theme::kStrongBorder, 1));
    painter.setBrush(theme::kRaised);
    // The inset of half a pixel puts the one-pixel outline on whole pixels and inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    QFont f = font();
    f.setPixelSize(12);
    f.setWeight(QFont::Bold);
    const QString code = locale_->languageCode().toUpper();
    const int textWidth = QFontMetrics(f).horizontalAdvance(code);
    const int iconSize = 16;
    const int total = iconSize + 4 + textWidth;
    // Centres the icon and the code as one group. In a button 58 wide with a code 18 wide, the
    // group is 16 + 4 + 18 = 38 and starts at 10.
    const qreal left = (width() - total) / 2.0;
    paintIcon(painter, QRectF(left, (height() - iconSize) / 2.0, iconSize, iconSize),
              QStringLiteral("language"), theme::kSecondaryText);
    painter.setFont(f);
    painter.setPen(theme::kText);
    painter.drawText(QRectF(left + iconSize + 4, 0, textWidth + 1, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, code);
}

void LanguageButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QAbstractButton::changeEvent(event);
}

void LanguageButton::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    setToolTip(l10n.text(kChangeLanguage));
    english_->setText(l10n.text(kEnglish));
    spanish_->setText(l10n.text(kSpanish));
    update();
}

void LanguageButton::openMenu() {
    // The ticks are taken from the controller at each opening. A choice that failed has already
    // moved the tick, and this puts it back in line with the language in use.
    const QString current = locale_->languageCode();
    english_->setChecked(current == QLatin1String("en"));
    spanish_->setChecked(current == QLatin1String("es"));
    // Beside the rail, level with the button.
    menu_->popup(mapToGlobal(QPoint(width() + 6, 0)));
}

// ---- VersionFooter ----

VersionFooter::VersionFooter(AppState* state, QWidget* parent)
    : QAbstractButton(parent), state_(state), spinner_(new Spinner(this, kFooterIconSize, 1.6)) {
    setObjectName(QStringLiteral("version-footer"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setToolTip(versionText());
    spinner_->hide();
    connect(this, &QAbstractButton::clicked, this, &VersionFooter::check);
}

QString VersionFooter::caption() const {
    return AppLocalizations::of(this).text(kTapToCheck);
}

// As wide as the rail and high enough for the two lines paintEvent() draws, the lower of which
// ends at 34.
QSize VersionFooter::sizeHint() const {
    return QSize(Rail::kWidth, 38);
}

void VersionFooter::check() {
    // Clicks during a running check are ignored, so two checks from this footer cannot overlap.
    if (checking_) return;
    setChecking(true);
    // The check belongs to the footer: it ends, unanswered, when the footer goes.
    buscarActualizacion(this, [this](const UpdateCheck& result) {
        // Cleared before the outcome is looked at, so the spinner stops and the footer can be
        // clicked again whichever case follows.
        setChecking(false);
        const AppLocalizations& l10n = AppLocalizations::of(this);
        switch (result.outcome) {
        case UpdateOutcome::newer:
            // The information is dereferenced without a test, which relies on the service filling
            // it in for this outcome.
            showUpdateDialog(this, state_, *result.info);
            break;
        case UpdateOutcome::none:
            showSnackBar(this, l10n.text(kUpToDateStart) + QString::fromLatin1(kCurrentVersion) +
                                   l10n.text(kUpToDateEnd));
            break;
        case UpdateOutcome::failed:
            showSnackBar(this, l10n.text(kCheckFailed));
            break;
        }
    });
}

// The flag, the spinner and the repaint go together: paintEvent() leaves the icon out while the
// flag is set, and the spinner takes its place.
void VersionFooter::setChecking(bool checking) {
    checking_ = checking;
    spinner_->setVisible(checking);
    update();
}

void VersionFooter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    if (hasFocus()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme::kRaised);
        painter.drawRoundedRect(QRectF(rect()).adjusted(4, 0, -4, 0), 8, 8);
    }
    QFont line = font();
    line.setPixelSize(11);
    line.setWeight(QFont::Medium);
    // What remains for the version after a margin of 4 on each side, the icon and the gap of 3. A
    // footer 80 wide leaves 80 - 8 - 13 - 3 = 56.
    const int available = width() - 8 - kFooterIconSize - 3;
    const QString version = QFontMetrics(line).elidedText(versionText(), Qt::ElideRight, available);
    // Measured on the shortened text, so the line is centred as it is drawn.
    const int total = kFooterIconSize + 3 + QFontMetrics(line).horizontalAdvance(version);
    // For a width of 80 and a version 40 wide, the total is 56 and the line starts at 12. The
    // lower bound keeps the icon off the edge when the line fills the footer.
    const qreal left = qMax(4.0, (width() - total) / 2.0);
    // The spinner stands where the icon is while a check runs.
    spinner_->move(int(left), 4);
    if (!checking_) {
        paintIcon(painter, QRectF(left, 4, kFooterIconSize, kFooterIconSize),
                  QStringLiteral("system_update_alt"), theme::kSecondaryText);
    }
    painter.setFont(line);
    painter.setPen(theme::kSecondaryText);
    painter.drawText(QRectF(left + kFooterIconSize + 3, 2, available, 17), Qt::AlignLeft | Qt::AlignVCenter,
                     version);
    QFont small = font();
    small.setPixelSize(9);
    painter.setFont(small);
    painter.setPen(theme::kFaintText);
    const QString text = QFontMetrics(small).elidedText(caption(), Qt::ElideRight, width() - 4);
    painter.drawText(QRectF(2, 20, width() - 4, 14), Qt::AlignHCenter | Qt::AlignVCenter, text);
}

void VersionFooter::changeEvent(QEvent* event) {
    // A repaint suffices: caption() looks its text up on each call, and the version is not
    // translated.
    if (event->type() == QEvent::LanguageChange) update();
    QAbstractButton::changeEvent(event);
}

// ---- Rail ----

Rail::Rail(AppState* state, LocaleController* locale, QWidget* parent) : QWidget(parent), state_(state) {
    setObjectName(QStringLiteral("rail"));
    setFixedWidth(kWidth);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 14, 1, 10);  // the divider takes the last column
    layout->setSpacing(0);

    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("rail-logo"));
    logo->setFixedSize(kLogoSize, kLogoSize);
    logo->setPixmap(roundedLogo());
    layout->addWidget(logo, 0, Qt::AlignHCenter);
    layout->addSpacing(6);

    auto* caption = new QLabel(QStringLiteral("VERMILUX\nSTUDIO"), this);
    caption->setObjectName(QStringLiteral("rail-caption"));
    caption->setTextFormat(Qt::PlainText);
    caption->setAlignment(Qt::AlignHCenter);
    styleLabel(caption, 9, 1.0, theme::kFaintText);
    layout->addWidget(caption, 0, Qt::AlignHCenter);
    layout->addSpacing(8);

    auto* scroll = new QScrollArea(this);
    scroll_ = scroll;
    scroll->setObjectName(QStringLiteral("rail-scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // the wheel still scrolls
    // Lets the list take the viewport's width and grow to its height, which the centred entries
    // and the stretch after them depend on.
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* list = new QWidget(scroll);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    // Adds a heading without text and keeps it paired with its Text; retranslate() fills the
    // headings in from those pairs, at first and after a language change.
    const auto addGroup = [&](const Text& title) {
        auto* label = new QLabel(list);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignHCenter);
        label->setWordWrap(true);
        label->setContentsMargins(0, 10, 0, 0);
        styleLabel(label, 9, 0.5, theme::kFaintText);
        column->addWidget(label);
        groups_.append({label, title});
    };
    // The key becomes the object name. Entries are appended from top to bottom, the order in which
    // revealActive() searches them.
    const auto addButton = [&](const char* key, const char* iconName, const Text& label, AppView view,
                               std::optional<QString> section = std::nullopt) {
        auto* button =
            new RailButton(state_, QString::fromLatin1(iconName), label, view, std::move(section), list);
        button->setObjectName(QString::fromLatin1(key));
        column->addWidget(button, 0, Qt::AlignHCenter);
        buttons_.append(button);
        return button;
    };
    addGroup(kGroupProject);
    addButton("rail-projects", "folder_open", kProjects, AppView::projects);
    // The section makes a click go through showDesign() instead of setView(); the view is still
    // needed to tell when the entry is active.
    addButton("architecture-rail", "account_tree", kArchitecture, AppView::promptproject,
              QStringLiteral("overview"));
    RailButton* blueprint = addButton("rail-editor", "schema", kBlueprint, AppView::editor);
    // With no blueprint open, the entry opens the project's first one.
    blueprint->setAction([this, blueprint] { showBlueprintEditor(blueprint, *state_); });
    addButton("rail-explorer", "explore", kExplorer, AppView::architectureExplorer);
    addGroup(kGroupLibrary);
    addButton("rail-studio", "auto_awesome", kStudio, AppView::studio);
    addButton("rail-templates", "dashboard_customize", kTemplates, AppView::templates);
    addButton("rail-code-pieces", "extension", kCodePieces, AppView::codePieces);
    addButton("rail-toolchains", "build", kToolchains, AppView::toolchains);
    addGroup(kGroupAi);
    addButton("rail-ai", "psychology", kAi, AppView::ai);
    addButton("rail-room", "groups", kRoom, AppView::room);
    addButton("rail-agent-chat", "forum", kAgent, AppView::agentChat);
    addButton("rail-agent-center", "supervisor_account", kCentre, AppView::agentCenter);
    // Takes up the spare height, so the entries stay together at the top when the rail is taller
    // than the list.
    column->addStretch(1);
    scroll->setWidget(list);
    list->setAutoFillBackground(false);  // setWidget turns it on; the rail paints the panel
    layout->addWidget(scroll, 1);
    QScrollBar* bar = scroll->verticalScrollBar();
    // The cues are children of the viewport, not of the list, so they stay in place while the list
    // moves under them.
    cueAbove_ = new RailScrollCue(bar, false, scroll->viewport());
    cueBelow_ = new RailScrollCue(bar, true, scroll->viewport());
    // No layout manages the cues, so the filter watches the viewport's resizes and places them
    // again.
    scroll->viewport()->installEventFilter(this);
    connect(bar, &QScrollBar::valueChanged, this, &Rail::syncCues);
    // A new length (another size, another language) can push the active
    // entry out of sight.
    connect(bar, &QScrollBar::rangeChanged, this, [this] {
        syncCues();
        // Forgets the entry shown last, as revealActive() would otherwise return early for an
        // active entry that has not changed.
        revealed_ = nullptr;
        revealActive();
    });
    // A view opened from elsewhere brings its entry into sight on a short rail.
    connect(state_, &AppState::changed, this, &Rail::revealActive);
    // Sets the cues' first visibility without waiting for a signal from the scroll bar.
    syncCues();

    layout->addSpacing(8);
    layout->addWidget(new LanguageButton(locale, this), 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    layout->addWidget(new VersionFooter(state_, this));
    retranslate();
}

QStringList Rail::groupTitles() const {
    QStringList titles;
    for (const auto& group : groups_)
        titles.append(group.first->text());
    return titles;
}

void Rail::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), theme::kPanel);
    painter.fillRect(QRect(width() - 1, 0, 1, height()), theme::kDivider);
}

void Rail::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

bool Rail::eventFilter(QObject* watched, QEvent* event) {
    // The event is only observed: it goes on to the base class and is not swallowed, so the scroll
    // area still handles its own resize.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize) placeCues();
    return QWidget::eventFilter(watched, event);
}

void Rail::placeCues() {
    const QWidget* viewport = scroll_->viewport();
    cueAbove_->setGeometry(0, 0, viewport->width(), kCueHeight);
    cueBelow_->setGeometry(0, viewport->height() - kCueHeight, viewport->width(), kCueHeight);
}

void Rail::syncCues() {
    // The cue class is local to this file, hence the casts. They hold because the constructor
    // creates both members as RailScrollCue.
    static_cast<RailScrollCue*>(cueAbove_)->sync();
    static_cast<RailScrollCue*>(cueBelow_)->sync();
    // The cues and the list are siblings in the viewport, so the cues are raised to be painted
    // over the list and to receive the taps.
    cueAbove_->raise();
    cueBelow_->raise();
}

void Rail::revealActive() {
    // Stays null when the current view has no entry. The entry shown last is then still
    // remembered, so coming back to it does not move the list.
    const RailButton* active = nullptr;
    for (const RailButton* button : buttons_) {
        if (button->isActive()) {
            active = button;
            break;
        }
    }
    // Only a change of entry moves the list: a user who scrolled it to look
    // further keeps the place.
    if (!active || active == revealed_) return;
    revealed_ = active;
    QScrollBar* bar = scroll_->verticalScrollBar();
    // Measured within the list, whose coordinates match the bar's values: an entry at 500 touches
    // the viewport's top edge when the bar is at 500.
    const int top = active->mapTo(scroll_->widget(), QPoint(0, 0)).y();
    const int bottom = top + active->height();
    const int shown = scroll_->viewport()->height();
    // Clear of both cues, as the list never stops with a cue over the entry
    // at either end.
    if (bottom - top + 2 * kCueHeight > shown) {
        // Too little height for the entry and both cues, so the entry is centred: from 300 to 360
        // in a viewport of 100 gives 280, with 20 pixels free on each side.
        bar->setValue((top + bottom - shown) / 2);
    } else if (top - kCueHeight < bar->value()) {
        // For the first entries this can be negative; the scroll bar limits it to its minimum.
        bar->setValue(top - kCueHeight);
    } else if (bottom + kCueHeight > bar->value() + shown) {
        // With a cue 30 high, an entry ending at 556 and a viewport of 300, the value is 286. The
        // view then ends at 586, just enough for the cue under the entry.
        bar->setValue(bottom + kCueHeight - shown);
    }
}

void Rail::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    for (const auto& group : groups_)
        group.first->setText(l10n.text(group.second).toUpper());
    // However short the window, the list shows its tallest entry whole, with
    // the room of a group title to spare: the first entry fits under its
    // title, and a scroll has some slack to stop at. The buttons take the new
    // language in their own turn, so they are measured after.
    QTimer::singleShot(0, this, [this] {
        // Every entry is measured, since the language decides how many lines each label takes. If
        // the tallest is 70, the title 22 and a cue 30, the minimum is 70 + max(26, 60) = 130.
        int tallest = 0;
        for (const RailButton* button : buttons_)
            tallest = qMax(tallest, button->sizeHint().height());
        const int title = groups_.isEmpty() ? 0 : groups_.first().first->sizeHint().height();
        // Room for the entry between the two cues too.
        scroll_->setMinimumHeight(tallest + qMax(title + 4, 2 * kCueHeight));
    });
}

}  // namespace vx::app
