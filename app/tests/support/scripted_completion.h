// A scripted AI completion for tests of the assistants: every call is recorded
// with its system text, user text, token budget and JSON flag, and its `done`
// is kept until the test answers it, so requests in flight, two at once or
// answered after their screen closed are exact.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

#include "services/ai/ai_client.h"
#include "services/ai/ai_exception.h"
#include "services/ai/ai_replies.h"

namespace vx::app::testing {

class ScriptedCompletion {
public:
    struct Call {
        QString system;
        QString user;
        int maxTokens = 0;
        bool json = false;
        AiTextDone done;
        bool answered = false;
    };

    // The completion to hand to the code under test; it records into this
    // object, which must outlive every call made through it.
    AiCompletionFn fn() {
        return [this](const QString& system, const QString& user, int maxTokens, bool json, AiTextDone done) {
            calls_.append(
                std::make_shared<Call>(Call{system, user, maxTokens, json, std::move(done), false}));
        };
    }

    int count() const { return static_cast<int>(calls_.size()); }
    const Call& call(int index) const { return *calls_.at(index); }
    const Call& last() const { return *calls_.last(); }
    // Calls made and not answered yet, oldest first.
    int pending() const {
        int n = 0;
        for (const auto& c : calls_)
            n += c->answered ? 0 : 1;
        return n;
    }

    // Answers call `index` (the oldest unanswered one when -1) with a text.
    void reply(const QString& text, int index = -1) {
        Call& c = take(index);
        c.done(AiOutcome<QString>::success(text));
    }
    // Answers call `index` with a failure (an AiException with `message`).
    void fail(const QString& message, int index = -1) {
        failWith(std::make_exception_ptr(AiException(message)), index);
    }
    // Answers call `index` as the client does a provider's `status` with `body`.
    void failWithStatus(int status, const QByteArray& body, int index = -1) {
        failWith(std::make_exception_ptr(AiException(statusMessage(status, body), status)), index);
    }
    void failWith(std::exception_ptr error, int index = -1) {
        Call& c = take(index);
        c.done(AiOutcome<QString>::failure(std::move(error)));
    }

private:
    Call& take(int index) {
        if (index < 0) {
            for (auto& c : calls_) {
                if (!c->answered) {
                    c->answered = true;
                    return *c;
                }
            }
            throw std::logic_error("ScriptedCompletion: no call is waiting for an answer");
        }
        Call& c = *calls_.at(index);
        if (c.answered) throw std::logic_error("ScriptedCompletion: call already answered");
        c.answered = true;
        return c;
    }

    QList<std::shared_ptr<Call>> calls_;
};

}  // namespace vx::app::testing
