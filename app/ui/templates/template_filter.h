// One filter drop-down of the code-pieces screen: a first item "<label>: <all>"
// for any value, then "<label>: <value>" per value. Its border is accent
// coloured while a value is chosen.
#pragma once

#include <QComboBox>
#include <QString>
#include <QStringList>

namespace vx::app {

class TemplateFilter : public QComboBox {
    Q_OBJECT
public:
    explicit TemplateFilter(const QString& objectName, QWidget* parent = nullptr);

    // Shows the items and selects `selected` without reporting a choice;
    // the items are rebuilt only when a text or the values changed.
    void setup(const QString& label, const QString& allText, const QStringList& values,
               const QString& selected);

signals:
    // The chosen item's value; "" for the all-values item.
    void chosen(const QString& value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    QString all_;
    QStringList values_;
    QString styleSheet_;
};

}  // namespace vx::app
