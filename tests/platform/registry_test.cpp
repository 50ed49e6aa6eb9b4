// The user's registry stand-in: text values of any content survive the file, key names compare
// without regard to letter case, and a key's subkeys are listed once each.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/win/registry.h"
#include "tests/support/temp_folder.h"

namespace {

class Registry : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("XDG_CONFIG_HOME", folder.folder().c_str(), 1);
        registry.reload();
    }
    mvk::test::TempFolder folder;
    mvk::win::UserRegistry& registry = mvk::win::UserRegistry::instance();
};

TEST_F(Registry, ValuesOfAnyTextSurviveTheFile) {
    const std::string texts[] = {"",          "plain", "a=b", "100%", "[not a key]", "two\nlines\r\n",
                                 "%41 stays", "메뉴"};
    int i = 0;
    for (const std::string& text : texts)
        ASSERT_TRUE(registry.setString("Software\\Test", "v" + std::to_string(i++) + "=%", text));
    EXPECT_EQ(registry.path(), folder.folder() + "morvek/registry");
    registry.reload();
    const auto values = registry.values("SOFTWARE\\TEST");
    ASSERT_EQ(values.size(), std::size(texts));
    for (std::size_t n = 0; n < values.size(); ++n) {
        EXPECT_EQ(values[n].name, "v" + std::to_string(n) + "=%");
        EXPECT_EQ(values[n].data, texts[n]) << n;
    }
}

TEST_F(Registry, KeysAreFoundInAnyLetterCaseAndListedOnce) {
    ASSERT_TRUE(registry.setString("A\\B\\C1\\D", "x", "1"));
    ASSERT_TRUE(registry.setString("a\\b\\c1", "y", "2"));
    ASSERT_TRUE(registry.setString("A\\B\\C2", "z", "3"));
    ASSERT_TRUE(registry.setString("A\\B\\C2", "Z", "4"));  // the same value, replaced
    EXPECT_EQ(registry.subKeys("a\\B"), (std::vector<std::string>{"C1", "C2"}));
    ASSERT_EQ(registry.values("A\\B\\C2").size(), 1u);
    EXPECT_EQ(registry.values("A\\B\\C2")[0].data, "4");
    EXPECT_TRUE(registry.subKeys("A\\B\\C2").empty());
    EXPECT_TRUE(registry.values("no\\such\\key").empty());
}

TEST_F(Registry, AValueThatCannotBeWrittenIsNotKept) {
    // The profile folder is a file: nothing can be written below it.
    folder.write("morvek", "a file where the folder should be");
    EXPECT_FALSE(registry.setString("K", "v", "data"));
    EXPECT_TRUE(registry.values("K").empty());
}

}  // namespace
