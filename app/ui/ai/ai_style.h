// The look shared by the panels of the AI screens.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QFrame;
class QLabel;
class QWidget;

namespace vx::app {

// A panel: panel colour, quiet border, rounded corners.
void styleAiPanel(QFrame* frame);

// A plain-text label in the app's font.
QLabel* aiLabel(const char* objectName, qreal pixelSize, QFont::Weight weight, const QColor& colour,
                QWidget* parent);

// A section label: small, bold, spaced, shown in capitals.
QLabel* aiSectionLabel(const char* objectName, QWidget* parent);
void setAiSectionText(QLabel* label, const QString& text);

void setAiTextColour(QWidget* widget, const QColor& colour);

}  // namespace vx::app
