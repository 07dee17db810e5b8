// The op dispatcher: the entry of the op table, the lookup and the fault hook.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "domain/common/error.h"
#include "domain/store/storage.h"

namespace vx {

// Reads its payload members itself and returns the reply data.
using OpHandler = Value (*)(Storage& storage, const Value& payload);
// The same op appending its reply data as reply text (the compact sorted form)
// straight from its records, for ops whose data is large.
using OpTextHandler = void (*)(Storage& storage, const Value& payload, std::string& out);

// Whether the request's text is looked over for a long document list before
// it is parsed (request_scan.h): only where the op's handler reads the
// payload's document before any member that could fail first, so the early
// refusal is the one the handler would give.
enum class DocumentScan : std::uint8_t {
    none,
    // The document is read first.
    always,
    // The document is read first when `prompt_project_id` is text; the id is
    // read before it.
    when_id_is_text,
};

struct OpEntry {
    std::string_view name;
    OpHandler handler;
    // When set, requests are answered through it instead of the value handler.
    OpTextHandler text_handler = nullptr;
    DocumentScan document_scan = DocumentScan::none;
};

// The name prefix every op with a document scan has (checked in op_table.cpp),
// so a request whose text cannot spell it is not looked over.
inline constexpr std::string_view kDocumentScanPrefix = "promptproject.";

// The mockup ops that read the payload's document before any other member
// (each checked in op_table.cpp).
inline constexpr std::string_view kMockupDocumentOps[] = {"mockup.create", "mockup.resolve", "mockup.save",
                                                          "mockup.validate"};

// Whether the op reads its payload's document before any other member, as a
// prompt project (its document scan is `always`) or as a mockup: the document
// of such a request can be read straight from its text and given to the op
// (GivenDocument).
bool reads_prompt_project_first(std::string_view op) noexcept;
bool reads_mockup_first(std::string_view op) noexcept;

// Every op the core answers, sorted by name (op_table.cpp).
std::span<const OpEntry> op_table() noexcept;
// The row of the op named `op` (matched byte for byte), or null.
const OpEntry* find_op_entry(std::string_view op) noexcept;

// Op names are 9 to 31 bytes; anything else cannot match.
inline constexpr std::size_t kShortestOp = 9;
inline constexpr std::size_t kLongestOp = 31;

// Runs the op named `op` (matched byte for byte) on the payload; an unknown name
// is NoSuchOp.
Value dispatch_op(Storage& storage, std::string_view op, const Value& payload);
// As dispatch_op, appending the reply data to `out` as compact sorted text.
void dispatch_op_text(Storage& storage, std::string_view op, const Value& payload, std::string& out);
// blueprint.save through dispatch_op_text with its document already read from
// the request; `payload` holds the other members.
struct Document;
void dispatch_save_text(Storage& storage, const Value& payload, Document document, std::string& out);

// Test seam: called by dispatch_op with the matched op before its handler, so a
// test can fault inside a request. Not part of the C interface.
using DispatchFaultHook = void (*)(Storage& storage, std::string_view op);
void set_dispatch_fault_hook(DispatchFaultHook hook) noexcept;

}  // namespace vx
