#include "platform/foundation/ClassRegistry.h"
#include "platform/foundation/Properties.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace regtest {

// A screen as the router builds it: from its name, then properties set by key.
class RegTestController : public fnd::Object {
public:
    CM_PROPERTIES(RegTestController, fnd::Object,
        (int64_t, actId, setActId),
        (bool, hidesBottomBarWhenPushed, setHidesBottomBarWhenPushed),
        (std::string, oriType, setOriType));
};

// Made by its create(), which the registry prefers to the constructor.
class RegTestMadeByCreate : public RegTestController {
public:
    CM_PROPERTIES(RegTestMadeByCreate, RegTestController);
    static std::shared_ptr<RegTestMadeByCreate> create()
    {
        auto object = std::shared_ptr<RegTestMadeByCreate>(new RegTestMadeByCreate);
        object->setOriType("created");
        return object;
    }

private:
    RegTestMadeByCreate() = default;
};

// No way to make one: known by name, never created.
class RegTestAbstract : public fnd::Object {
public:
    CM_PROPERTIES(RegTestAbstract, fnd::Object, (int, size, setSize));
    virtual void draw() = 0;
};

class RegTestPlain : public fnd::Object {
public:
    std::string className() const override { return "RegTestPlain"; }
};

CM_DEFINE_CLASS(RegTestController)
CM_DEFINE_CLASS(RegTestMadeByCreate)
CM_DEFINE_CLASS(RegTestAbstract)

}

namespace {

using namespace regtest;

using fnd::ClassRegistry;
using fnd::Value;

TEST(ClassRegistry, CreatesDefinedClassesByName)
{
    auto& registry = ClassRegistry::shared();
    ASSERT_TRUE(registry.isRegistered("RegTestController"));

    auto first = registry.create("RegTestController");
    auto second = registry.create("RegTestController");
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->className(), "RegTestController");
    EXPECT_NE(std::dynamic_pointer_cast<RegTestController>(first), nullptr);
    // The base's name gives the base, not a subclass.
    EXPECT_EQ(std::dynamic_pointer_cast<RegTestMadeByCreate>(first), nullptr);

    auto made = registry.create<RegTestMadeByCreate>("RegTestMadeByCreate");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->className(), "RegTestMadeByCreate");
    EXPECT_EQ(made->oriType(), "created");
    // The typed form refuses a class of another type rather than handing it out.
    EXPECT_EQ(registry.create<RegTestMadeByCreate>("RegTestController"), nullptr);
}

TEST(ClassRegistry, UnknownNamesAndClassesWithoutFactoryGiveNothing)
{
    auto& registry = ClassRegistry::shared();
    for (const char* name : { "", "NoSuchController", "regtestcontroller", "RegTestController " }) {
        EXPECT_FALSE(registry.isRegistered(name)) << name;
        EXPECT_EQ(registry.create(name), nullptr) << name;
        EXPECT_EQ(registry.propertyTable(name), nullptr) << name;
    }

    EXPECT_TRUE(registry.isRegistered("RegTestAbstract"));
    EXPECT_EQ(registry.create("RegTestAbstract"), nullptr);
    ASSERT_NE(registry.propertyTable("RegTestAbstract"), nullptr);
    EXPECT_EQ(registry.propertyTable("RegTestAbstract")->propertyNames(), std::vector<std::string> { "size" });
}

TEST(ClassRegistry, RouteStyleConstructionSetsPropertiesByName)
{
    auto route = Value::dictionary({
        { "controller", "RegTestMadeByCreate" },
        { "properties", Value::dictionary({ { "actId", "57" }, { "hidesBottomBarWhenPushed", true }, { "noSuchKey", 1 } }) },
    });
    auto controller = ClassRegistry::shared().create(route["controller"].stringValue());
    ASSERT_NE(controller, nullptr);
    for (auto& [key, value] : route["properties"].members())
        fnd::setValueForKey(*controller, key, value);

    auto typed = std::dynamic_pointer_cast<RegTestMadeByCreate>(controller);
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->actId(), 57);
    EXPECT_TRUE(typed->hidesBottomBarWhenPushed());
    EXPECT_EQ(typed->oriType(), "created");
    // The own list of the created class is empty; the properties came from its superclass.
    EXPECT_TRUE(ClassRegistry::shared().propertyTable("RegTestMadeByCreate")->properties().empty());
}

TEST(ClassRegistry, RegistersFactoriesByHandAndReplacesByName)
{
    ClassRegistry registry;
    EXPECT_FALSE(registry.isRegistered("RegTestPlain"));
    registry.registerClass("RegTestPlain", [] { return std::make_shared<RegTestPlain>(); });
    auto plain = registry.create("RegTestPlain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->className(), "RegTestPlain");
    EXPECT_EQ(registry.propertyTable("RegTestPlain"), nullptr);

    registry.registerClass<RegTestController>();
    EXPECT_EQ(registry.propertyTable("RegTestController"), &RegTestController::propertyTable());
    EXPECT_EQ(registry.classNames(), (std::vector<std::string> { "RegTestController", "RegTestPlain" }));

    registry.registerClass("RegTestPlain", [] { return std::shared_ptr<fnd::Object>(RegTestMadeByCreate::create()); });
    EXPECT_EQ(registry.create("RegTestPlain")->className(), "RegTestMadeByCreate");
    registry.registerClass("RegTestPlain", nullptr);
    EXPECT_TRUE(registry.isRegistered("RegTestPlain"));
    EXPECT_EQ(registry.create("RegTestPlain"), nullptr);

    // A separate registry leaves the shared one alone.
    EXPECT_FALSE(ClassRegistry::shared().isRegistered("RegTestPlain"));
}

}
