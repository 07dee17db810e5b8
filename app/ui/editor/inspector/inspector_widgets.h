// The pieces the inspector's panels and the simulation console are built
// from: captions and capitalised section titles, one-line and multi-line
// fields that report user edits only, and the rule that keeps typing from
// being reset by the refreshes that the edits cause.
#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>

#include "l10n/app_localizations.h"
#include "model/kinds.h"

class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace vx::app {

// The style sheet of the side panels.
QString inspectorStyle();

QLabel* captionLabel(const char* objectName, QWidget* parent);
// A section title; setSectionTitle shows its text in capitals.
QLabel* sectionLabel(const char* objectName, QWidget* parent);
void setSectionTitle(QLabel* label, const QString& text);
// Wrapped plain text in a colour.
QLabel* wrappedLabel(const char* objectName, const QColor& colour, QWidget* parent);
QToolButton* panelIconButton(const char* objectName, const QString& iconName, const QColor& colour,
                             QWidget* parent);
QLineEdit* lineField(const char* objectName, QWidget* parent);

// "Flow", "Data flow", "Dependency" in the current language.
QString connectionKindLabel(const AppLocalizations& l10n, ConnectionKind kind);

// A vertical scroll area around `content`, which gets a column layout with
// the panels' margins; returns that layout.
QVBoxLayout* scrollColumn(QScrollArea* area, QWidget* content);

// A multi-line field that grows with its text up to `maxLines` lines and then
// scrolls. `edited` fires for the user's changes only.
class TextArea : public QPlainTextEdit {
    Q_OBJECT
public:
    TextArea(const char* objectName, int maxLines, QWidget* parent);
    // Sets the text without reporting it as an edit.
    void setTextQuietly(const QString& text);

signals:
    void edited(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitHeight();
    int maxLines_;
};

// A refresh sets a field only when the element shown changed (`force`) or
// when what the field reads as no longer matches the stored value; what the
// user types always matches what it stored, so typing is never reset.
void syncLine(QLineEdit* field, const QString& shown, bool force, bool matches);
void syncLine(QLineEdit* field, const QString& value, bool force);
void syncText(TextArea* field, const QString& shown, bool force, bool matches);
void syncText(TextArea* field, const QString& value, bool force);

}  // namespace vx::app
