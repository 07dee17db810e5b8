// The record rows of a module page, built when they come near the visible
// part of the page. A long list would otherwise make every card (and, in the
// processes module, every pseudocode block) when the page is built, most of
// them far below the fold. A row not built yet is a spacer of the height a
// built row of its list takes, so the page keeps its length and scroll bar;
// the rows in or near the viewport are built at once, the others as they
// scroll in, or when a followed finding points into them. A built row stays
// built until the page's content is built anew.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QScrollArea;
class QSpacerItem;
class QVBoxLayout;
class QWidget;

namespace vx::app::pp {

class LazyRows : public QObject {
    Q_OBJECT
public:
    using Build = std::function<void(QVBoxLayout* row)>;

    // `host` holds the rows' layouts; `area` is the scroll area the page is
    // shown in (null: every row is built at once). `visibleTop` is where the
    // viewport's top lies in the host, as far as it is known now.
    LazyRows(QWidget* host, QScrollArea* area, int visibleTop = 0);

    // A row of the record `recordId` at the end of `layout`: built now when
    // `now` is set or it falls in the visible band, else later. `anchors`
    // names the anchors it holds beyond those its id names (see buildFor).
    void add(QVBoxLayout* layout, const QString& recordId, bool now, Build build,
             const QStringList& anchors = {});
    // Builds the rows a finding anchor of that name can lie in (the anchors
    // "record-" + id and "pseudo-" + id, and those naming "-" + id + "-"),
    // and every row above them.
    bool buildFor(const QString& anchor);
    // Builds the rows in or near the viewport.
    void fill();
    int pendingCount() const { return rows_.size(); }
    // Stops following the scroll area: the page is no longer shown there.
    void detach();
    // True while a row's pieces are being made.
    bool building() const { return building_ > 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Row {
        QVBoxLayout* layout;
        QSpacerItem* spacer;
        QString recordId;
        Build build;
        QStringList anchors;
    };

    // Makes the row's pieces in place of its spacer; answers the height.
    int build(Row row);
    void scheduleFill();
    int estimate(const QVBoxLayout* layout) const;
    void learnHeight(QVBoxLayout* layout, int height);

    QPointer<QWidget> host_;
    QPointer<QScrollArea> area_;
    QList<Row> rows_;
    QList<QPointer<QWidget>> built_;
    // The height of a closed row per list, learnt from the built ones.
    QHash<const QVBoxLayout*, int> heights_;
    // Where the next row added would start, and the band built at once.
    int nextTop_ = 0;
    int bandTop_ = 0;
    int bandBottom_ = 0;
    int building_ = 0;
    bool fillScheduled_ = false;
    bool filling_ = false;
};

}  // namespace vx::app::pp
