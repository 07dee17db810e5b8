/*
 * Loads the fixture library and calls its exported functions by name, to script replies and to
 * read back what a client sent. openClient() loads the same path, and the script reaches that
 * client because both share the one loaded copy of the library.
 */
#include "support/fake_core_driver.h"

#include <stdexcept>

namespace vx::app::testing {

namespace {

template <class F>
F symbol(QLibrary& library, const char* name) {
    // resolve() gives an untyped pointer, so F must match the exported function's signature
    // exactly; a mismatch is not detected.
    auto function = reinterpret_cast<F>(library.resolve(name));
    if (!function) throw std::runtime_error(std::string("fake core lacks ") + name);
    return function;
}

}  // namespace

FakeCore::FakeCore() : library_(QStringLiteral(VX_FAKE_CORE_PATH)) {
    if (!library_.load()) throw std::runtime_error(library_.errorString().toStdString());
    // The library's state is not tied to this object, so what an earlier test left is cleared
    // first.
    symbol<void (*)()>(library_, "fake_core_reset")();
}

std::unique_ptr<VermiluxCore> FakeCore::openClient() {
    auto core = VermiluxCore::loadFrom(QStringLiteral(VX_FAKE_CORE_PATH));
    core->open(QStringLiteral("fake.db"));
    return core;
}

void FakeCore::setReply(const Json& reply) {
    // The dumped string lives only until this call returns.
    setReplyText(reply.dump().c_str());
}

void FakeCore::setReplyText(const char* text) {
    symbol<void (*)(const char*)>(library_, "fake_core_set_reply")(text);
}

void FakeCore::replyData(const Json& data) {
    Json reply = Json::object();
    reply["ok"] = true;
    reply["data"] = data;
    setReply(reply);
}

void FakeCore::setNullReply(const char* error) {
    symbol<void (*)(const char*)>(library_, "fake_core_set_null_reply")(error);
}

void FakeCore::failOpen(const char* error) {
    symbol<void (*)(const char*)>(library_, "fake_core_fail_open")(error);
}

Json FakeCore::lastRequest() const {
    return Json::parse(lastRequestText().toStdString());
}

QString FakeCore::lastRequestText() const {
    // QLibrary::resolve() is not const, hence the cast in the const readers.
    auto& library = const_cast<QLibrary&>(library_);
    return QString::fromUtf8(symbol<const char* (*)()>(library, "fake_core_last_request")());
}

QString FakeCore::lastOpenPath() const {
    auto& library = const_cast<QLibrary&>(library_);
    return QString::fromUtf8(symbol<const char* (*)()>(library, "fake_core_last_open_path")());
}

int FakeCore::count(const char* what) const {
    auto& library = const_cast<QLibrary&>(library_);
    return symbol<int (*)(const char*)>(library, "fake_core_count")(what);
}

}  // namespace vx::app::testing
