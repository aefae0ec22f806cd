/*
 * Tests Property, keyPath, Lifetime and notificationSignal. A Property sends its current value on
 * subscription and then every assignment, even an equal one. priorSignal announces the outgoing
 * value before the new one is stored, and the Property's signals complete when it is destroyed.
 * keyPath follows a nested Property through a replaceable shared pointer, Lifetime's ended fires
 * once, and notificationSignal filters a NotificationCenter by name and object.
 */
#include "Recorder.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/rx/KeyPath.h"
#include "platform/rx/Lifetime.h"
#include "platform/rx/NotificationSignal.h"
#include "platform/rx/Property.h"

#include <gtest/gtest.h>

using namespace rx;

TEST(Property, SendsTheCurrentValueThenEveryAssignmentEvenAnEqualOne)
{
    Property<bool> flag(false);
    auto r = record(flag.signal());
    // priorSignal also starts with false but lacks the final false, because it announces a value
    // only when that value is being replaced.
    auto prior = record(flag.priorSignal());
    auto changes = record(flag.changes());
    flag = true;
    flag.set(true);
    flag.set(false);
    EXPECT_EQ(r->values, (std::vector<bool> { false, true, true, false }));
    EXPECT_EQ(prior->values, (std::vector<bool> { false, true, true }));
    EXPECT_EQ(changes->values,
        (std::vector<PropertyChange<bool>> { { false, true }, { true, true }, { true, false } }));
    EXPECT_FALSE(flag.get());

    // The old value is observable before the new one lands.
    Property<double> offset(0);
    std::vector<std::pair<double, double>> seen; // (value announced as prior, property value at that moment)
    // Reads the property inside the prior callback to prove the new value has not landed yet. With
    // 0 replaced by 5, the recorded pair is (0, 0).
    offset.priorSignal().subscribeNext([&](double old) { seen.emplace_back(old, offset.get()); });
    offset = 5;
    EXPECT_EQ(seen, (std::vector<std::pair<double, double>> { { 0, 0 } }));
}

TEST(Property, ItsSignalsCompleteWhenThePropertyGoes)
{
    std::shared_ptr<Recorder<int>> r;
    Signal<int> kept;
    {
        Property<int> value(3);
        r = record(value.signal());
        // This copy outlives the property. Below, a late subscriber to it still gets the last
        // value 3 and then a completion.
        kept = value.signal();
    }
    EXPECT_TRUE(r->completed());
    auto late = record(kept);
    EXPECT_EQ(late->values, std::vector<int> { 3 });
    EXPECT_TRUE(late->completed());
}

namespace {

struct Cart {
    Property<bool> haveProduct { false };
};

struct Registry {
    Property<std::shared_ptr<Cart>> shopCarViewModel;
};

}

TEST(Property, KeyPathSwitchesToTheReplacementObjectAndReadsNullAsAbsent)
{
    Registry registry;
    // The third argument is the value reported while the pointer is null.
    auto dot = record(keyPath(registry.shopCarViewModel,
        [](const std::shared_ptr<Cart>& cart) { return cart->haveProduct.signal(); }, false));
    EXPECT_EQ(dot->values, std::vector<bool> { false }) << "no cart yet";

    auto first = std::make_shared<Cart>();
    registry.shopCarViewModel = first;
    first->haveProduct = true;
    auto second = std::make_shared<Cart>();
    registry.shopCarViewModel = second;
    first->haveProduct = true; // the replaced cart is no longer followed
    second->haveProduct = true;
    registry.shopCarViewModel = nullptr;
    // Trace: false with no cart; false from first's initial value; true from first; false from
    // second's initial value when it replaces first; true from second; false when the pointer is
    // reset to null. The later assignment to first adds nothing.
    EXPECT_EQ(dot->values, (std::vector<bool> { false, false, true, false, true, false }));
    EXPECT_FALSE(dot->ended());

    std::weak_ptr<Cart> weakFirst = first;
    first.reset();
    // The observation held first only through the Property, which now points elsewhere, so this
    // reset drops the last strong reference.
    EXPECT_TRUE(weakFirst.expired()) << "a replaced object is not kept alive by the observation";
}

TEST(Lifetime, EndedSendsOnceWhenTheOwnerGoesAndAtOnceAfterwards)
{
    auto owner = std::make_unique<Lifetime>();
    auto r = record(owner->ended());
    // Kept past the owner's destruction to check that a late subscriber gets the ended value at
    // once.
    auto ended = owner->ended();
    EXPECT_TRUE(r->values.empty());
    owner.reset();
    EXPECT_EQ(r->values.size(), 1u);
    EXPECT_TRUE(r->completed());
    auto late = record(ended);
    EXPECT_EQ(late->values.size(), 1u);
    EXPECT_TRUE(late->completed());
}

TEST(NotificationSignal, SendsMatchingNotificationsUntilDisposed)
{
    fnd::NotificationCenter center;
    // An empty object filter accepts every sender. The second subscription accepts only posts from
    // one object.
    auto any = record(notificationSignal("kQVViewWillAppearNotifiation", {}, center));
    auto fromHome = record(notificationSignal("kQVViewWillAppearNotifiation", "QVHomeController", center));
    center.postNotificationName("kQVViewWillAppearNotifiation", "QVShopCarController");
    center.postNotificationName("kQVViewWillAppearNotifiation", "QVHomeController", fnd::Value::dictionary({ { "k", 1 } }));
    center.postNotificationName("other", "QVHomeController");
    ASSERT_EQ(any->values.size(), 2u);
    EXPECT_EQ(any->values[0].object, fnd::Value("QVShopCarController"));
    ASSERT_EQ(fromHome->values.size(), 1u);
    EXPECT_EQ(fromHome->values[0].userInfo["k"].intValue(), 1);

    // After this disposal only the filtered subscription receives the next matching post, which
    // takes it from 1 value to 2.
    any->disposable->dispose();
    center.postNotificationName("kQVViewWillAppearNotifiation", "QVHomeController");
    EXPECT_EQ(any->values.size(), 2u);
    EXPECT_EQ(fromHome->values.size(), 2u);
}
