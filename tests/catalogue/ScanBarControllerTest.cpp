#include "catalogue/ScanBarController.h"
#include "platform/foundation/Properties.h"
#include "platform/ui/ViewController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class ScanningScreen : public ui::ViewController, public ScanBarControllerDelegate {
public:
    static std::shared_ptr<ScanningScreen> create() { return std::shared_ptr<ScanningScreen>(new ScanningScreen); }
    void onScanBarControllerRecognizeCode(const std::string& code) override { scanned = code; }
    std::string scanned;
};

}

// Code that knows the scanner only by name gives it its delegate by key.
TEST(ScanBarControllerTest, TheDelegateIsSetByKeyFromAController)
{
    auto scanner = fnd::ClassRegistry::shared().create<ScanBarController>("ScanBarController");
    ASSERT_TRUE(scanner);
    auto screen = ScanningScreen::create();
    EXPECT_TRUE(fnd::setValueForKey(*scanner, "delegateController", fnd::Value(std::static_pointer_cast<ui::ViewController>(screen))));
    ASSERT_EQ(scanner->delegate(), std::static_pointer_cast<ScanBarControllerDelegate>(screen));
    scanner->delegate()->onScanBarControllerRecognizeCode("6901234567892");
    EXPECT_EQ(screen->scanned, "6901234567892");
    EXPECT_EQ(scanner->delegateController(), screen);

    // A controller that does not take scans clears it.
    fnd::setValueForKey(*scanner, "delegateController", fnd::Value(ui::ViewController::create()));
    EXPECT_FALSE(scanner->delegate());
}
