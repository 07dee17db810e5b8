// The workspace page of a screen that is not built yet: its title, centred.
#pragma once

#include <QWidget>

#include "l10n/app_localizations.h"

class QLabel;

namespace vx::app {

class PlaceholderScreen : public QWidget {
public:
    PlaceholderScreen(const Text& title, QWidget* parent = nullptr);

    QString title() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    Text title_;
    QLabel* label_;
};

}  // namespace vx::app
