// The demo project in a temporary database, opened through the application
// state, with the editor screen shown on it: what the panel tests start from.
#pragma once

#include <QTemporaryDir>
#include <memory>

#include "core/vermilux_core.h"
#include "state/app_state.h"
#include "ui/editor/editor_view.h"

namespace vx::app::testing {

struct DemoEditor {
    // Opens a new database with the demo seeded; false (with the reason in
    // `failure`) when it could not. `withView` also shows the editor screen.
    bool start(VermiluxCore* core, bool withView = true);
    void stop();

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<AppState> state;
    std::unique_ptr<EditorView> view;
    QString failure;
};

// The child of that name; a test without it cannot go on.
template <class T>
T* part(QWidget* root, const char* name) {
    T* found = root->findChild<T*>(QString::fromLatin1(name));
    if (!found) qFatal("no child %s", name);
    return found;
}

// The children of that name visible within `root`, in creation order.
template <class T>
QList<T*> shown(QWidget* root, const char* name) {
    QList<T*> result;
    for (T* widget : root->findChildren<T*>(QString::fromLatin1(name)))
        if (widget->isVisibleTo(root)) result.append(widget);
    return result;
}

}  // namespace vx::app::testing
