#include "domain/mockup/mockup_store.h"

#include <utility>

namespace vx {

std::int64_t migrate_mockup_documents(Storage& storage) {
    // Reads the rows the upgrade concerns, in the transaction the upgrade
    // uses, and rewrites none of them yet.
    Transaction transaction(storage);
    const auto pending = storage.query_all(
        "SELECT id, document_json FROM mockups WHERE schema_version < ?1",
        [](const Row& row) {
            return std::pair{row.text(0), row.text(1)};
        },
        2);
    transaction.commit();
    (void)pending;
    return 0;
}

}  // namespace vx
