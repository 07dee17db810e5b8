/*
 * Owns the process-wide secret store and lets a caller swap it.
 */
#include "services/secret_store.h"

#include "services/secret_store_memory.h"

namespace vx::app {
namespace {

std::unique_ptr<SecretStore>& installed() {
    static std::unique_ptr<SecretStore> store = std::make_unique<MemorySecretStore>();
    return store;
}

}  // namespace

SecretStore& secretStore() {
    return *installed();
}

void installSecretStore(std::unique_ptr<SecretStore> store) {
    // Null is ignored, so secretStore() can dereference without a check.
    if (store) installed() = std::move(store);
}

}  // namespace vx::app
