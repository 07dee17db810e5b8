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

// Qt lays out and shapes a paragraph whole, so a field holding megabytes
// holds the window for seconds on every show and key. A text longer than
// kPagedTextBound is edited a page of about kTextPageSize at a time.
inline constexpr qsizetype kPagedTextBound = 10000;
inline constexpr qsizetype kTextPageSize = 2000;

// Where the page that starts at `start` ends: a page on, moved back to just
// after a line break, else a white space, in the page's last quarter; never
// between the halves of a surrogate pair.
qsizetype textPageEnd(const QString& text, qsizetype start);
// Where the page before the one that starts at `start` begins.
qsizetype textPageStartBefore(const QString& text, qsizetype start);
// Equal texts; the same shared text is known equal without reading it.
bool sameText(const QString& a, const QString& b);

// A multi-line field that grows with its text up to `maxLines` lines and then
// scrolls. `edited` fires for the user's changes only, with the whole text.
// A long text shows one page with its range and previous and next buttons
// under it; the rest of the text is kept as it is.
class TextArea : public QPlainTextEdit {
    Q_OBJECT
public:
    TextArea(const char* objectName, int maxLines, QWidget* parent);
    // Sets the text without reporting it as an edit; a long one shows its
    // first page.
    void setTextQuietly(const QString& text);
    // The whole text, with the shown page's edits in place.
    const QString& text() const { return text_; }

    bool paged() const { return paged_; }
    qsizetype pageStart() const { return start_; }
    qsizetype pageLength() const { return length_; }
    // The range line under a long text, e.g. "Characters 1–4,000 of 10,000".
    QString rangeText() const;
    void showNextPage();
    void showPreviousPage();

signals:
    void edited(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void takeEdit();
    void showPage(qsizetype start);
    void updateBar();
    void placeBar();
    void fitHeight();
    int maxLines_;
    QString text_;
    // The buffer of the text before the last paged edit, reused by the next.
    QString spare_;
    bool paged_ = false;
    qsizetype start_ = 0;
    qsizetype length_ = 0;
    // Characters (code points) before and after the page, counted when it is shown.
    qsizetype pointsBefore_ = 0;
    qsizetype pointsAfter_ = 0;
    QWidget* bar_ = nullptr;
    QLabel* range_ = nullptr;
    QToolButton* previous_ = nullptr;
    QToolButton* next_ = nullptr;
};

// A refresh sets a field only when the element shown changed (`force`) or
// when what the field reads as no longer matches the stored value; what the
// user types always matches what it stored, so typing is never reset.
void syncLine(QLineEdit* field, const QString& shown, bool force, bool matches);
void syncLine(QLineEdit* field, const QString& value, bool force);
void syncText(TextArea* field, const QString& shown, bool force, bool matches);
void syncText(TextArea* field, const QString& value, bool force);

}  // namespace vx::app
