// What a workspace screen that works on the open project shows while none is
// open: its icon, one line saying so and the way to the projects list.
#pragma once

#include <QWidget>

#include "l10n/app_localizations.h"

class QLabel;
class QPushButton;

namespace vx::app {

class AppState;

class NoProjectScreen : public QWidget {
    Q_OBJECT
public:
    NoProjectScreen(AppState* state, const QString& iconName, const Text& line, QWidget* parent = nullptr);

    QString line() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    Text line_;
    QLabel* text_;
    QPushButton* projects_;
};

}  // namespace vx::app
