// What the new-project wizard's units share; nothing outside them uses it.
#pragma once

#include <QString>
#include <QStringList>
#include <exception>

#include "l10n/localized_text.h"
#include "services/ai/ai_exception.h"

namespace vx::app::wizard_detail {

inline void addOnce(QStringList& set, const QString& value) {
    if (!set.contains(value)) set.append(value);
}

inline LocalizedText failureLine(const std::exception_ptr& error) {
    return shownFailure(error);
}

}  // namespace vx::app::wizard_detail
