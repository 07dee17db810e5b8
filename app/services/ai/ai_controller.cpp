/*
 * Loads the AI settings and usage ledger, applies edits to them and keeps the API key in step with
 * the credential store. Edits and recorded usage run the same way: memory changes first, then
 * _persist writes the file and calls storeKey, then changed goes out. The key takes its own
 * asynchronous path, where keyDirty_, keyWriting_ and keyChanges_ settle which value wins when
 * reads, writes and edits overlap.
 */
#include "services/ai/ai_controller.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

#include "services/secret_store.h"
#include "services/settings_file.h"

namespace vx::app {

std::unique_ptr<AiController> AiController::load(const QString& settingsPath, SecretStore* store) {
    auto controller = std::make_unique<AiController>(settingsPath, store ? store : &secretStore());
    const SettingsRead read = readSettings(settingsPath);
    AiKeyReference key;
    if (const Json* ai = read.member("ai"); ai && ai->is_object()) {
        try {
            controller->settings_.loadFrom(*ai, key);
        } catch (const AppException&) {
            // What was read stays; the rest keeps its defaults.
        }
    }
    // Read apart from the settings, so one bad settings member does not cost
    // the recorded usage at the next save.
    if (const Json* usage = read.member("ai_usage"); usage && usage->is_object())
        controller->ledger_.loadFrom(*usage);

    // Set before storeKey or readStoredKey runs, since both ask keyEntry() which entry to use.
    controller->storedEntry_ = key.entry;
    if (key.clearKey) {
        controller->clearKey_ = key.clearKey;
        controller->keyDirty_ = true;
        controller->storeKey();
    } else if (!key.entry.isEmpty()) {
        controller->readStoredKey();
    } else {
        controller->storedKey_ = QString();
    }
    return controller;
}

AiController::AiController(QString settingsPath, SecretStore* store, QObject* parent)
    : QObject(parent), settingsPath_(std::move(settingsPath)), store_(store) {}

AiClient& AiController::client() {
    if (!client_) {
        QPointer<AiController> self(this);
        // The client holds a pointer to settings_, so later edits reach its next call; as a child
        // object it goes with the controller.
        client_ = new AiClient(
            &settings_,
            [self](const AiUsage& usage) {
                if (self) self->_recordUsage(usage);
            },
            this);
    }
    return *client_;
}

QString AiController::keyEntry() const {
    return storedEntry_.isEmpty() ? QString::fromLatin1(kKeyEntry) : storedEntry_;
}

AiKeyReference AiController::keyReference() const {
    AiKeyReference reference;
    // Keep naming the entry while its content is unknown, so a key that has
    // not arrived yet is not forgotten.
    const bool named = !settings_.apiKey.isEmpty() || (!storedEntry_.isEmpty() && !storedKey_);
    if (named) reference.entry = keyEntry();
    reference.clearKey = clearKey_;
    return reference;
}

void AiController::readStoredKey() {
    const int changesAtStart = keyChanges_;
    store_->read(keyEntry(), this, [this, changesAtStart](const SecretRead& result) {
        // storedKey_ stays unset, so keyReference goes on naming the entry and a later save does
        // not drop it.
        if (result.status == SecretRead::Status::failed) return;
        storedKey_ = result.status == SecretRead::Status::found ? result.value : QString();
        // A key the user entered meanwhile wins.
        if (keyChanges_ != changesAtStart || result.status != SecretRead::Status::found) return;
        settings_.apiKey = result.value;
        emit apiKeyArrived();
        emit changed();
    });
}

// One store operation runs at a time. keyDirty_ is cleared before the operation starts, so an edit
// made meanwhile sets it again and the closing storeKey() sends the newest key: with A being
// written, entering B and then C writes only C next.
void AiController::storeKey() {
    if (!keyDirty_ || keyWriting_) return;
    keyDirty_ = false;
    keyWriting_ = true;
    const QString key = settings_.apiKey;
    const auto done = [this, key](bool ok) {
        // Cleared first, or the storeKey calls below would return at once.
        keyWriting_ = false;
        if (ok) {
            storedKey_ = key;
            if (clearKey_) {
                // The store holds a key now: the clear copy leaves the file.
                clearKey_.reset();
                _persist();
                emit changed();
            }
        } else {
            // keyDirty_ is not set again here, so a refused key is not retried until the key next
            // changes.
            emit apiKeyNotStored();
        }
        storeKey();
    };
    if (key.isEmpty())
        store_->remove(keyEntry(), this, done);
    else
        store_->write(keyEntry(), key, this, done);
}

void AiController::_persist() {
    Json members = Json::object();
    members["ai"] = settings_.toJson(keyReference());
    members["ai_usage"] = ledger_.toJson();
    writeSettingsMembers(settingsPath_, members, UnparsableSettings::replaceKeepingBackup);
    storeKey();
}

void AiController::selectProvider(const QString& id) {
    const AiProvider* provider = providerById(id);
    if (!provider) return;
    settings_.providerId = provider->id;
    models_.clear();
    // Makes a list still being fetched for the previous choice fail the check in fetchModels.
    ++providerChanges_;
    if (provider->id != QLatin1String("custom")) settings_.baseUrl.clear();
    const QString current = settings_.model.trimmed();
    // A model the user chose survives the switch; a blank one or another provider's default does
    // not. If A defaults to a-1 and B to b-1, going from A to B turns a-1 into b-1 but leaves
    // my-model.
    const bool anotherDefault = std::any_of(
        aiProviders().begin(), aiProviders().end(),
        [&](const AiProvider& row) { return row.id != provider->id && settings_.model == row.defaultModel; });
    if (current.isEmpty() || anotherDefault) settings_.model = provider->defaultModel;
    _persist();
    emit changed();
}

void AiController::selectModel(const QString& id) {
    settings_.model = id;
    _persist();
    emit changed();
}

void AiController::update(const Update& changes) {
    // Sending the same key again is no change: by itself it neither triggers a store write nor
    // overrides a stored key still being read.
    if (changes.apiKey && *changes.apiKey != settings_.apiKey) {
        settings_.apiKey = *changes.apiKey;
        ++keyChanges_;
        keyDirty_ = true;
    }
    if (changes.baseUrl) settings_.baseUrl = *changes.baseUrl;
    if (changes.model) settings_.model = *changes.model;
    if (changes.reasoning) settings_.reasoning = *changes.reasoning;
    _persist();
    emit changed();
}

void AiController::fetchModels(AiModelsDone done) {
    emit changed();
    QPointer<AiController> self(this);
    const int providerAtStart = providerChanges_;
    client().listModels(
        [self, providerAtStart, done = std::move(done)](AiOutcome<QList<AiModelInfo>> outcome) {
            // With the controller gone, done is not called either.
            if (!self) return;
            // The list of a provider the user has left since is not kept.
            if (outcome.ok() && self->providerChanges_ == providerAtStart) self->models_ = outcome.value();
            emit self->changed();
            done(std::move(outcome));
        });
}

std::optional<AiModelInfo> AiController::modelInfo(const QString& id) const {
    for (const AiModelInfo& model : models_) {
        if (model.id == id) return model;
    }
    return std::nullopt;
}

void AiController::resetUsage() {
    ledger_.reset();
    _persist();
    emit changed();
}

void AiController::_recordUsage(const AiUsage& usage) {
    AiUsage call = usage;
    const std::optional<AiModelInfo> info = modelInfo(usage.model);
    if (info && info->inputPrice && info->outputPrice) {
        // Cached prompt tokens are charged at a tenth of the input price.
        const double prompt = static_cast<double>(usage.prompt);
        // Kept between 0 and prompt so that the uncached share below cannot turn negative.
        const double cached = std::min(std::max(static_cast<double>(usage.cached), 0.0), prompt);
        // Prices are per million tokens. With 1000 prompt tokens, 400 of them cached, 200
        // completion tokens and prices 2 and 10: 0.0012 + 0.00008 + 0.002 = 0.00328.
        const double cost = (prompt - cached) / 1e6 * *info->inputPrice +
                            cached / 1e6 * *info->inputPrice * 0.1 +
                            static_cast<double>(usage.completion) / 1e6 * *info->outputPrice;
        if (std::isfinite(cost)) call = usage.withCost(cost);
    }
    ledger_.add(call);
    _persist();
    emit changed();
}

}  // namespace vx::app
