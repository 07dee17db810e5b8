// The input pieces every module editor is built from. Each shows one value of
// the working document and reports every change through its callback; none
// touches the document. After an edit the owner hands each piece the value
// the document now holds (`sync`), which replaces what is shown only when it
// differs from what the user typed, so typing is never disturbed.
#pragma once

#include <QFrame>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vx::app {
class FlowLayout;
}

namespace vx::app::pp {

using TextCallback = std::function<void(const QString&)>;
using ListCallback = std::function<void(const QStringList&)>;

// Which set of pieces: the module editors' or the build panel's (other hints).
enum class Family { editor, panel };

// A text field of a fixed number of lines; every keystroke reports the whole
// text, untrimmed.
class EditText : public QWidget {
    Q_OBJECT
public:
    EditText(const QString& label, const QString& value, TextCallback onChanged, int lines = 1,
             bool compact = false, QWidget* parent = nullptr);

    // The value the document now holds.
    void sync(const QString& value);
    QString text() const;
    QWidget* input() const;
    const QString& label() const { return label_; }

private:
    QString label_;
    QLineEdit* line_ = nullptr;
    QPlainTextEdit* area_ = nullptr;
    QString value_;
    TextCallback onChanged_;
    bool quiet_ = false;
};

// A list of texts: removable chips, then an add field.
class EditList : public QWidget {
    Q_OBJECT
public:
    EditList(const QString& label, const QStringList& values, ListCallback onChanged,
             Family family = Family::editor, QWidget* parent = nullptr);

    void sync(const QStringList& values);
    const QStringList& values() const { return values_; }
    QLineEdit* addField() const { return add_; }
    const QString& label() const { return label_; }

private:
    void rebuildChips();
    void add();

    QString label_;
    QStringList values_;
    ListCallback onChanged_;
    QWidget* chips_ = nullptr;
    FlowLayout* chipLayout_ = nullptr;
    QLineEdit* add_ = nullptr;
};

// One choice out of a fixed set, as chips; tapping reports the chip's value,
// also when it is already chosen.
class EnumChips : public QWidget {
    Q_OBJECT
public:
    using LabelOf = std::function<std::optional<QString>(const QString&)>;
    EnumChips(const QString& label, const QString& value, const QStringList& values,
              const TextCallback& onChanged, const LabelOf& labelOf = nullptr, QWidget* parent = nullptr);

    void sync(const QString& value);
    QPushButton* chip(const QString& value) const;

private:
    QMap<QString, QPushButton*> chips_;
};

// One choice out of a fixed set, as a dropdown. A value outside the set shows
// the first allowed value, without writing it back.
class EnumDropdown : public QWidget {
    Q_OBJECT
public:
    EnumDropdown(const QString& label, const QString& value, const QStringList& values,
                 TextCallback onChanged, const QMap<QString, QString>& labels = {},
                 QWidget* parent = nullptr);

    void sync(const QString& value);
    // New item texts, or new values (the diagram's nodes).
    void syncItems(const QStringList& values, const QMap<QString, QString>& labels, const QString& value);
    QComboBox* combo() const { return combo_; }

private:
    void fillItems();
    void showValue(const QString& value);

    QComboBox* combo_;
    QStringList values_;
    QMap<QString, QString> labels_;
    TextCallback onChanged_;
};

// The pseudocode block of one process: typing is reported, applying hands the
// text to the owner, which compiles it.
class PseudoEditor : public QFrame {
    Q_OBJECT
public:
    PseudoEditor(const QString& text, TextCallback onChanged, TextCallback onApply,
                 const std::optional<QString>& error, QWidget* parent = nullptr);

    void sync(const QString& text, const std::optional<QString>& error);
    QPlainTextEdit* input() const { return input_; }
    QPushButton* applyButton() const { return apply_; }

private:
    void fitHeight();

    QPlainTextEdit* input_;
    QPushButton* apply_;
    QLabel* error_;
    QString text_;
    TextCallback onChanged_;
    bool quiet_ = false;
};

}  // namespace vx::app::pp
