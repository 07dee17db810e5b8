/*
 * Stacks a translated hint over the block editor in one scrolling column. The constructor builds
 * and places both widgets but sets neither the hint's text nor a program; refresh supplies both
 * and passes its force flag on to the panel.
 */
#include "ui/editor/inspector/pseudocode_tab.h"

#include <QLabel>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/common/theme.h"
#include "ui/editor/editor_widgets.h"
#include "ui/editor/inspector/inspector_widgets.h"
#include "ui/editor/inspector/pseudocode_panel.h"

namespace vx::app {
namespace {

constexpr Text kHint{
    "Structured pseudocode is the source of truth for behavior; the text is derived automatically.",
    "El pseudocódigo estructurado es la fuente de verdad del comportamiento; el texto se deriva "
    "automáticamente."};

}  // namespace

PseudocodeTab::PseudocodeTab(VermiluxCore* core, std::function<void()> commit, QWidget* parent)
    : QScrollArea(parent) {
    setObjectName(QStringLiteral("pseudocodeTab"));
    auto* content = new QWidget;
    QVBoxLayout* column = scrollColumn(this, content);
    hint_ = wrappedLabel("pseudocodeHint", theme::kFaintText, content);
    column->addWidget(hint_);
    column->addSpacing(6);
    panel_ = new PseudocodePanel(core, std::move(commit), content);
    column->addWidget(panel_);
    column->addStretch(1);
}

void PseudocodeTab::refresh(Program* program, bool force) {
    // The text is looked up on each refresh, so a change of language reaches the hint without
    // rebuilding the tab.
    setTextIfChanged(hint_, AppLocalizations::of(this).text(kHint));
    panel_->setProgram(program, force);
}

}  // namespace vx::app
