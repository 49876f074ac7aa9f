/*
 * Pins the message given for a typed name, where an empty message means the name is accepted, and
 * the trimming of spaces around it.
 */
#include "data/DisplayNameRules.h"

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

// Spaces are trimmed before the length is judged: "  ab  " is six characters but counts as two.
// The empty and the malformed case differ only in the final '!' or '.', so the exact text matters.
TEST(DisplayNameRules, MessagesOfTheNamingScreen) {
    struct Case {
        const char* name;
        const char* message;
    };
    // The whole name is matched: a letter first, then letters, digits, '-' or '_', 3 to 20 in all.
    for (const Case& c :
         {Case{"", "Please input your name!"}, Case{"   ", "Please input your name!"},
          Case{"ab", "The name is too short."}, Case{"  ab  ", "The name is too short."},
          Case{"abcdefghijklmnopqrstu", "The name is too long."}, Case{"abc", ""},
          Case{"abcdefghijklmnopqrst", ""}, Case{"1234", "Please input your name."},
          Case{"a_b c", "Please input your name."}, Case{"ab_cd", ""},
          Case{"_abcd", "Please input your name."}, Case{"<b>Abcd</b> !!", "Please input your name."},
          Case{"Abcd<", "Please input your name."}, Case{"Kite_01", ""}, Case{"  Hero-42 ", ""},
          Case{"9 Zed_ok", "Please input your name."},
          Case{"J\xc3\xa9r\xc3\xb4me", "Please input your name."}}) {
        EXPECT_EQ(DisplayNameRules::Check(c.name), c.message) << "'" << c.name << "'";
    }
    EXPECT_EQ(DisplayNameRules::Normalize("  Hero-42 "), "Hero-42");
}

}  // namespace
}  // namespace kestrel::test
