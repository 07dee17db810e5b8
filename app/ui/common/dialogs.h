// Small dialogs and the snack bar that several screens share.
//
// The dialogs are modal: they cover the parent's window with a dimmed scrim and
// show a card in its centre; a click on the scrim or Escape closes them with no
// answer. Their parts carry object names so tests can drive them:
//   promptText:    dialog "promptTextDialog", field "promptTextField",
//                  buttons "promptTextCancel" and "promptTextCreate";
//   confirmDialog: dialog "confirmDialog", buttons "confirmDialogCancel" and
//                  "confirmDialogDelete";
//   promptPair:    dialog "promptPairDialog", fields "promptPairFirst" and
//                  "promptPairSecond", buttons "promptPairCancel" and
//                  "promptPairCreate";
//   waitForImportStored: dialog "importWaitDialog";
//   both:          the card "dialogCard", the title "dialogTitle".
#pragma once

#include <QColor>
#include <QString>
#include <optional>
#include <utility>

class QPushButton;
class QWidget;

namespace vx::app {

// Asks for one line of text. The field's text trimmed when the user pressed
// Create (or Enter in the field) and it is not empty; otherwise none.
std::optional<QString> promptText(QWidget* parent, const QString& title, const QString& fieldLabel);

// Asks for two texts, the first field focused. Both texts as typed when the
// user pressed Create (or Enter in a field); none for any other close.
std::optional<std::pair<QString, QString>> promptPair(QWidget* parent, const QString& title,
                                                      const QString& firstLabel, const QString& secondLabel);

// Confirms a deletion: true only when the user pressed Delete.
bool confirmDialog(QWidget* parent, const QString& title, const QString& message);

// Holds the window, saying why, until the import that holds the ImportGate
// leaves it; returns at once when it is free. Only the gate's release closes
// it: the write waiting behind it is not dropped. A wait begun while one is
// shown shows no second dialog. Window thread only.
void waitForImportStored(QWidget* parent);

// The style sheet of the dialogs' parts, with the card "dialogCard" in `card`.
QString dialogStyleSheet(const QColor& card);
// A dialog button of the role "text", "filled" or "danger"; never a default
// button, so Enter stays with the fields.
QPushButton* dialogButton(const QString& text, const char* role, const QString& objectName);

// A transient message at the bottom of the anchor's window (object name
// "snackBar"); it replaces the one shown there and hides after a few seconds.
void showSnackBar(QWidget* anchor, const QString& message);

}  // namespace vx::app
