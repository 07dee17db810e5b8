// The node inspector's specification tab: the spec's status and content,
// field by field, on the working spec that the node inspector holds.
#pragma once

#include <QScrollArea>
#include <QStringList>
#include <functional>

class QLabel;
class QPushButton;

namespace vx::app {

class RowListEditor;
class TextArea;
struct ComponentSpec;

// A list field's text read as its items: split at line breaks, each piece
// trimmed, empty pieces dropped.
QStringList _lines(const QString& text);

class SpecTab : public QScrollArea {
    Q_OBJECT
public:
    // `commit` attaches the working spec to the node and stores it.
    SpecTab(std::function<void()> commit, QWidget* parent);

    // `attached`: the node has a spec of its own (else the working spec is a
    // default one, shown with "Create specification").
    void refresh(ComponentSpec* working, bool attached, bool force);

private:
    void bindLines(TextArea* field, QStringList ComponentSpec::*list);

    std::function<void()> commit_;
    ComponentSpec* working_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* create_ = nullptr;
    QLabel* objectiveCaption_ = nullptr;
    TextArea* objective_ = nullptr;
    QLabel* inputsTitle_ = nullptr;
    RowListEditor* inputs_ = nullptr;
    QLabel* outputsTitle_ = nullptr;
    RowListEditor* outputs_ = nullptr;
    QLabel* variablesTitle_ = nullptr;
    RowListEditor* variables_ = nullptr;
    QLabel* listCaptions_[3] = {};
    TextArea* lists_[3] = {};
    // The items each list field's text reads as, kept so that a refresh tells
    // a list it wrote itself without splitting the field's text again.
    QStringList listsRead_[3];
    // The items of a long list field's text before and after its page, read
    // once for the page shown, so that a key reads only the page.
    struct AroundPage {
        quint64 generation = 0;
        QStringList before;
        QStringList after;
    };
    AroundPage around_[3];
    QStringList readLines(int list, const QString& text);
    QLabel* instructionsCaption_ = nullptr;
    TextArea* instructions_ = nullptr;
    QLabel* miniPromptTitle_ = nullptr;
    QLabel* miniPromptText_ = nullptr;
    TextArea* miniPrompt_ = nullptr;
};

}  // namespace vx::app
