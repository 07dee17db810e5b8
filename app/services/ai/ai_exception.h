// The AI client's error: a message written for the user and, when the
// provider answered with another status than 200, that status. The app's own
// failures carry their words in both languages, chosen when shown.
#pragma once

#include <QString>
#include <exception>
#include <optional>
#include <utility>
#include <variant>

#include "common/core_exception.h"
#include "l10n/localized_text.h"

namespace vx::app {

// A failure worded by the app, in both languages; its message is the English.
class WordedFailure {
public:
    explicit WordedFailure(LocalizedText words) : words_(std::move(words)) {}
    WordedFailure(const WordedFailure&) = default;
    WordedFailure(WordedFailure&&) = default;
    WordedFailure& operator=(const WordedFailure&) = default;
    WordedFailure& operator=(WordedFailure&&) = default;
    virtual ~WordedFailure() = default;

    const LocalizedText& words() const noexcept { return words_; }

private:
    LocalizedText words_;
};

// One of the app's exceptions (a format error, a closed core…) in both languages.
template <class Base>
class Worded : public Base, public WordedFailure {
public:
    explicit Worded(const LocalizedText& words) : Base(words.en), WordedFailure(words) {}
    explicit Worded(const Text& words) : Worded(LocalizedText::of(words)) {}
};

class AiException : public AppException, public WordedFailure {
public:
    explicit AiException(const LocalizedText& words, std::optional<int> status = std::nullopt)
        : AppException(words.en), WordedFailure(words), status_(status) {}
    explicit AiException(const Text& words) : AiException(LocalizedText::of(words)) {}
    // A message that reads the same in both languages.
    explicit AiException(const QString& message, std::optional<int> status = std::nullopt)
        : AiException(LocalizedText::same(message), status) {}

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

// The text a screen shows for a caught failure, in both languages: the app's
// own words in each, any other failure's (an app exception's text form, the
// core's, the toolkit's) as it gave them.
LocalizedText shownFailure(const std::exception& error);
LocalizedText shownFailure(const std::exception_ptr& error);

}  // namespace vx::app
