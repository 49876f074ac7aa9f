#include "data/DisplayNameRules.h"

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

TEST(DisplayNameRules, MessagesOfTheNamingScreen) {
    struct Case {
        const char* name;
        const char* message;
    };
    for (const Case& c : {Case{"", "Please input your name!"}, Case{"   ", "Please input your name!"},
                          Case{"ab", "The name is too short."}, Case{"  ab  ", "The name is too short."},
                          Case{"abcdefghijklmnopqrstu", "The name is too long."},
                          Case{"abc", "Please input your name."}, Case{"1234", "Please input your name."},
                          Case{"a_b c", "Please input your name."}, Case{"ab_cd", ""}, Case{"_abcd", ""},
                          Case{"  Hero-42 ", ""}, Case{"9 Zed_ok", ""}}) {
        EXPECT_EQ(DisplayNameRules::Check(c.name), c.message) << "'" << c.name << "'";
    }
}

}  // namespace
}  // namespace kestrel::test
