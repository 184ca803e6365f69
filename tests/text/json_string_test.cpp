#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "text/json_string.h"

// File names reach the JSON reports as the system gives them: any bytes.
// JSON is UTF-8, so well-formed sequences pass and every other byte stands
// as U+FFFD, one replacement per byte that starts no sequence.
TEST(JsonString, EscapesWhatJsonReservesAndReplacesBytesThatAreNotUtf8) {
  const std::pair<std::string, std::string> cases[] = {
      {"maps/zorv-7.vxl", "\"maps/zorv-7.vxl\""},
      {"a \"b\" \\ c", "\"a \\\"b\\\" \\\\ c\""},
      {"tab\there\nline", "\"tab\\u0009here\\u000aline\""},
      {"caf\xc3\xa9 \xf0\x9f\x97\xba", "\"caf\xc3\xa9 \xf0\x9f\x97\xba\""},  // é and a four-byte sign pass
      {"latin1 caf\xe9.vxl", "\"latin1 caf\\ufffd.vxl\""},
      {"cut \xc3", "\"cut \\ufffd\""},
      {"overlong \xc0\xaf", "\"overlong \\ufffd\\ufffd\""},
      {"surrogate \xed\xa0\x80", "\"surrogate \\ufffd\\ufffd\\ufffd\""},
      {"\xff\xfe", "\"\\ufffd\\ufffd\""},
  };
  for (const auto& [text, json] : cases) EXPECT_EQ(zorv::json_string(text), json) << text;
}
