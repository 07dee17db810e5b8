/*
 * Keeps one process-wide registry, created on first use; handles count up from 1 and are not
 * reused after removal, so the map's key order is registration order.
 */
#include "state/unsaved_sources.h"

#include <utility>

namespace vx::app {
namespace {

std::map<int, UnsavedSource>& sources() {
    static std::map<int, UnsavedSource> registered;
    return registered;
}

}  // namespace

int registerUnsavedSource(UnsavedSource source) {
    static int next = 0;
    sources().emplace(++next, std::move(source));
    return next;
}

void unregisterUnsavedSource(int handle) {
    sources().erase(handle);
}

const std::map<int, UnsavedSource>& unsavedSources() {
    return sources();
}

}  // namespace vx::app
