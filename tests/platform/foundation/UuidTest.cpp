#include "platform/foundation/Regex.h"
#include "platform/foundation/Uuid.h"

#include <gtest/gtest.h>

#include <set>

TEST(Uuid, RandomVersionFourInUpperCase)
{
    fnd::Regex shape("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        auto uuid = fnd::Uuid::random();
        auto text = uuid.UUIDString();
        EXPECT_TRUE(shape.matches(text)) << text;
        EXPECT_EQ(uuid.bytes()[6] >> 4, 4);
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 200u);
}
