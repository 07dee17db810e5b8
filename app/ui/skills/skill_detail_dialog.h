// The skill detail dialog: the full record of one skill (licence box, rows,
// pill groups, version history, content) and its actions (collection, review,
// removal, status), and the review dialog it opens. Every action reloads the
// record; a refused one says why and leaves the record shown.
#pragma once

#include <QString>
#include <QTextEdit>
#include <QWidget>
#include <memory>

#include "state/skill_detail_state.h"
#include "ui/skills/skill_widgets.h"

namespace vx::app {

class VermiluxCore;

// A skill's content as a read-only document of plain-text blocks: headings,
// bullets, paragraphs. Nothing in the text is read as markup. The box grows
// with the text up to 280 high and scrolls past that.
class SkillContentView : public QTextEdit {
public:
    explicit SkillContentView(const QString& content, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitHeight();
};

class SkillDetailDialog : public SkillDialog {
public:
    // Shows the dialog for `skillId` modally; a skill that cannot be read
    // shows why in the snack bar instead.
    static void open(QWidget* parent, VermiluxCore* core, const QString& skillId);

    SkillDetailDialog(QWidget* parent, std::unique_ptr<SkillDetailState> state);

private:
    void rebuild();
    void act(const std::function<void()>& action);
    void review();
    void addToCollection();
    void removeSkill();

    std::unique_ptr<SkillDetailState> state_;
    QWidget* body_ = nullptr;
};

// The review dialog; the review on Save, none otherwise.
std::optional<SkillReview> askSkillReview(QWidget* parent);

}  // namespace vx::app
