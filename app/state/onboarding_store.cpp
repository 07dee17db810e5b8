/*
 * Settles the seen flag from the settings file once, in load; later queries use memory, and
 * marking the tour seen writes back.
 */
#include "state/onboarding_store.h"

#include "services/settings_file.h"

namespace vx::app {

std::unique_ptr<OnboardingStore> OnboardingStore::load(const QString& settingsPath) {
    const SettingsRead read = readSettings(settingsPath);
    // Stands unless a case below assigns it, so an "onboarding" that is neither null nor an
    // object, such as 3, also counts as seen.
    bool seen = true;
    switch (read.status) {
    case SettingsRead::Status::missing:
        seen = false;
        break;
    case SettingsRead::Status::ok: {
        const Json* onboarding = read.member("onboarding");
        if (!onboarding || onboarding->is_null()) {
            seen = false;
        } else if (onboarding->is_object()) {
            // Inside an object only a boolean true counts: {} and {"visto": 1} both give false.
            const auto visto = onboarding->find("visto");
            seen = visto != onboarding->end() && visto->is_boolean() && visto->get<bool>();
        }
        break;
    }
    case SettingsRead::Status::unreadable:
    case SettingsRead::Status::invalid:
    case SettingsRead::Status::notObject:
        break;
    }
    return std::make_unique<OnboardingStore>(settingsPath, seen);
}

// Touches no file; the path is kept for marcarVisto's later write.
OnboardingStore::OnboardingStore(QString settingsPath, bool seen)
    : settingsPath_(std::move(settingsPath)), seen_(seen) {}

void OnboardingStore::marcarVisto() {
    seen_ = true;
    writeSettingsMembers(settingsPath_, Json{{"onboarding", Json{{"visto", true}}}});
}

}  // namespace vx::app
