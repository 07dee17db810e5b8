// The Look phase: palette (preset or typed colour), visual style, reference
// screen pattern and asset sources, beside the recommendation panel.
#pragma once

#include "ui/wizard/wizard_step.h"

class QLabel;
class QLineEdit;

namespace vx::app {

class WizChipRow;
class WizPaletteStrip;
class WizRecommendPanel;
class WizTwoColumn;

// The asset sources offered, in their order.
const QStringList& wizAssetSources();

class WizardLookStep : public WizardStep {
    Q_OBJECT
public:
    WizardLookStep(NewProjectWizardState* state, QWidget* parent);
    void refresh() override;
    WizTwoColumn* body() const { return body_; }
    WizPaletteStrip* strip() const { return strip_; }

private:
    QLabel* title_;
    QLabel* subtitle_;
    QLabel* paletteLabel_;
    QLabel* styleLabel_;
    QLabel* patternLabel_;
    QLabel* assetsLabel_;
    QLabel* patternCaption_;
    QLabel* customLabel_;
    WizChipRow* palettes_;
    QLineEdit* customHex_;
    WizPaletteStrip* strip_;
    WizChipRow* styles_;
    WizChipRow* patterns_;
    WizChipRow* assets_;
    WizRecommendPanel* panel_;
    WizTwoColumn* body_;
};

}  // namespace vx::app
