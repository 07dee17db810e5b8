// The card of one code template in the code-pieces list: title and chips
// (kind, first two languages, first two platforms, database), the
// description in two lines, what it gives and the file and line counts.
// Tapping it reports `tapped`.
#pragma once

#include <QFrame>
#include <QList>

#include "model/template.h"

class QLabel;

namespace vx::app {

class ElidedLabel;

class TemplateCard : public QFrame {
    Q_OBJECT
public:
    explicit TemplateCard(const CodeTemplate& t, QWidget* parent = nullptr);

    const CodeTemplate& codeTemplate() const { return template_; }
    // The footer's texts in the current language.
    void retranslate();

signals:
    void tapped();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CodeTemplate template_;
    QLabel* footer_;
};

}  // namespace vx::app
