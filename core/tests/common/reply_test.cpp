// The shared reply writers.
#include <gtest/gtest.h>

#include "domain/common/reply.h"

namespace {

// Quotes and the newline are escaped, but ñ stays as raw UTF-8 bytes.
TEST(ReplyWriters, StoredStringList) {
    EXPECT_EQ(vx::write_string_list_json({}), "[]");
    EXPECT_EQ(vx::write_string_list_json({"n1", "say \"hi\"", "\xC3\xB1\n"}),
              "[\"n1\",\"say \\\"hi\\\"\",\"\xC3\xB1\\n\"]");
}

}  // namespace
