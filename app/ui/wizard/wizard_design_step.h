// The Design phase: the entities row, then how to make the first design (the
// chooser) or the composed design as two cards with the core's verdict.
#pragma once

#include "ui/wizard/wizard_step.h"

#include <QFrame>
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;

namespace vx::app {

class FlowLayout;
class MockupPreview;
class MiniBlueprint;

// The compact editor of the project's entities (also shown on Design).
class WizardEntitiesRow : public QFrame {
    Q_OBJECT
public:
    WizardEntitiesRow(NewProjectWizardState* state, QWidget* parent);
    void refresh();

private:
    NewProjectWizardState* state_;
    QLabel* caption_;
    QLabel* hint_;
    QWidget* chips_;
    FlowLayout* flow_;
    QLineEdit* input_;
    QString signature_;
};

// The two design cards: side by side (5/9 and 4/9) from 720x360, else stacked.
class WizardDesignCards : public QWidget {
    Q_OBJECT
public:
    WizardDesignCards(QWidget* structure, QWidget* screen, QWidget* parent);
    bool sideBySide() const { return sideBySide_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();

    QWidget* structure_;
    QWidget* screen_;
    QWidget* stacked_;
    bool sideBySide_ = false;
};

class WizardDesignStep : public WizardStep {
    Q_OBJECT
public:
    WizardDesignStep(NewProjectWizardState* state, QWidget* parent);
    void refresh() override;
    WizardDesignCards* cards() const { return cards_; }

private:
    QWidget* buildChooser();
    QWidget* buildResults();

    QLabel* title_;
    QLabel* subtitle_;
    WizardEntitiesRow* entities_;
    QStackedLayout* pages_;
    // Chooser.
    QLabel* chooserIntro_;
    QLabel* rulesTitle_;
    QLabel* rulesText_;
    QLabel* rulesBullets_;
    QPushButton* rulesButton_;
    QLabel* aiTitle_;
    QLabel* aiText_;
    QLabel* aiBullets_;
    QPushButton* aiButton_;
    QLabel* chooserNote_;
    // Results.
    WizardDesignCards* cards_;
    QLabel* structureTitle_;
    QLabel* structureValid_;
    QLabel* structureText_;
    QLabel* structureCounts_;
    MiniBlueprint* mini_;
    QWidget* nodeList_;
    QLabel* screenTitle_;
    QLabel* screenValid_;
    QLabel* screenText_;
    MockupPreview* preview_;
    QLabel* screenWarnings_;
    QFrame* status_;
    QLabel* statusIcon_;
    QLabel* statusText_;
    QPushButton* regenerate_;
    QPushButton* generateAi_;
    QString nodesSignature_;
};

}  // namespace vx::app
