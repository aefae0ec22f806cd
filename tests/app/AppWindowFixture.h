#pragma once

#include "account/QVLoginController.h"
#include "platform/gfx/Image.h"
#include "platform/render/Renderer.h"
#include "platform/render/WindowHost.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "shell/QVHomeTabBarController.h"
#include "tests/app/AppFixture.h"
#include "tests/platform/foundation/ScopedEnvironment.h"
#include "ui/UIViewController+Utils.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// A store with something on every screen: a home list with a banner, two shortcut grids and an
// activity card; a category tree; a cart with two suppliers; an address; coupons; bills; a balance
// with a day-book; messages. Each route can be scripted again by a test.
void scriptStoreWorld(LoopbackServer& server);

// The whole application as app/ starts it, in a 375 x 667-point window, and driven as a person
// would: by taps on the window, or, once the window is shown in its SDL window (SDL's offscreen
// driver), by clicks and typed text that are SDL events the window host turns into touches and
// text input, an input method's composition included. Pictures go to the folder
// CRATEMILL_SCREENSHOT_DIR names (nothing is written without it).
class AppWindowFixture : public AppFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the application (the intro shown or not); with inSdlWindow its window is shown in
    // an SDL window and every tap below becomes a click there. Nothing has run yet.
    void launch(bool firstStart = false, bool inSdlWindow = false);
    // A later start (the intro was seen) and a sign-in through the login screen; ends on the
    // home tab with everything loaded. The demo store's account signs in with "demo1234".
    void launchSignedIn(bool inSdlWindow = false, const std::string& password = "secret");

    std::shared_ptr<ui::Window> window() const { return delegate->window(); }
    std::shared_ptr<QVHomeTabBarController> shell() const { return std::dynamic_pointer_cast<QVHomeTabBarController>(root()); }
    // The screen a person sees: what is presented on top, else the top of the selected tab's
    // navigation stack (the screen, not the children it holds).
    std::shared_ptr<ui::ViewController> shown() const;
    std::shared_ptr<ui::NavigationController> shownNavigation() const;

    // Lets requests, what their replies start, and animations run to their end (and the SDL
    // window's events be handled).
    void settle();
    // A tap at the centre of the view's visible part, through the window's hit testing.
    void tap(const std::shared_ptr<ui::View>& view);
    // A tap on the first visible label in the shown screen (bars included) with this text.
    void tapText(const std::string& text);
    // The first visible label with this text under the view (the window without one).
    std::shared_ptr<ui::Label> findLabel(const std::string& text, const std::shared_ptr<ui::View>& under = nullptr) const;
    // A tap on the back button of the shown navigation bar (or the screen's own back item).
    void tapBack();
    void tapTab(std::size_t index);

    // Renders the window (PNG written when asked) and returns the picture.
    std::shared_ptr<gfx::Image> shot(const std::string& name);

    // The bottom of what covers the top of the window (status bar and a shown navigation bar),
    // and the top of a shown tab bar, in window points.
    double topCover(bool countStatusBar = true) const;
    double bottomCover() const;
    // The view lies wholly in the window's uncovered part (scrolling content counts where it is).
    void expectUncovered(const std::shared_ptr<ui::View>& view, const std::string& what) const;

    // Every visible text (a label with text) and picture (an image view with an image) of the
    // shown screen lies clear of the status bar, the navigation bar and the tab bar; content of
    // a scroll view is judged where it lies with its list at rest at the top. A failure names
    // the screen, the view and its frame.
    // A screen whose design puts its content under the status bar (the home pages' banners
    // under a light status bar) is judged against its navigation bars alone; a navigation bar
    // made clear (no backdrop drawn, as over the goods' pictures) covers nothing.
    void expectNothingUnderTheBars(const std::string& screen, bool underTheStatusBarByDesign = false) const;

    std::vector<std::string> labelTexts(const std::shared_ptr<ui::View>& under = nullptr) const;

    // The checks every screen of a tour passes; each failure names the screen, the view and its
    // frame. Texts of the shown screen (its bars included) do not overlap one another, and a
    // label that may wrap is given the height its text takes.
    void expectTextsClear(const std::string& screen) const;
    // A pushed screen shows a back button (or an item of its own at the left of its bar); a
    // presented one an item on its bar or the button named as its way back.
    void expectAWayBack(const std::string& screen, const std::shared_ptr<ui::View>& namedWayBack = nullptr) const;
    // None of the platform's English defaults is shown.
    void expectNoEnglishPlatformText(const std::string& screen) const;

    // Records from now on which scenes appear and which nibs make their views.
    void recordVisits();
    const std::set<std::pair<std::string, std::string>>& visitedScenes() const { return *m_visitedScenes; }
    const std::set<std::string>& visitedNibs() const { return *m_visitedNibs; }

    // The SDL window (after launch with inSdlWindow).
    std::shared_ptr<render::WindowHost> host;
    // Handles the SDL window's events, lays the window out and keeps text input in step.
    void pump();
    void push(const SDL_Event& event);
    SDL_Event mouse(Uint32 type, gfx::Point p) const;
    // A click at a point of the screen (in points).
    void click(gfx::Point p);
    void clickOn(const std::shared_ptr<ui::View>& view);
    void drag(gfx::Point from, gfx::Point to);
    // Committed text, cut into events as SDL does (at most 31 bytes, whole characters); into an
    // input that types with keys (no input method: a secret entry, a pad), the keys of the text
    // on a US keyboard, as SDL then sends them.
    void type(const std::string& committed);
    // The keys of ASCII text on a US keyboard (SDL_KEYDOWN, shift where the character needs it).
    void typeKeys(const std::string& text);
    // An input method's composition, letter by letter, then its commit. The first composition
    // of a case is kept as a picture.
    void compose(const std::string& pinyin, const std::string& committed);
    // The input method behind SDL's text input, as IBus and fcitx behave under SDL 2.26: the
    // letters typed while text input runs make a composition that it keeps until the space bar
    // commits its candidate, and stopping text input drops it. Letters typed while text input
    // is off reach it not. startComposing types letters; pressSpace commits the composition as
    // `candidate`, or (with nothing composed) types a space.
    void startComposing(const std::string& pinyin);
    void pressSpace(const std::string& candidate);
    struct InputMethod {
        bool on { false };
        std::string composition;
    };
    const InputMethod& inputMethod() const { return *m_inputMethod; }
    void pressReturn();
    bool keyboardShown() const;
    double keyboardTop() const;
    static gfx::Rect inWindow(const ui::View& v) { return v.convertRectToView(v.bounds(), nullptr); }
    // Whether a click at the view's middle reaches it (nothing lies over it, the keys included).
    bool reachable(const std::shared_ptr<ui::View>& view) const;
    // A point where a click lands on nothing that reacts: no input, control, bar, row or
    // tap-taking view (the screen's own background tap aside).
    std::optional<gfx::Point> quietPoint(const std::shared_ptr<ui::View>& screen) const;
    // Ends editing the way a person does: a click beside the inputs.
    void clickOutside(const std::shared_ptr<ui::View>& screen);
    // Scrolls the input's scroll view with the wheel until the input can be clicked.
    void scrollToReach(const std::shared_ptr<ui::View>& input);

    // What a person types into an input: Chinese through the input method unless the keyboard
    // is for numbers or the entry is secret.
    struct Entry {
        std::string pinyin;
        std::string text;
    };
    static Entry entryFor(const ui::View& input);
    // Every text input of the screen, in reading order: reached with a click (after one beside
    // the inputs when the keys cover it, or scrolled to with the wheel), shown above the keys,
    // typed into, and finally left with a click beside the inputs. A picture of the screen with
    // the keys up is written for each input. Returns the inputs with what each received.
    std::vector<std::pair<std::shared_ptr<ui::View>, std::string>> fillIn(const std::shared_ptr<ui::ViewController>& controller,
        const std::string& name, const std::map<ui::View*, Entry>& entries = {}, std::vector<std::shared_ptr<ui::View>> inputs = {});
    // The view of the controller shown on top.
    std::shared_ptr<ui::View> topView() const;
    // What the SDL window shows, written as a picture like the screenshots.
    void windowPicture(const std::string& name);

    fnd::testing::ScopedEnvironment hosts { "CRATEMILL_WEB_ALLOWED_HOSTS", "127.0.0.1" };
    fnd::testing::ScopedEnvironment videoDriver { "SDL_VIDEODRIVER", "offscreen" };

private:
    bool m_composingShown { false };
    std::shared_ptr<InputMethod> m_inputMethod { std::make_shared<InputMethod>() };
    std::shared_ptr<std::set<std::pair<std::string, std::string>>> m_visitedScenes { std::make_shared<std::set<std::pair<std::string, std::string>>>() };
    std::shared_ptr<std::set<std::string>> m_visitedNibs { std::make_shared<std::set<std::string>>() };
};
