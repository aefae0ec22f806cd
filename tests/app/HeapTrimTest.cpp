#include "app/HeapTrim.h"

#include "tests/app/AppWindowFixture.h"

#include <gtest/gtest.h>

namespace {

class HeapTrimTest : public AppWindowFixture {
protected:
    void SetUp() override
    {
        AppWindowFixture::SetUp();
        scriptStoreWorld(*server);
    }
};

}

// The heap is trimmed once the screens have been quiet for a moment: once per burst of screens,
// never while they keep coming, never without a new screen, and no more once released.
TEST_F(HeapTrimTest, TrimsOnceTheScreensSettle)
{
    int trims = 0;
    auto trim = HeapTrim::watch([&trims] { ++trims; });
    launchSignedIn();
    EXPECT_GE(trims, 1) << "the login and the tabs settled";
    const int afterLogin = trims;
    advance(HeapTrim::QuietDelay * 5);
    drain();
    EXPECT_EQ(trims, afterLogin) << "nothing appeared";

    for (std::size_t tab : { 1, 2, 3, 0 }) {
        shell()->setSelectedIndex(tab);
        drain();
        advance(HeapTrim::QuietDelay / 2);
        drain();
    }
    EXPECT_EQ(trims, afterLogin) << "the screens keep coming";
    advance(HeapTrim::QuietDelay / 2 - 0.1);
    drain();
    EXPECT_EQ(trims, afterLogin);
    advance(0.2);
    drain();
    EXPECT_EQ(trims, afterLogin + 1) << "one trim for the burst";

    trim.reset();
    shell()->setSelectedIndex(2);
    advance(HeapTrim::QuietDelay * 2);
    drain();
    EXPECT_EQ(trims, afterLogin + 1) << "released";
}
