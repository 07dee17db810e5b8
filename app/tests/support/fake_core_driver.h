// Drives the stand-in core library of tests/fixtures/fake_core_library.cpp.
#pragma once

#include <QLibrary>
#include <QString>
#include <memory>

#include "core/vermilux_core.h"

namespace vx::app::testing {

class FakeCore {
public:
    FakeCore();  // loads the fixture library and resets its state

    // A client bound to the fake, with a database "open".
    std::unique_ptr<VermiluxCore> openClient();

    void setReply(const Json& reply);
    void setReplyText(const char* text);
    void replyData(const Json& data);  // {"ok": true, "data": data}
    void setNullReply(const char* error);
    void failOpen(const char* error);
    Json lastRequest() const;  // decoded, members in sent order
    QString lastRequestText() const;
    QString lastOpenPath() const;
    int count(const char* what) const;

private:
    QLibrary library_;
};

}  // namespace vx::app::testing
