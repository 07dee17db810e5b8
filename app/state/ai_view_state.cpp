/*
 * Carries the AI connection screen's actions to the controller and turns the outcomes into
 * notices. The connection test is a model fetch with a second notice on top, so both share one
 * path, and each change of state is followed by the changed signal.
 */
#include "state/ai_view_state.h"

#include <QPointer>

#include "services/ai/ai_controller.h"

namespace vx::app {

AiViewState::AiViewState(AiController* ai, QObject* parent) : QObject(parent), ai_(ai) {}

void AiViewState::toggleKeyHidden() {
    keyHidden_ = !keyHidden_;
    emit changed();
}

void AiViewState::save(const AiFields& fields) {
    ai_->update({.apiKey = fields.apiKey.trimmed(),
                 .baseUrl = fields.baseUrl.trimmed(),
                 .model = fields.model.trimmed(),
                 .reasoning = std::nullopt});
}

// The fields are stored first, even when the key is blank, so the fetch runs after the controller
// has been given what is on screen.
void AiViewState::pullModels(const AiFields& fields, const std::function<void(std::optional<qint64>)>& done) {
    save(fields);
    if (fields.apiKey.trimmed().isEmpty()) {
        fetchMessage_ = AiNotice{AiNotice::Kind::enterKeyFirst};
        emit changed();
        if (done) done(std::nullopt);
        return;
    }
    fetching_ = true;
    fetchMessage_.reset();
    emit changed();
    QPointer<AiViewState> self(this);
    ai_->fetchModels([self, done](const AiOutcome<QList<AiModelInfo>>& outcome) {
        if (!self) return;
        std::optional<qint64> count;
        if (outcome.ok()) {
            count = outcome.value().size();
            // An empty list is still a successful fetch: the caller hears 0, not none, while the
            // notice says that there are no models.
            self->fetchMessage_ = *count == 0 ? AiNotice{AiNotice::Kind::noModels}
                                              : AiNotice{AiNotice::Kind::modelsAvailable, *count, {}, true};
        } else {
            self->fetchMessage_ = AiNotice{AiNotice::Kind::fetchFailed, 0, shownFailure(outcome.error())};
        }
        self->fetching_ = false;
        emit self->changed();
        if (done) done(count);
    });
}

void AiViewState::test(const AiFields& fields) {
    testing_ = true;
    testMessage_.reset();
    emit changed();
    QPointer<AiViewState> self(this);
    pullModels(fields, [self](std::optional<qint64> count) {
        // Checked again because slots of the changed signal have run since the fetch callback made
        // its own check.
        if (!self) return;
        self->testing_ = false;
        // Without a count no test notice is set; the fetch notice already tells why.
        if (count) {
            self->testMessage_ = *count > 0 ? AiNotice{AiNotice::Kind::connected, *count, {}, true}
                                            : AiNotice{AiNotice::Kind::noModels};
        }
        emit self->changed();
    });
}

// The last test result belonged to the earlier choice, so it is cleared; the fetch notice stays.
void AiViewState::chooseProvider(const QString& id) {
    ai_->selectProvider(id);
    testMessage_.reset();
    emit changed();
}

void AiViewState::pickModel(const QString& id) {
    ai_->selectModel(id);
    testMessage_.reset();
    emit changed();
}

}  // namespace vx::app
