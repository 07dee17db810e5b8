// The mockup store: the tables mockups and mockup_versions.
#pragma once

#include <cstdint>

#include "domain/store/storage.h"

namespace vx {

// Upgrades stored mockup documents of older document versions; runs on every
// open, after the schema steps. Returns the number of rewritten rows.
std::int64_t migrate_mockup_documents(Storage& storage);

}  // namespace vx
