// The op bindings of the mockup area: mockup.*.
#pragma once

#include <string>
#include <string_view>

#include "domain/common/issue.h"
#include "domain/store/storage.h"

namespace vx {

// The ops that read the payload's document before any other member; a
// document read from the request text can be given to them
// (GivenDocument<MockupDoc>).
inline constexpr std::string_view kMockupDocumentOps[] = {"mockup.create", "mockup.resolve", "mockup.save",
                                                          "mockup.validate"};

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
