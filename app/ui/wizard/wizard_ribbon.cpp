/*
 * Draws the wizard's progress through its phases and turns a click on a phase into a request to
 * the shared state. The constructor builds the chips and chevrons once and leaves them without
 * icons or colours; refresh() then derives their look from `_phase` and `_furthest`, so it has to
 * run after construction and after each change of those two. Clicks go the other way, through
 * `_goTo`, and the ribbon keeps no copy of the current phase.
 */
#include "ui/wizard/wizard_ribbon.h"

#include <QBoxLayout>
#include <QLabel>

#include "state/new_project_wizard_state.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"
#include "ui/wizard/wizard_widgets.h"

namespace vx::app {

namespace {

// Indexed by phase number, in parallel with kIcons: a phase added here needs an icon at the same
// place and a higher clamp limit in phaseLabel() and phaseIcon().
constexpr Text kPhases[] = {{"Intent", "Intención"}, {"Context", "Contexto"}, {"Look", "Estética"},
                            {"Pieces", "Piezas"},    {"Team", "Equipo"},      {"Design", "Diseño"},
                            {"Delivery", "Entrega"}};
constexpr const char* kIcons[] = {"lightbulb",       "tune",     "palette", "extension", "groups",
                                  "design_services", "menu_book"};
constexpr Text kLocked{"Complete the previous steps to unlock this phase",
                       "Complete los pasos anteriores para desbloquear esta fase"};

}  // namespace

QString WizardRibbon::phaseLabel(int phase) {
    // Out-of-range phases take the nearest end: -1 gives "Intent" and 9 gives "Delivery".
    return wizText(kPhases[std::clamp(phase, 0, 6)]);
}

QString WizardRibbon::phaseIcon(int phase) {
    return QLatin1String(kIcons[std::clamp(phase, 0, 6)]);
}

WizardRibbon::WizardRibbon(NewProjectWizardState* state, QWidget* parent) : QWidget(parent), state_(state) {
    setObjectName(QStringLiteral("wizard-ribbon"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (int i = 0; i < NewProjectWizardState::kPhaseCount; ++i) {
        if (i > 0) {
            auto* chevron = new QLabel(this);
            chevron->setObjectName(QStringLiteral("wizard-chevron"));
            // The chevron before chip i lands at index i - 1, which refresh() relies on.
            chevrons_.append(chevron);
            row->addWidget(chevron);
        }
        auto* chip = new WizClickFrame(this);
        chip->setObjectName(QStringLiteral("wizard-phase-%1").arg(i));
        auto* chipRow = new QHBoxLayout(chip);
        chipRow->setContentsMargins(6, 6, 6, 6);
        chipRow->setSpacing(4);
        auto* glyph = new QLabel(chip);
        glyph->setObjectName(QStringLiteral("icon"));
        auto* text = new ElidedLabel(QStringLiteral("label"), chip);
        chipRow->addStretch(1);
        chipRow->addWidget(glyph);
        chipRow->addWidget(text, 0);
        chipRow->addStretch(1);
        // The index is captured by value, and a locked chip passes its index on too.
        connect(chip, &WizClickFrame::clicked, this, [this, i] { state_->_goTo(i); });
        chips_.append(chip);
        row->addWidget(chip, 1);
    }
}

void WizardRibbon::refresh() {
    const NewProjectWizardState& s = *state_;
    for (int i = 1; i < NewProjectWizardState::kPhaseCount; ++i) {
        auto* chevron = static_cast<QLabel*>(chevrons_[i - 1]);
        chevron->setPixmap(iconPixmap(QStringLiteral("chevron_right"),
                                      s._furthest >= i ? theme::kAccent : QColor(0x4B, 0x55, 0x63), 16));
    }
    for (int i = 0; i < NewProjectWizardState::kPhaseCount; ++i) {
        WizClickFrame* chip = chips_[i];
        // With `_phase` 1 and `_furthest` 3, chip 0 is done, 1 is current, 2 and 3 are open, and 4
        // to 6 are locked. Done is measured from the current phase, so going back removes the
        // check marks of later chips.
        const bool locked = i > s._furthest;
        const bool current = i == s._phase;
        const bool done = i < s._phase;
        chip->setToolTip(locked ? wizText(kLocked) : phaseLabel(i));
        chip->setCursor(locked ? Qt::ArrowCursor : Qt::PointingHandCursor);
        chip->setProperty("locked", locked);
        // The transparent border is as wide as the accent one, so a chip doesn't shift when it
        // becomes current. The selector by object name keeps the border off the labels inside.
        chip->setStyleSheet(
            current ? QStringLiteral("#%1 { border: 1px solid %2; border-radius: 10px; background: %3; }")
                          .arg(chip->objectName(), theme::css(theme::kAccent),
                               wizCss(theme::withAlpha(theme::kAccent, 0.16)))
                    : QStringLiteral("#%1 { border: 1px solid transparent; border-radius: 10px; }")
                          .arg(chip->objectName()));
        const QColor dim(0x4B, 0x55, 0x63);
        const QColor colour = locked ? dim : current ? theme::kText : theme::kSecondaryText;
        auto* glyph = chip->findChild<QLabel*>(QStringLiteral("icon"));
        glyph->setPixmap(done ? iconPixmap(QStringLiteral("check_circle"), theme::kAccent, 16)
                              : iconPixmap(phaseIcon(i), current ? theme::kAccent : colour, 16));
        auto* text = chip->findChild<ElidedLabel*>(QStringLiteral("label"));
        text->setText(phaseLabel(i));
        text->setColour(colour);
        text->setFont(uiFont(12.5, current ? QFont::Bold : QFont::Normal));
    }
}

}  // namespace vx::app
