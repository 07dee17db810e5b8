// The model picker: a dialog that lists the fetched models, filters them as
// the user types and closes with the model tapped.
//
// Object names: the dialog "aiModelPicker", its card "aiModelPickerCard",
// the title "aiModelPickerTitle", the search field "aiModelSearch", the list
// "aiModelList" (each item's Qt::UserRole holds the model id), the empty
// text "aiModelEmpty" and the Cancel button "aiModelCancel".
#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "services/ai/ai_models.h"
#include "ui/common/widgets.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QStackedWidget;

namespace vx::app {

class AppLocalizations;

// The models whose id, name or description contains the trimmed query, in
// any case; every model for an empty query.
QList<AiModelInfo> filterModels(const QList<AiModelInfo>& models, const QString& query);

// Context window, prices and description joined by " · "; empty when none.
QString modelSubtitle(const AiModelInfo& model, const AppLocalizations& l10n);

class AiModelPicker : public ScrimDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 460;

    AiModelPicker(QWidget* parent, QList<AiModelInfo> models, QString current);

    // Runs the picker; the id of the model tapped, none when cancelled.
    static std::optional<QString> pick(QWidget* parent, const QList<AiModelInfo>& models,
                                       const QString& current);

    const std::optional<QString>& chosen() const { return chosen_; }

protected:
    QSize cardSize() const override { return {kWidth, kHeight}; }
    void showEvent(QShowEvent* event) override;

private:
    void showMatches();

    QList<AiModelInfo> models_;
    QString current_;
    std::optional<QString> chosen_;
    QLineEdit* search_;
    QStackedWidget* pages_;
    QListWidget* list_;
    QLabel* empty_;
};

}  // namespace vx::app
