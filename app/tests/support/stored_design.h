// The clean package fixture stored as a prompt project of a project, its two
// mockups stored beside it and the document's references moved to their ids,
// so a package built from it carries whole mockups and passes the check.
#pragma once

#include <QFile>

#include "core/vermilux_core.h"
#include "model/mockup.h"

namespace vx::app::testing {

inline PromptProject storeCleanDesign(VermiluxCore& core, const QString& projectId, const QString& name,
                                      const std::function<void(Json&)>& change = {}) {
    QFile file(QStringLiteral(VX_APP_FIXTURES_DIR "/vpp_clean_design.json"));
    Json document =
        file.open(QIODevice::ReadOnly) ? Json::parse(file.readAll().toStdString()) : Json::object();
    for (Json& reference : document["mockups"]) {
        const std::string old = reference["mockup_id"].get<std::string>();
        const std::string stored =
            core.createMockup(MockupDoc(QString::fromStdString(old)), projectId).id.toStdString();
        reference["mockup_id"] = stored;
        for (Json& requirement : document["requirements"])
            if (requirement.contains("links"))
                for (Json& link : requirement["links"])
                    if (link == Json("mockup:" + old)) link = "mockup:" + stored;
    }
    document["name"] = name.toStdString();
    if (change) change(document);
    return core.createPromptProject(name, projectId, document);
}

}  // namespace vx::app::testing
