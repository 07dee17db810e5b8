// The look of each node kind and connection kind: one colour and one icon per
// node kind, wherever a node is drawn or listed; one colour and one fixed text
// per connection kind.
#pragma once

#include <QColor>
#include <QString>

#include "model/kinds.h"

namespace vx::app {

QColor kindColor(NodeKind kind);
// A Material Icons ligature name.
QString kindIconName(NodeKind kind);

// What a connection without a label shows; the same in both languages.
QString connectionKindText(ConnectionKind kind);
QColor connectionKindColor(ConnectionKind kind);

}  // namespace vx::app
