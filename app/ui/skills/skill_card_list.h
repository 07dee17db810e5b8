// The skill cards of the catalogue and my-skills tabs: one list view over a
// model of the listed skills, each row painted by the card delegate (licence
// bar, name, version, status and validation chips, two lines of description,
// specialty and licence chips). A click on a card names its skill.
#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

#include "model/skill.h"

namespace vx::app {

class AppLocalizations;

class SkillCardModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setSkills(QList<SkillSummary> skills);
    const SkillSummary& skillAt(int row) const { return skills_[row]; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<SkillSummary> skills_;
};

class SkillCardDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr int kCardHeight = 112;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    static void paintCard(QPainter& painter, const QRect& rect, const SkillSummary& skill,
                          const AppLocalizations& l10n, bool hovered);
};

class SkillCardList : public QListView {
    Q_OBJECT
public:
    explicit SkillCardList(const QString& objectName, QWidget* parent = nullptr);

    void setSkills(QList<SkillSummary> skills);
    SkillCardModel* cards() const { return model_; }

signals:
    void skillClicked(const QString& skillId);

private:
    SkillCardModel* model_;
};

}  // namespace vx::app
