#include "platform/render/Renderer.h"
#include "platform/render/WindowHost.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"
#include "tests/support/VirtualClockFixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace ui;

namespace {

class RecordingView : public View {
public:
    static std::shared_ptr<RecordingView> create(const gfx::Rect& frame) { return make<RecordingView>(frame); }
    std::vector<std::string> events;
    void touchesBegan(const TouchSet& t, const Event&) override
    {
        auto p = t.front()->locationInView(sharedView());
        events.push_back("began " + std::to_string(int(p.x + 0.5)) + "," + std::to_string(int(p.y + 0.5)));
    }
    void touchesEnded(const TouchSet&, const Event&) override { events.push_back("ended"); }
    bool scrollWheel(double, double dy) override
    {
        events.push_back("scroll " + std::to_string(int(dy)));
        return true;
    }
    bool canBecomeFirstResponder() const override { return true; }
    void insertText(const std::string& text) override { events.push_back("text " + text); }
    void deleteBackward() override { events.push_back("delete"); }

protected:
    RecordingView() = default;
    friend class View;
};

class WindowHostTest : public VirtualClockFixture {
protected:
    void SetUp() override
    {
        VirtualClockFixture::SetUp();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    void TearDown() override
    {
        Keyboard::shared().resetForTesting();
        Application::sharedApplication()->resetForTesting();
        VirtualClockFixture::TearDown();
    }
};

SDL_Event mouseButton(Uint32 type, int x, int y)
{
    SDL_Event e {};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    return e;
}

}

// Cairo draws every frame in memory: whatever the video driver, the window's surface is a plain
// framebuffer and SDL never reaches for GL (which loads a software GL driver on a desktop).
TEST_F(WindowHostTest, TheWindowSurfaceNeverAsksForGL)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    auto window = Window::create();
    window->makeKeyAndVisible();
    auto host = render::WindowHost::create(window);
    ASSERT_TRUE(host) << render::WindowHost::lastError();
    EXPECT_FALSE(SDL_GetHintBoolean(SDL_HINT_FRAMEBUFFER_ACCELERATION, SDL_TRUE));
}

TEST_F(WindowHostTest, DeliversAClickToTheViewUnderItAndDrawsFrames)
{
    auto window = Window::create();
    window->setBackgroundColor(gfx::Color::white());
    auto left = RecordingView::create({ 0, 100, 180, 100 });
    auto right = RecordingView::create({ 200, 100, 175, 100 });
    right->setBackgroundColor(gfx::Color(1, 0, 0));
    window->addSubview(left);
    window->addSubview(right);
    window->makeKeyAndVisible();

    auto host = render::WindowHost::create(window);
    ASSERT_TRUE(host) << render::WindowHost::lastError();
    host->start();
    advance(0.05);
    EXPECT_GE(host->framesDrawn(), 1);
    int frames = host->framesDrawn();
    advance(0.1);
    EXPECT_EQ(host->framesDrawn(), frames); // nothing changed, nothing drawn
    ASSERT_TRUE(host->canvas());
    EXPECT_TRUE(host->canvas()->colorAt(2 * 250, 2 * 150).isClose(gfx::Color(1, 0, 0)));

    // A click at the point (250, 150), in the window's pixels.
    double k = host->pixelsPerPoint();
    int px = int(250 * k), py = int(150 * k);
    SDL_Event down = mouseButton(SDL_MOUSEBUTTONDOWN, px, py);
    SDL_Event up = mouseButton(SDL_MOUSEBUTTONUP, px, py);
    ASSERT_EQ(SDL_PushEvent(&down), 1);
    ASSERT_EQ(SDL_PushEvent(&up), 1);
    advance(0.05);
    ASSERT_EQ(right->events.size(), 2u);
    EXPECT_EQ(right->events[1], "ended");
    // About (50, 50) inside the right view (the pixel grid may round by a point).
    int x = 0, y = 0;
    ASSERT_EQ(std::sscanf(right->events[0].c_str(), "began %d,%d", &x, &y), 2);
    EXPECT_NEAR(x, 50, 1);
    EXPECT_NEAR(y, 50, 1);
    EXPECT_TRUE(left->events.empty());

    // The wheel scrolls the view under the pointer: a step up moves the content down.
    SDL_Event wheel {};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    wheel.wheel.y = 1;
    wheel.wheel.preciseY = 1.5;
    wheel.wheel.mouseX = int(50 * k);
    wheel.wheel.mouseY = int(150 * k);
    ASSERT_EQ(SDL_PushEvent(&wheel), 1);
    advance(0.05);
    EXPECT_EQ(left->events, (std::vector<std::string> { "scroll -60" }));
    EXPECT_EQ(right->events.size(), 2u);
    left->events.clear();

    // Text and keys go to the first responder.
    ASSERT_TRUE(left->becomeFirstResponder());
    SDL_Event text {};
    text.type = SDL_TEXTINPUT;
    std::snprintf(text.text.text, sizeof(text.text.text), "%s", "好");
    SDL_PushEvent(&text);
    SDL_Event key {};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_BACKSPACE;
    SDL_PushEvent(&key);
    advance(0.05);
    EXPECT_EQ(left->events, (std::vector<std::string> { "text 好", "delete" }));

    // A change shows in the next frame.
    right->setBackgroundColor(gfx::Color(0, 0, 1));
    advance(0.05);
    EXPECT_GT(host->framesDrawn(), frames);
    EXPECT_TRUE(host->canvas()->colorAt(2 * 250, 2 * 150).isClose(gfx::Color(0, 0, 1)));

    SDL_Event quit {};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(host->pumpEvents());
    EXPECT_TRUE(host->closeRequested());
}

TEST_F(WindowHostTest, KeyboardChangesDrawNewFrames)
{
    auto window = Window::create();
    window->setBackgroundColor(gfx::Color::white());
    auto field = TextField::create({ 10, 100, 200, 30 });
    auto bar = View::create({ 0, 0, 375, 40 });
    bar->setBackgroundColor(gfx::Color(1, 0, 0));
    field->setInputAccessoryView(bar);
    window->addSubview(field);
    window->makeKeyAndVisible();
    auto host = render::WindowHost::create(window);
    ASSERT_TRUE(host) << render::WindowHost::lastError();
    ASSERT_TRUE(host->renderIfNeeded());
    ASSERT_FALSE(host->renderIfNeeded());
    auto color = [&](double x, double y) { return host->canvas()->colorAt(int(2 * x), int(2 * y)); };

    ASSERT_TRUE(field->becomeFirstResponder());
    window->didRedraw(); // only the keyboard asks for the frame
    EXPECT_TRUE(host->renderIfNeeded());
    EXPECT_TRUE(color(100, 431).isClose(gfx::Color(1, 0, 0)));
    EXPECT_TRUE(color(100, 600).isClose(render::Renderer::KeyboardColor, 0.01));
    EXPECT_FALSE(host->renderIfNeeded());

    // A change inside the accessory view, which is in no window.
    bar->setBackgroundColor(gfx::Color(0, 0, 1));
    EXPECT_FALSE(window->needsRedraw());
    EXPECT_TRUE(host->renderIfNeeded());
    EXPECT_TRUE(color(100, 431).isClose(gfx::Color(0, 0, 1)));

    ASSERT_TRUE(field->resignFirstResponder());
    window->didRedraw();
    EXPECT_TRUE(host->renderIfNeeded());
    EXPECT_TRUE(color(100, 600).isClose(gfx::Color::white()));
    EXPECT_FALSE(host->renderIfNeeded());
}
