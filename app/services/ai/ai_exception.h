// The AI client's error: a message written for the user and, when the
// provider answered with another status than 200, that status.
#pragma once

#include <QString>
#include <exception>
#include <optional>
#include <utility>
#include <variant>

#include "common/core_exception.h"

namespace vx::app {

class AiException : public AppException {
public:
    explicit AiException(QString message, std::optional<int> status = std::nullopt)
        : AppException(std::move(message)), status_(status) {}

    const std::optional<int>& status() const noexcept { return status_; }

private:
    std::optional<int> status_;
};

// The result of an asynchronous AI call: a value, or the exception the call
// raised (an AiException or an error that passes through unchanged).
template <class T>
class AiOutcome {
public:
    static AiOutcome success(T value) { return AiOutcome(std::move(value)); }
    static AiOutcome failure(std::exception_ptr error) { return AiOutcome(std::move(error)); }

    bool ok() const { return std::holds_alternative<T>(state_); }
    // The value; rethrows the failure.
    const T& value() const {
        if (const auto* error = std::get_if<std::exception_ptr>(&state_)) std::rethrow_exception(*error);
        return std::get<T>(state_);
    }
    std::exception_ptr error() const {
        const auto* error = std::get_if<std::exception_ptr>(&state_);
        return error ? *error : nullptr;
    }

private:
    explicit AiOutcome(T value) : state_(std::move(value)) {}
    explicit AiOutcome(std::exception_ptr error) : state_(std::move(error)) {}

    std::variant<T, std::exception_ptr> state_;
};

// The text a screen shows for a caught failure: an app exception's text form,
// else what the exception says.
QString failureText(const std::exception_ptr& error);

}  // namespace vx::app
