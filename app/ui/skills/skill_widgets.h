// Pieces the skills screen and its dialogs are built from: chips, the empty
// panel, the filter drop-down, the dialog card and the small dialogs (source,
// collection editor, simple choice, confirmation).
#pragma once

#include <QColor>
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QToolButton>
#include <functional>
#include <optional>
#include <utility>

#include "ui/common/card_dialog.h"
#include "ui/common/style.h"
#include "ui/common/widgets.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace vx::app {

// A small pill: the text in the colour on a tint of it (14 % unless given).
QLabel* skillChip(const QString& text, const QColor& colour, double tint = 0.14);
// The empty-state panel: a puzzle-piece icon above the message, in grey.
QWidget* skillEmptyPanel(const QString& message);
// An outlined button with an icon.
QPushButton* skillOutlinedButton(const QString& text, const QString& iconName, const QString& objectName);
// An icon-only button with a tooltip.
QToolButton* skillIconButton(const QString& iconName, const QColor& colour, const QString& toolTip,
                             const QString& objectName);

// A filter drop-down: the all-values text when the value is empty, else the
// value's label; its menu offers the all-values entry, then the options.
class FilterDropdown : public QToolButton {
    Q_OBJECT
public:
    using Label = std::function<QString(const QString&)>;
    explicit FilterDropdown(const QString& objectName, QWidget* parent = nullptr);
    void setup(const QString& allText, const QStringList& options, const QString& current, Label label = {});

signals:
    void chosen(const QString& value);

private:
    QString labelOf(const QString& value) const;

    QString all_;
    QStringList options_;
    Label label_;
};

// The card of the skills screen's dialogs, a fixed width wide.
class SkillDialog : public CardDialog {
public:
    SkillDialog(QWidget* parent, const QString& objectName, const QString& title, int width);
};

// Tests answer the dialogs in place of a user: when set, a dialog calls it
// once it is shown and returns the answer it gives.
extern std::function<void(QDialog*)> skillDialogDriverForTests;
int runSkillDialog(SkillDialog& dialog);

// Two labelled fields under a title; the texts as typed on the affirmative
// button, none for any other close.
std::optional<std::pair<QString, QString>> skillFieldsDialog(QWidget* parent, const QString& objectName,
                                                             const QString& title, const QString& first,
                                                             const QString& second, const QString& secondHint,
                                                             const QString& firstValue,
                                                             const QString& secondValue,
                                                             const QString& affirmative);
// A simple choice: the chosen option's index, or none.
std::optional<int> skillChoiceDialog(QWidget* parent, const QString& title, const QStringList& options);
// A yes/no question with a filled affirmative button.
bool skillConfirmDialog(QWidget* parent, const QString& objectName, const QString& title,
                        const QString& message, const QString& affirmative, const char* role = "filled");

}  // namespace vx::app
