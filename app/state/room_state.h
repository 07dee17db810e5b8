// The engineering room's state: an idea, a convened team of experts backed by
// catalogue skills, clarifying questions, and the steps that turn the idea
// into a validated blueprint with pseudocode, a first mockup and a review.
// Everything the AI proposes is validated by the core before it is stored.
// A step's later updates reach this object only while it still exists; what
// it stores in the core and the application state happens regardless.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "common/wire_enum.h"
#include "l10n/localized_text.h"
#include "model/brief.h"
#include "services/room_engine.h"

namespace vx::app {

class AppState;

class RoomState : public QObject {
    Q_OBJECT
public:
    explicit RoomState(AppState* app, QObject* parent = nullptr);

    AppState* app() const { return app_; }
    bool isConfigured() const;

    QString idea;
    bool automatic = false;
    bool busy = false;
    std::optional<LocalizedText> status;
    std::optional<LocalizedText> error;
    QList<RoomExpert> experts;
    QList<int> selected;  // expert indexes in the order they were added
    QList<RoomQuestion> questions;
    QHash<int, int> answers;  // a missing entry means option 0
    QString phase = QStringLiteral("idle");
    QList<LocalizedText> notes;
    QList<Json> resolutions;
    QList<Json> findings;
    // The line saying the AI convened no team, and why; the default team
    // stands meanwhile.
    std::optional<LocalizedText> analysisFailure;
    bool pendingAsked = false;
    bool briefSent = false;

    // Asked before the stored blueprint is opened and before anything else
    // would replace the editor's blueprint; false keeps the editor as it is.
    // Without one, an editor with unsaved edits is never replaced.
    std::function<bool()> guardEdits;
    // Shows a notice on the window; it may outlive this state, so a notice
    // given as the room gives way to another view still reaches the user.
    // Without one, such notices go out as `notice` while this state lives.
    std::function<void(const LocalizedText&)> windowNotice;

    void _analyze();
    void _generate();
    void _generateAll();
    void _generateMockup();
    void _review();
    void _aplicarResoluciones();

    void toggleExpert(int index);
    void setAutomatic(bool on);
    void answer(int question, int option);

    // The brief of the open blueprint, if it has one.
    std::optional<ProjectBrief> brief() const;
    // Index into the eight specialty colours: FNV-1a of the UTF-8 text, mod 8.
    static int _specialtyColor(const QString& specialty);
    // The first n characters, and "…" only when the text is longer.
    static QString _trim(const QString& text, int n);

signals:
    void changed();
    // A transient notice for the snack bar.
    void notice(const vx::app::LocalizedText& text);

private:
    struct Skills {
        QStringList ids;
        QStringList names;
    };
    Skills selectedSkills() const;
    // The shared tests of the blueprint and mockup steps; true when they pass.
    bool readyToGenerate();
    void runBlueprint(bool thenMockup);

    AppState* app_;
};

}  // namespace vx::app
