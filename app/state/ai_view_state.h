// What the AI connection screen keeps of its own: the busy flags and the
// result lines of the model fetch and the connection test, and the actions
// that set them. Widget-free; the screen shows it.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "l10n/localized_text.h"

namespace vx::app {

class AiController;

// One result line, shown in the language in force when it is drawn.
struct AiNotice {
    enum class Kind {
        enterKeyFirst,    // the key field is blank
        noModels,         // the provider listed none
        modelsAvailable,  // `count` models
        fetchFailed,      // `detail` is the failure, in both languages
        connected,        // the test found `count` models
    };
    Kind kind = Kind::noModels;
    qint64 count = 0;
    LocalizedText detail = LocalizedText();
    bool succeeded = false;
};

// The texts of the three fields when an action starts.
struct AiFields {
    QString apiKey;
    QString model;
    QString baseUrl;
};

class AiViewState : public QObject {
    Q_OBJECT
public:
    explicit AiViewState(AiController* ai, QObject* parent = nullptr);

    AiController* ai() const { return ai_; }
    bool keyHidden() const { return keyHidden_; }
    bool testing() const { return testing_; }
    bool fetching() const { return fetching_; }
    const std::optional<AiNotice>& testMessage() const { return testMessage_; }
    const std::optional<AiNotice>& fetchMessage() const { return fetchMessage_; }

    void toggleKeyHidden();
    // Stores the fields, each trimmed.
    void save(const AiFields& fields);
    // Saves, then fetches the models; `done` hears their number, or none when
    // the fetch did not succeed. Nothing happens after the state is gone.
    void pullModels(const AiFields& fields, const std::function<void(std::optional<qint64>)>& done = {});
    void test(const AiFields& fields);
    // A provider card was chosen; the screen refills its fields afterwards.
    void chooseProvider(const QString& id);
    // The picker closed with a model.
    void pickModel(const QString& id);

signals:
    void changed();

private:
    AiController* ai_;
    bool keyHidden_ = true;
    bool testing_ = false;
    bool fetching_ = false;
    std::optional<AiNotice> testMessage_;
    std::optional<AiNotice> fetchMessage_;
};

}  // namespace vx::app
