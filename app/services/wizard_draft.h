// What the new-project wizard hands to the project it creates: the prompt
// project's document with the plan's parts added as contexts and, for the
// parts the user edited, open tasks to reconcile them.
#pragma once

#include <QSet>
#include <QString>

#include "common/wire_enum.h"
#include "services/megaprompt.h"

namespace vx::app {

// A new document; `document` is not changed. Every part but the general
// instructions goes in when edited or when it is logic, resources, team or
// decisions; the instructions' notes become the general instructions.
Json wizardHandoffDocument(const Json& document, const MegaPrompt& mega, const QSet<QString>& editedPartIds);

}  // namespace vx::app
