// The record card that every list editor wraps around one record, the
// collapsible details section, and the anchors a finding can jump to.
//
// Open and closed states live in the screen's expanded flags (key:
// prompt-project id, "-", record or section id): a card opens as its flag
// says, or as `initiallyExpanded` says without one, stores every toggle, and
// follows the flag when the screen opens it for a finding. A closed card
// builds its content the first time it opens.
#pragma once

#include <QFrame>
#include <QMap>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace vx::app {
class ElidedLabel;
}

namespace vx::app::pp {

// Where the cards keep their open state.
struct ExpansionFlags {
    std::function<std::optional<bool>(const QString& key)> get;
    std::function<void(const QString& key, bool open)> set;
};

// A named place of a module page: a frame with a 2-wide border, accent and
// rounded around the place being followed, transparent around the others, so
// nothing moves when the outline shows.
class AnchorFrame : public QFrame {
    Q_OBJECT
public:
    AnchorFrame(const QString& name, QWidget* content, QWidget* parent = nullptr);

    const QString& name() const { return name_; }
    QWidget* content() const { return content_; }
    void setOutlined(bool outlined);
    bool outlined() const { return outlined_; }

private:
    QString name_;
    QWidget* content_;
    bool outlined_ = false;
};

// The anchors of the page shown, by name.
class AnchorRegistry {
public:
    AnchorFrame* wrap(const QString& name, QWidget* content, QWidget* parent = nullptr);
    // Anchors made before (a rebuilt card) are replaced by name.
    void add(AnchorFrame* anchor);
    AnchorFrame* find(const QString& name) const;
    // Outlines the anchor of that name, and only it.
    void setFocus(const std::optional<QString>& name);
    void clear() { anchors_.clear(); }

private:
    QMap<QString, QPointer<AnchorFrame>> anchors_;
    std::optional<QString> focus_;
};

// An expandable section: a card around one record, or a details section.
class ExpandableSection : public QFrame {
    Q_OBJECT
public:
    enum class Style { card, details };
    using Builder = std::function<void(QVBoxLayout* content)>;

    // `flagKey` is the full key in the expanded flags.
    ExpandableSection(Style style, const QString& flagKey, const QString& title, bool initiallyExpanded,
                      ExpansionFlags flags, Builder builder, QWidget* parent = nullptr);

    bool expanded() const { return expanded_; }
    void setExpanded(bool open);
    // The title shown now; the expanded flag as stored now.
    void syncTitle(const QString& title);
    void syncFromFlag();
    // A muted line under the title, shown open or closed.
    void setSubtitle(const QString& text);
    bool built() const { return built_; }
    QVBoxLayout* contentLayout() const { return contentLayout_; }
    QPushButton* header() const { return header_; }

private:
    void build();

    Style style_;
    QString flagKey_;
    ExpansionFlags flags_;
    Builder builder_;
    bool expanded_ = false;
    bool built_ = false;
    QPushButton* header_;
    QLabel* chevron_ = nullptr;
    ElidedLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QWidget* body_;
    QVBoxLayout* contentLayout_;
};

// The record card with a record id: expandable, "Untitled" for an empty
// title, the children then a right-aligned "Remove". Registered as the anchor
// "record-" + id; its object name is "architecture-record-" + prompt-project
// id + "-" + record id.
class RecordCard : public ExpandableSection {
    Q_OBJECT
public:
    RecordCard(const QString& promptProjectId, const QString& recordId, const QString& title,
               bool initiallyExpanded, ExpansionFlags flags, Builder builder, std::function<void()> onRemove,
               QWidget* parent = nullptr);

    static QString shownTitle(const QString& title);
    void syncRecordTitle(const QString& title) { syncTitle(shownTitle(title)); }
};

// The record card without a record id: a fixed framed box, the title row with
// a delete icon, then the children. Not an anchor.
class PlainCard : public QFrame {
    Q_OBJECT
public:
    PlainCard(const QString& title, std::function<void()> onRemove, QWidget* parent = nullptr);

    QVBoxLayout* contentLayout() const { return contentLayout_; }
    void syncTitle(const QString& title);

private:
    ElidedLabel* title_;
    QVBoxLayout* contentLayout_;
};

}  // namespace vx::app::pp
