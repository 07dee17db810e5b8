// A strip across the editor under its top bar: an icon, then whatever the
// caller adds in order (a bold title, a line that elides and takes the free
// width, buttons). The legacy-canvas strip and the open-issues notice are two
// of these.
#pragma once

#include <QColor>
#include <QFrame>
#include <QString>

class QFont;
class QHBoxLayout;
class QLabel;
class QPushButton;

namespace vx::app {

class ElidedLabel;

class EditorBanner : public QFrame {
public:
    struct Look {
        int height;
        int rightMargin;
        int spacing;
        QString icon;
        QColor iconColour;
        int iconSize;
    };

    EditorBanner(const QString& objectName, const Look& look, QWidget* parent);

    QLabel* addTitle(const char* objectName, const QFont& font);
    ElidedLabel* addText(const char* objectName, const QFont& font, const QColor& colour);
    QPushButton* addButton(const char* objectName, const char* role);

private:
    QHBoxLayout* row_;
};

}  // namespace vx::app
