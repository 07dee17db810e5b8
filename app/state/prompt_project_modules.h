// The modules of the prompt-project screen: the guided order in six groups,
// the module keys, the area each module scores under and the small helpers
// the module pages share.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vx::app {

// The six groups in order, each with its modules in order.
const QList<QStringList>& _groups();
// The groups concatenated: seventeen keys, every module but the overview.
const QStringList& _route();
// The group holding the module; -1 for the overview and unknown keys.
int _groupOf(const QString& module);
// The key itself when it is "overview" or in the guided order, else "identity".
QString _validModule(const QString& key);
// The evaluation area a module's findings belong to ("riesgos" for notes and
// every key without a row of its own).
QString _areaOf(const QString& module);

}  // namespace vx::app
