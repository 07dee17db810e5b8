/*
 * Holds the fixed order of the prompt-project modules and maps each one to the area it is scored
 * under. The tables are function-local statics, built on the first call and then handed out by
 * reference for the life of the program. The route is flattened from the groups, so a key added to
 * a group also joins the guided order and passes _validModule with no further change. The area
 * table stands apart from them and has to be extended by hand.
 */
#include "state/prompt_project_modules.h"

#include <QHash>

namespace vx::app {

const QList<QStringList>& _groups() {
    static const QList<QStringList> groups = {
        {QStringLiteral("identity"), QStringLiteral("requirements"), QStringLiteral("contexts")},
        {QStringLiteral("diagrams"), QStringLiteral("processes"), QStringLiteral("data_model"),
         QStringLiteral("architecture")},
        {QStringLiteral("mockups"), QStringLiteral("visual")},
        {QStringLiteral("skills")},
        {QStringLiteral("review"), QStringLiteral("testing"), QStringLiteral("notes")},
        {QStringLiteral("megaprompt"), QStringLiteral("instructions"), QStringLiteral("deliverables"),
         QStringLiteral("build")},
    };
    return groups;
}

const QStringList& _route() {
    static const QStringList route = [] {
        QStringList all;
        for (const QStringList& group : _groups())
            all += group;
        return all;
    }();
    return route;
}

int _groupOf(const QString& module) {
    // Linear scan over the groups; "visual", for example, is found in the third group and gives 2.
    for (int i = 0; i < _groups().size(); ++i)
        if (_groups()[i].contains(module)) return i;
    return -1;
}

QString _validModule(const QString& key) {
    if (key == QLatin1String("overview") || _route().contains(key)) return key;
    // An empty or unknown section name lands on the first module of the route, so callers can
    // store the result without checking it.
    return QStringLiteral("identity");
}

QString _areaOf(const QString& module) {
    static const QHash<QString, QString> areas = {
        {QStringLiteral("identity"), QStringLiteral("identidad")},
        {QStringLiteral("requirements"), QStringLiteral("requerimientos")},
        {QStringLiteral("contexts"), QStringLiteral("contextos")},
        {QStringLiteral("architecture"), QStringLiteral("arquitectura")},
        {QStringLiteral("data_model"), QStringLiteral("datos")},
        {QStringLiteral("processes"), QStringLiteral("procesos")},
        {QStringLiteral("diagrams"), QStringLiteral("diagramas")},
        {QStringLiteral("visual"), QStringLiteral("diseno")},
        {QStringLiteral("mockups"), QStringLiteral("mockups")},
        {QStringLiteral("skills"), QStringLiteral("skills")},
        {QStringLiteral("testing"), QStringLiteral("testing")},
        {QStringLiteral("deliverables"), QStringLiteral("entregables")},
        {QStringLiteral("instructions"), QStringLiteral("instrucciones")},
        {QStringLiteral("build"), QStringLiteral("construccion")},
    };
    // Of the route keys, "review", "notes" and "megaprompt" have no row and fall back here, as
    // does "overview".
    return areas.value(module, QStringLiteral("riesgos"));
}

}  // namespace vx::app
