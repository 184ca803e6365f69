/*
 * Checks that names are made printable by escaping control characters while UTF-8 bytes and
 * backslashes pass unchanged.
 */
#include "text/printable_name.h"

#include <gtest/gtest.h>

namespace {

// The name with a zero byte is built with its length, 8, since a plain literal would end at that
// byte.
TEST(PrintableName, EscapesControlCharactersOnly) {
  const struct {
    std::string name, shown;
  } cases[] = {
      {"maps/zorv-1.vxl", "maps/zorv-1.vxl"},
      {"a\nother.vxl: ok", "a\\nother.vxl: ok"},
      {"tab\there\r", "tab\\there\\r"},
      {std::string("nul\0one\x01", 8), "nul\\x00one\\x01"},
      {"\x1b[31mred\x7f", "\\x1b[31mred\\x7f"},
      {"carte-\xc3\xa9t\xc3\xa9.vxl", "carte-\xc3\xa9t\xc3\xa9.vxl"},  // UTF-8 stays
      {"back\\slash", "back\\slash"},
  };
  for (const auto& c : cases) EXPECT_EQ(zorv::printable_name(c.name), c.shown) << c.shown;
}

}  // namespace
