// The plan file of an export to the project folder, read back for the
// re-import: JSON text nesting at most 128 levels.
#pragma once

#include <QString>

#include "core/wire_enum.h"

namespace vx::app {

// The file's JSON value; FormatError with the parser's message when it is not
// JSON or nests too deep.
Json readPlanFile(const QString& text);

}  // namespace vx::app
