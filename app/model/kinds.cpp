/*
 * Rejects texts that name no node or connection kind by throwing a FormatError that quotes them,
 * and decides which node kinds count as containers.
 */
#include "model/kinds.h"

#include "common/core_exception.h"

namespace vx::app {

NodeKind WireEnumTraits<NodeKind>::unknown(const QString& text) {
    throw FormatError(QStringLiteral("Tipo de nodo desconocido: ") + text);
}

ConnectionKind WireEnumTraits<ConnectionKind>::unknown(const QString& text) {
    throw FormatError(QStringLiteral("Tipo de conexión desconocido: ") + text);
}

// A new kind counts as a leaf until it gets a case here.
bool isContainer(NodeKind kind) {
    switch (kind) {
    case NodeKind::application:
    case NodeKind::system:
    case NodeKind::subsystem:
    case NodeKind::module:
    case NodeKind::component:
        return true;
    default:
        return false;
    }
}

}  // namespace vx::app
