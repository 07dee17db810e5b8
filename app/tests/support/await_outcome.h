// Runs the event loop until an asynchronous AI call reports back.
#pragma once

#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <optional>
#include <stdexcept>

#include "services/ai/ai_exception.h"

namespace vx::app::testing {

template <class T>
AiOutcome<T> awaitOutcome(const std::function<void(std::function<void(AiOutcome<T>)>)>& start,
                          int timeoutMs = 15000) {
    std::optional<AiOutcome<T>> result;
    QEventLoop loop;
    start([&](AiOutcome<T> outcome) {
        result = std::move(outcome);
        loop.quit();
    });
    if (!result) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!result)
        return AiOutcome<T>::failure(std::make_exception_ptr(std::runtime_error("no outcome in time")));
    return std::move(*result);
}

// The text of the outcome's failure; empty when it succeeded.
template <class T>
QString failureOf(const AiOutcome<T>& outcome) {
    return outcome.ok() ? QString() : shownFailure(outcome.error()).en;
}

}  // namespace vx::app::testing
