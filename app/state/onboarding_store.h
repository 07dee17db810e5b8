// Whether the onboarding tour was seen, kept under "onboarding" in the
// settings file as {"visto": true}.
#pragma once

#include <QString>
#include <memory>

namespace vx::app {

class OnboardingStore {
public:
    // Never fails. A missing file means not seen; a file that cannot be read
    // or understood counts as seen, so a damaged file never replays the tour.
    static std::unique_ptr<OnboardingStore> load(const QString& settingsPath);

    OnboardingStore(QString settingsPath, bool seen);

    const QString& settingsPath() const { return settingsPath_; }
    bool seen() const { return seen_; }
    // Seen for the rest of the run, even when the file cannot be written.
    void marcarVisto();

private:
    QString settingsPath_;
    bool seen_;
};

}  // namespace vx::app
