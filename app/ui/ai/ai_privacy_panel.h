// The privacy panel of the AI connection screen: where the key lives and
// where requests go.
//
// Object names: "aiPrivacyTitle", "aiPrivacyText", "aiPrivacyProviderLabel",
// "aiPrivacyProviders".
#pragma once

#include <QFrame>

class QLabel;

namespace vx::app {

class AiPrivacyPanel : public QFrame {
    Q_OBJECT
public:
    explicit AiPrivacyPanel(QWidget* parent = nullptr);

    void refresh();

private:
    QLabel* providerLabel_;
};

}  // namespace vx::app
