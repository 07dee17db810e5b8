// One provider of the table on the AI connection screen: a badge with the
// first character of its name and the name on up to two lines. The card of
// the chosen provider is highlighted.
//
// Object name "aiProviderCard", property "providerId".
#pragma once

#include <QAbstractButton>

namespace vx::app {

struct AiProvider;

class AiProviderCard : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kWidth = 150;
    static constexpr int kHeight = 60;

    AiProviderCard(const AiProvider& provider, QWidget* parent = nullptr);

    const QString& providerId() const { return providerId_; }
    void setChosen(bool chosen);
    bool isChosen() const { return chosen_; }
    QSize sizeHint() const override { return {kWidth, kHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString providerId_;
    QString name_;
    bool chosen_ = false;
    bool hovered_ = false;
};

// Lays the cards out in rows that wrap at the container's width and takes
// the height the rows need.
class AiCardWrap : public QWidget {
public:
    static constexpr int kGap = 10;

    explicit AiCardWrap(QWidget* parent = nullptr);
    void addCard(QWidget* card);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int columnsFor(int width) const;
    void place();

    QList<QWidget*> cards_;
};

}  // namespace vx::app
