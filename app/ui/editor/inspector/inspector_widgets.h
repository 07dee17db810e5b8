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

class QAction;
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
// What a label shows of a text: a long one is cut after its first pages, with
// "…", as a label (and its tooltip) lays out all it is given.
QString boundedText(const QString& text);

// The page of a long text that a field shows, and the whole text with the
// page's edits in place. Texts up to kPagedTextBound are one page.
class TextPager {
public:
    // A new text, shown from its start; true when it is paged.
    bool set(const QString& text);
    // The whole text with `page` in place of the page shown.
    const QString& takePage(const QString& page);
    // Shows the page that starts at `start` (a start the pager gave out).
    void showAt(qsizetype start);
    bool showNext();
    bool showPrevious();

    const QString& text() const { return text_; }
    QString page() const { return text_.mid(start_, length_); }
    bool paged() const { return paged_; }
    qsizetype start() const { return start_; }
    qsizetype length() const { return length_; }
    bool hasPrevious() const { return paged_ && start_ > 0; }
    bool hasNext() const { return paged_ && start_ + length_ < text_.size(); }
    // Changes whenever the text is set or another page shown: while it
    // stays, only the page's part of the text changes.
    quint64 generation() const { return generation_; }
    // "Characters 1–2,000 of 10,000" in the language in force.
    QString rangeText(const AppLocalizations& l10n) const;

private:
    QString text_;
    // The buffer of the text before the last edit, reused by the next one:
    // the controller no longer holds it, so a key costs no fresh megabytes.
    QString spare_;
    bool paged_ = false;
    qsizetype start_ = 0;
    qsizetype length_ = 0;
    // Characters (code points) before and after the page, counted when it is shown.
    qsizetype pointsBefore_ = 0;
    qsizetype pointsAfter_ = 0;
    quint64 generation_ = 0;
};

// "Previous part" and "Next part" in the current language.
QString previousPageText(const AppLocalizations& l10n);
QString nextPageText(const AppLocalizations& l10n);

// A one-line field whose `edited` fires for the user's changes only, with
// the whole text. A long text shows one page, with previous and next arrows
// in the field whose tips say the page's range.
class LineField : public QLineEdit {
    Q_OBJECT
public:
    explicit LineField(QWidget* parent);
    // Sets the text without reporting it as an edit; a long one shows its
    // first page.
    void setTextQuietly(const QString& text);
    // The whole text, with the shown page's edits in place.
    const QString& wholeText() const { return pager_.text(); }
    const TextPager& pager() const { return pager_; }
    void showNextPage();
    void showPreviousPage();

signals:
    void edited(const QString& text);

protected:
    void changeEvent(QEvent* event) override;

private:
    void showPage();
    void updateArrows();
    TextPager pager_;
    QAction* previous_ = nullptr;
    QAction* next_ = nullptr;
};

LineField* lineField(const char* objectName, QWidget* parent);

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
    const QString& text() const { return pager_.text(); }
    const TextPager& pager() const { return pager_; }
    bool paged() const { return pager_.paged(); }
    qsizetype pageStart() const { return pager_.start(); }
    qsizetype pageLength() const { return pager_.length(); }
    // The range line under a long text.
    QString rangeText() const;
    void showNextPage();
    void showPreviousPage();

signals:
    void edited(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showPage();
    void updateBar();
    void placeBar();
    void fitHeight();
    int maxLines_;
    TextPager pager_;
    QWidget* bar_ = nullptr;
    QLabel* range_ = nullptr;
    QToolButton* previous_ = nullptr;
    QToolButton* next_ = nullptr;
};

// A refresh sets a field only when the element shown changed (`force`) or
// when what the field reads as no longer matches the stored value; what the
// user types always matches what it stored, so typing is never reset.
void syncLine(LineField* field, const QString& shown, bool force, bool matches);
void syncLine(LineField* field, const QString& value, bool force);
void syncText(TextArea* field, const QString& shown, bool force, bool matches);
void syncText(TextArea* field, const QString& value, bool force);

}  // namespace vx::app
