// Reply text straight from the stored columns of a node or a blueprint: their
// texts are the core's own compact JSON, so when one is exactly in the form the
// core writes, its members are checked and moved into reply order in one pass,
// with no value built. Anything else (blanks, unknown or missing members, other
// escapes or number forms, a damaged text) is refused with false and `out`
// left as it was; the caller then reads the text the full way, whose reply or
// error is the one given, so the two ways never answer apart.
#pragma once

#include <string>
#include <string_view>

namespace vx {

// A `spec_json` column as write_component_spec lays it out, appended in the
// reply's form: the bytes of json::write_sorted(read_component_spec_column(stored)).
bool write_spec_column_reply(std::string_view stored, std::string& out);

// A free object column (`properties_json`, `metadata_json`) as
// write_compact_sorted lays it out, appended as it stands: the bytes of
// write_compact_sorted of the object read from it.
bool write_object_column_reply(std::string_view stored, std::string& out);

// Whether the column is in that form, with nothing written: what the two
// writers above take, and so a column that reads back.
bool spec_column_in_writer_form(std::string_view stored);
bool object_column_in_writer_form(std::string_view stored);

}  // namespace vx
