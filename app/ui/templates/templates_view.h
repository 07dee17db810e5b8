// The code-pieces screen: the built-in code-template catalogue as a list of
// cards under a header with the count and a search field, and a row of three
// filter drop-downs. A card opens the template's dialog. Its state lives in
// TemplatesViewState; the cards are made once per load and only shown or
// hidden as the filters change, so typing keeps the field's focus.
#pragma once

#include <QList>
#include <QWidget>

#include "state/templates_view_state.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace vx::app {

class ElidedLabel;
class TemplateCard;
class TemplateFilter;

class TemplatesView : public QWidget {
    Q_OBJECT
public:
    // Without a loader the shipped catalogue is read.
    explicit TemplatesView(QWidget* parent = nullptr, TemplatesViewState::Loader loader = {});

    TemplatesViewState* state() const { return state_; }
    const QList<TemplateCard*>& cards() const { return cards_; }

    // Shows the template's dialog modally; returns once it is closed.
    void _openTemplate(const CodeTemplate& t);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void retranslate();
    void buildCards();

    TemplatesViewState* state_;
    QStackedWidget* pages_;
    QLabel* error_;
    QLabel* title_;
    QLabel* count_;
    ElidedLabel* subtitle_;
    QLineEdit* search_;
    TemplateFilter* platform_;
    TemplateFilter* language_;
    TemplateFilter* database_;
    QPushButton* clear_;
    QStackedWidget* results_;
    QLabel* noMatch_;
    QVBoxLayout* list_;
    QList<TemplateCard*> cards_;
    bool cardsBuilt_ = false;
};

}  // namespace vx::app
