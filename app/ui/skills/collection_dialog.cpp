/*
 * Edits the members of one collection in a modal dialog. Both adding and removing run through
 * act(), which performs the change on the state, reports an exception as a snack bar and otherwise
 * calls rebuild(). rebuild() replaces the whole list widget and the count from the state, so the
 * dialog never patches single rows. Changes are made at once, and closing the dialog has nothing
 * left to save.
 */
#include "ui/skills/collection_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/core_exception.h"
#include "l10n/app_localizations.h"
#include "ui/common/dialogs.h"
#include "ui/common/theme.h"

namespace vx::app {
namespace {

constexpr Text kAdd{"Add", "Añadir"};
constexpr Text kCollectionDialogClose{"Close", "Cerrar"};
constexpr Text kAddSkillTo{"Add skill to “%1”", "Agregar skill a «%1»"};

}  // namespace

// The state is made before the dialog, so if its construction throws, the reason is shown on the
// parent and no dialog appears. The dialog lives on the stack and owns the state, so both end when
// this function returns.
void CollectionDialog::open(QWidget* parent, VermiluxCore* core, const SkillCollectionInfo& collection) {
    std::unique_ptr<CollectionMembersState> state;
    try {
        state = std::make_unique<CollectionMembersState>(core, collection);
    } catch (const std::exception& error) {
        showSnackBar(parent, errorText(error));
        return;
    }
    CollectionDialog dialog(parent, std::move(state));
    runSkillDialog(dialog);
}

CollectionDialog::CollectionDialog(QWidget* parent, std::unique_ptr<CollectionMembersState> state)
    : SkillDialog(parent, QStringLiteral("skillCollectionDialog"), state->collection().name, 480),
      state_(std::move(state)),
      count_(styledLabel(QString(), 12, theme::kFaintText)) {
    const AppLocalizations& l10n = AppLocalizations::of(parent);
    count_->setObjectName(QStringLiteral("skillCollectionCount"));
    titleRow()->addWidget(count_, 0, Qt::AlignBottom);
    titleRow()->addStretch(1);
    auto* body = new QWidget;
    body->setFixedSize(480, 320);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    top->addStretch(1);
    QPushButton* add =
        skillOutlinedButton(l10n.text(kAdd), QStringLiteral("add"), QStringLiteral("skillMemberAdd"));
    top->addWidget(add);
    column->addLayout(top);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    column->addWidget(scroll, 1);
    content()->addWidget(body);
    QPushButton* close =
        addButton(l10n.text(kCollectionDialogClose), "text", QStringLiteral("skillCollectionClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(add, &QPushButton::clicked, this, [this] {
        const AppLocalizations& local = AppLocalizations::of(parentWidget());
        act([&] {
            // The callback picks one skill from the list it is given. The names keep the order of
            // that list, so the chosen index leads straight to the id: choice 2 is the third
            // skill. A cancelled choice returns no id.
            state_->_addMember([&](const QList<SkillSummary>& skills) -> std::optional<QString> {
                QStringList names;
                for (const SkillSummary& skill : skills)
                    names.append(skill.name);
                const std::optional<int> chosen = skillChoiceDialog(
                    this, QString(local.text(kAddSkillTo)).arg(state_->collection().name), names);
                if (!chosen) return std::nullopt;
                return skills.value(*chosen).id;
            });
        });
    });
    // An empty widget goes into the scroll area first, because rebuild() finds the area by walking
    // up from rows_; without a parent there, the first list would never be installed.
    rows_ = new QWidget;
    scroll->setWidget(rows_);
    rebuild();
}

// On an exception the rows stay as they were; only an action that returns normally is followed by
// a rebuild.
void CollectionDialog::act(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        showSnackBar(parentWidget(), errorText(error));
        return;
    }
    rebuild();
}

void CollectionDialog::rebuild() {
    count_->setText(QString::number(state_->members().size()) + QStringLiteral(" skills"));
    // The scroll area puts its widget inside a viewport, so the area itself is the parent's
    // parent.
    auto* scroll =
        qobject_cast<QScrollArea*>(rows_->parentWidget() ? rows_->parentWidget()->parentWidget() : nullptr);
    auto* rows = new QWidget;
    rows->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    for (const SkillSummary& member : state_->members()) {
        auto* line = new QHBoxLayout;
        line->addWidget(styledLabel(member.name, 13, theme::kText), 1);
        QToolButton* remove = skillIconButton(QStringLiteral("close"), theme::kSecondaryText, QString(),
                                              QStringLiteral("skillMemberRemove"));
        connect(remove, &QToolButton::clicked, this,
                [this, id = member.id] { act([&] { state_->removeMember(id); }); });
        line->addWidget(remove);
        column->addLayout(line);
    }
    column->addStretch(1);
    if (scroll) {
        // A remove button's click handler may still be running inside the old rows, so they are
        // taken out and deleted later. Calling setWidget() directly would delete them at once,
        // together with that button and its handler.
        scroll->takeWidget()->deleteLater();
        scroll->setWidget(rows);
    }
    rows_ = rows;
    placeCard();
}

}  // namespace vx::app
