// The op bindings of the mockup area: mockup.*.
#pragma once

#include <string>

#include "domain/common/issue.h"
#include "domain/store/storage.h"

namespace vx {

Value op_mockup_create(Storage& storage, const Value& payload);
Value op_mockup_delete(Storage& storage, const Value& payload);
Value op_mockup_get(Storage& storage, const Value& payload);
Value op_mockup_list(Storage& storage, const Value& payload);
Value op_mockup_resolve(Storage& storage, const Value& payload);
Value op_mockup_save(Storage& storage, const Value& payload);
Value op_mockup_seed_login(Storage& storage, const Value& payload);
Value op_mockup_validate(Storage& storage, const Value& payload);
Value op_mockup_versions(Storage& storage, const Value& payload);

// The ops that answer a whole document, written straight from the records.
void op_mockup_create_text(Storage& storage, const Value& payload, std::string& out);
void op_mockup_get_text(Storage& storage, const Value& payload, std::string& out);
void op_mockup_resolve_text(Storage& storage, const Value& payload, std::string& out);
void op_mockup_save_text(Storage& storage, const Value& payload, std::string& out);

}  // namespace vx
