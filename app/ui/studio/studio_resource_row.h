// One graphic resource of the studio's Resources tab: its icon, name,
// licence, texts and warning, with "Open source" and "Use in project".
#pragma once

#include "services/resource_library.h"
#include "ui/studio/studio_widgets.h"

namespace vx::app {

class StudioViewState;

class StudioResourceRow : public StudioCard {
public:
    StudioResourceRow(const GraphicResource& resource, StudioViewState* state, QWidget* parent = nullptr);

    const GraphicResource& resource() const { return resource_; }

    // The icon of the first known category, else a generic image.
    static QString iconFor(const QStringList& categorias);

private:
    GraphicResource resource_;
};

}  // namespace vx::app
