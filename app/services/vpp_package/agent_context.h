// What a coding agent needs to build a design step by step: the general
// context, AGENTS.md, the ordered build plan and one task per step with the
// package paths, requirements, tests and relations that concern it.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "common/wire_enum.h"

namespace vx::app {

struct VppAgentTask {
    QString id;
    QString title;
    QString summary;
    QStringList dependsOn;
    QStringList artifacts;
    QStringList requirements;
    QStringList tests;
    QStringList acceptance;
    QStringList constraints;
    QStringList validation;
    QStringList references;
    QString content;
    // The task file's name under 05-agents/tasks/, without ".md".
    QString fileName;

    Json toJson() const;
};

struct VppAgentContext {
    QString generalContext;
    QString agentsText;
    QStringList buildPlan;
    QList<VppAgentTask> tasks;

    Json toJson() const;
};

}  // namespace vx::app
