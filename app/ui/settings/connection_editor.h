// Adding a saved connection: the kind chooser, then the editor for that
// kind. The editor only adds; a db password goes to the credential store and
// a refusal keeps the editor open with nothing saved.
#pragma once

#include <QString>
#include <optional>

#include "ui/settings/settings_widgets.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vx::app {

class EnvironmentStore;

// Three choices ("connectionKind-exe", "-db", "-vps"); the chosen kind
// once accepted.
class ConnectionKindDialog : public SettingsDialog {
public:
    explicit ConnectionKindDialog(QWidget* parent);
    const std::optional<QString>& chosen() const { return chosen_; }

private:
    std::optional<QString> chosen_;
};

// Fields "connectionName", "connectionExe", "connectionHost",
// "connectionPort", "connectionUser", "connectionDatabase",
// "connectionSecret"; buttons "connectionClose" and "connectionSave"; the
// refusal line "connectionError".
class ConnectionEditorDialog : public SettingsDialog {
public:
    ConnectionEditorDialog(QWidget* parent, const QString& kind, EnvironmentStore* store);

    void _guardar();

private:
    QLineEdit* field(const QString& objectName, const QString& label, const QString& hint, bool shown);

    QString kind_;
    EnvironmentStore* store_;
    QVBoxLayout* fields_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* exe_ = nullptr;
    QLineEdit* host_ = nullptr;
    QLineEdit* port_ = nullptr;
    QLineEdit* user_ = nullptr;
    QLineEdit* database_ = nullptr;
    QLineEdit* secret_ = nullptr;
    QLabel* error_ = nullptr;
    QPushButton* save_ = nullptr;
};

inline constexpr int kConnectionEditorWidth = 380;

}  // namespace vx::app
