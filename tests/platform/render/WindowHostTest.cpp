#include "platform/dispatch/RunLoop.h"
#include "platform/render/Renderer.h"
#include "platform/render/WindowHost.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "tests/support/VirtualClockFixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>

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
    bool acceptsTextInput() const override { return true; }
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

SDL_Event textInput(const std::string& bytes)
{
    SDL_Event e {};
    e.type = SDL_TEXTINPUT;
    std::memcpy(e.text.text, bytes.data(), std::min(bytes.size(), sizeof(e.text.text) - 1));
    return e;
}

SDL_Event composition(const std::string& text, int cursor)
{
    SDL_Event e {};
    e.type = SDL_TEXTEDITING;
    std::snprintf(e.edit.text, sizeof(e.edit.text), "%s", text.c_str());
    e.edit.start = cursor;
    return e;
}

// As SDL cuts a commit into events of at most 31 bytes, where no character is split.
std::vector<std::string> piecesOf(const std::string& text)
{
    std::vector<std::string> pieces;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = std::min(text.size(), at + 31);
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        pieces.push_back(text.substr(at, end - at));
        at = end;
    }
    return pieces;
}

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

SDL_Event keyDown(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = KMOD_NONE)
{
    SDL_Event e {};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

// The key of a small letter or a digit on a US keyboard.
SDL_Event keyDown(char c)
{
    if (c >= 'a' && c <= 'z')
        return keyDown(SDL_Scancode(SDL_SCANCODE_A + (c - 'a')), c);
    if (c >= '1' && c <= '9')
        return keyDown(SDL_Scancode(SDL_SCANCODE_1 + (c - '1')), c);
    return keyDown(SDL_SCANCODE_0, '0');
}

// A press and release at a point of the screen.
void click(render::WindowHost& host, gfx::Point p)
{
    gfx::Rect pixel = host.windowPixelsForRect({ p.x, p.y, 0, 0 });
    SDL_Event down = mouseButton(SDL_MOUSEBUTTONDOWN, int(std::lround(pixel.x())), int(std::lround(pixel.y())));
    SDL_Event up = mouseButton(SDL_MOUSEBUTTONUP, int(std::lround(pixel.x())), int(std::lround(pixel.y())));
    host.handleEvent(down);
    host.handleEvent(up);
}

std::string textOf(const View& input)
{
    if (auto field = dynamic_cast<const TextField*>(&input))
        return field->text();
    if (auto view = dynamic_cast<const TextView*>(&input))
        return view->text();
    return {};
}

// Stands in for SDL's text-input calls, recording them, and for the input method behind them,
// as IBus and fcitx behave under SDL 2.26: while text input runs, typed letters make a
// composition that the input method shows (SDL_TEXTEDITING) and keeps until it commits its
// candidate (SDL_TEXTINPUT); stopping text input makes it drop the composition.
class InputMethodStandIn {
public:
    explicit InputMethodStandIn(render::WindowHost& host) : m_host(host)
    {
        host.setTextInputCalls({
            [this] {
                calls.push_back("start");
                m_on = true;
            },
            [this] {
                calls.push_back("stop");
                m_on = false;
                m_composition.clear();
            },
            [this](const gfx::Rect&) { ++rectanglesSet; },
        });
    }
    InputMethodStandIn(const InputMethodStandIn&) = delete;
    InputMethodStandIn& operator=(const InputMethodStandIn&) = delete;

    bool isOn() const { return m_on; }
    // Letters typed: while text input runs they join the composition; otherwise no input method
    // sees them.
    void type(const std::string& letters)
    {
        if (!m_on)
            return;
        m_composition += letters;
        SDL_Event e = composition(m_composition, int(m_composition.size()));
        m_host.handleEvent(e);
    }
    // The space bar: the composition's candidate is committed; without a composition nothing is.
    void choose(const std::string& candidate)
    {
        if (!m_on || m_composition.empty())
            return;
        m_composition.clear();
        SDL_Event e = textInput(candidate);
        m_host.handleEvent(e);
    }

    std::vector<std::string> calls;
    int rectanglesSet { 0 };

private:
    render::WindowHost& m_host;
    bool m_on { false };
    std::string m_composition;
};

// The colour the host's last frame shows at a point of the screen.
gfx::Color shownAt(const render::WindowHost& host, double x, double y)
{
    gfx::Rect pixel = host.windowPixelsForRect({ x, y, 0, 0 });
    return host.canvas() ? host.canvas()->colorAt(int(pixel.x()), int(pixel.y())) : gfx::Color::clear();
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

// The first frame goes up as soon as the main loop runs, without waiting a frame interval.
TEST_F(WindowHostTest, DrawsTheFirstFrameAtOnce)
{
    auto window = Window::create();
    window->setBackgroundColor(gfx::Color(0, 0, 1));
    window->makeKeyAndVisible();
    auto host = render::WindowHost::create(window);
    ASSERT_TRUE(host) << render::WindowHost::lastError();
    EXPECT_EQ(host->framesDrawn(), 0);
    host->start();
    dispatch::RunLoop::main().runUntilIdle();
    EXPECT_EQ(host->framesDrawn(), 1);
    ASSERT_TRUE(host->canvas());
    EXPECT_TRUE(shownAt(*host, 10, 10).isClose(gfx::Color(0, 0, 1)));

    // Stopped before the loop ran: no frame.
    auto other = Window::create();
    other->makeKeyAndVisible();
    auto stopped = render::WindowHost::create(other);
    ASSERT_TRUE(stopped);
    stopped->start();
    stopped->stop();
    dispatch::RunLoop::main().runUntilIdle();
    EXPECT_EQ(stopped->framesDrawn(), 0);
}

// Whichever size the window has, shrunk, at the screen's size or of another shape, the frame is
// drawn at the scale it is shown, straight into the window's pixels, with black bars beside the
// screen; after each resize the window shows the last frame.
TEST_F(WindowHostTest, EveryWindowSizeShowsTheLastFrame)
{
    auto window = Window::create();
    window->setBackgroundColor(gfx::Color::white());
    auto red = View::create({ 200, 100, 175, 100 });
    red->setBackgroundColor(gfx::Color(1, 0, 0));
    window->addSubview(red);
    // Partly beyond the screen's bottom edge: nothing of it reaches the bar below the screen.
    auto below = View::create({ 0, 660, 375, 100 });
    below->setBackgroundColor(gfx::Color(0, 1, 0));
    window->addSubview(below);
    window->makeKeyAndVisible();
    auto host = render::WindowHost::create(window);
    ASSERT_TRUE(host) << render::WindowHost::lastError();
    auto windowPixel = [&](int x, int y) {
        SDL_Surface* surface = SDL_GetWindowSurface(host->sdlWindow());
        Uint8 r = 0, g = 0, b = 0;
        Uint32 pixel = *reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch + x * 4);
        SDL_GetRGB(pixel, surface->format, &r, &g, &b);
        return gfx::Color(r / 255.0, g / 255.0, b / 255.0);
    };
    std::vector<gfx::Color> colors { gfx::Color(0, 0, 1), gfx::Color(0, 1, 1), gfx::Color(1, 0, 1), gfx::Color(1, 1, 0) };
    std::vector<std::pair<int, int>> sizes { { 750, 1334 }, { 600, 600 }, { 375, 1000 }, { 750, 1334 } };
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        auto [w, h] = sizes[i];
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        SDL_SetWindowSize(host->sdlWindow(), w, h);
        host->pumpEvents();
        red->setBackgroundColor(colors[i]);
        ASSERT_TRUE(host->renderIfNeeded());
        ASSERT_TRUE(host->canvas());
        EXPECT_EQ(host->canvas()->pixelWidth(), w);
        EXPECT_EQ(host->canvas()->pixelHeight(), h);
        EXPECT_EQ(cairo_image_surface_get_data(host->canvas()->surface()), SDL_GetWindowSurface(host->sdlWindow())->pixels)
            << "no second buffer";
        EXPECT_TRUE(shownAt(*host, 250, 150).isClose(colors[i]));
        EXPECT_TRUE(shownAt(*host, 100, 150).isClose(gfx::Color::white()));
        gfx::Rect drawn = host->windowPixelsForRect({ 250, 150, 0, 0 });
        EXPECT_TRUE(windowPixel(int(drawn.x()), int(drawn.y())).isClose(colors[i]));
        gfx::Rect content = host->contentRect();
        if (content.x() >= 1) {
            EXPECT_TRUE(windowPixel(0, h / 2).isClose(gfx::Color::black()));
        }
        if (content.maxY() <= h - 2) {
            EXPECT_TRUE(windowPixel(w / 2, h - 1).isClose(gfx::Color::black())) << "the bar below the screen";
            EXPECT_TRUE(shownAt(*host, 100, 665).isClose(gfx::Color(0, 1, 0)));
        }
    }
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
    EXPECT_TRUE(shownAt(*host, 250, 150).isClose(gfx::Color(1, 0, 0)));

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
    EXPECT_TRUE(shownAt(*host, 250, 150).isClose(gfx::Color(0, 0, 1)));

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
    auto color = [&](double x, double y) { return shownAt(*host, x, y); };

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

TEST_F(WindowHostTest, CommittedTextReachesTheFieldWholeHoweverItIsCutIntoEvents)
{
    auto window = Window::create();
    auto field = TextField::create({ 10, 100, 300, 30 });
    window->addSubview(field);
    window->makeKeyAndVisible();
    auto host = render::WindowHost::create(window);
    ASSERT_TRUE(host) << render::WindowHost::lastError();
    ASSERT_TRUE(field->becomeFirstResponder());
    auto type = [&](const std::vector<std::string>& events) {
        for (auto& bytes : events) {
            SDL_Event e = textInput(bytes);
            host->handleEvent(e);
        }
    };

    type({ "鲜果超市" });
    EXPECT_EQ(field->text(), "鲜果超市");
    // 45 bytes: two events, as SDL sends them.
    std::string greeting = "欢迎光临东方食品批发一号分店营业中";
    type(piecesOf(greeting));
    EXPECT_EQ(field->text(), "鲜果超市" + greeting);
    // A character cut in two (and one in three) between events.
    field->clear();
    std::string name = "联系人王小明 and 13800000000 推荐人";
    type({ name.substr(0, 10), name.substr(10, 1), name.substr(11, 1), name.substr(12, 30), name.substr(42) });
    EXPECT_EQ(field->text(), name);
    // Bytes that start no character are dropped; what follows still arrives.
    field->clear();
    type({ std::string("\x80\xBF") + "号", std::string("\xE5\x8F") + "好" });
    EXPECT_EQ(field->text(), "号好");
}

TEST_F(WindowHostTest, AnInputMethodsCompositionShowsInTheFieldAndItsCandidatesAtTheCaret)
{
    auto window = Window::create();
    auto name = TextField::create({ 10, 100, 300, 30 });
    auto label = View::create({ 10, 200, 300, 30 });
    auto address = TextView::create({ 10, 300, 300, 80 });
    window->addSubview(name);
    window->addSubview(label);
    window->addSubview(address);
    window->makeKeyAndVisible();
    auto host = render::WindowHost::create(window);
    ASSERT_TRUE(host) << render::WindowHost::lastError();
    EXPECT_FALSE(host->isTextInputActive()) << "nothing edits: no text input, no input method";
    EXPECT_FALSE(SDL_IsTextInputActive());

    ASSERT_TRUE(name->becomeFirstResponder());
    host->pumpEvents();
    EXPECT_TRUE(SDL_IsTextInputActive());
    double k = host->pixelsPerPoint();
    gfx::Rect rect = host->textInputRect();
    EXPECT_NEAR(rect.x(), 10 * k, 2);
    EXPECT_NEAR(rect.y() + rect.height() / 2, 115 * k, 2);

    // Started, changed, then committed.
    SDL_Event start = composition("x", 1);
    host->handleEvent(start);
    EXPECT_EQ(name->markedText(), "x");
    SDL_Event changed = composition("xian guo", 8);
    host->handleEvent(changed);
    EXPECT_EQ(name->markedText(), "xian guo");
    EXPECT_EQ(name->text(), "");
    host->pumpEvents();
    EXPECT_GT(host->textInputRect().x(), rect.x() + 20) << "the candidates follow the caret";
    SDL_Event commit = textInput("鲜果");
    host->handleEvent(commit);
    EXPECT_EQ(name->text(), "鲜果");
    EXPECT_EQ(name->markedText(), "");
    // A long composition comes whole in the extended event; an empty one ends it.
    std::string longer = "xian guo chao shi dong fang shi pin";
    SDL_Event ext {};
    ext.type = SDL_TEXTEDITING_EXT;
    ext.editExt.text = SDL_strdup(longer.c_str());
    ext.editExt.start = 4;
    host->handleEvent(ext);
    SDL_free(ext.editExt.text);
    EXPECT_EQ(name->markedText(), longer);
    SDL_Event cancelled = composition("", 0);
    host->handleEvent(cancelled);
    EXPECT_EQ(name->markedText(), "");
    EXPECT_EQ(name->text(), "鲜果");

    // The text view takes over: the input method starts afresh there.
    ASSERT_TRUE(address->becomeFirstResponder());
    host->pumpEvents();
    EXPECT_TRUE(SDL_IsTextInputActive());
    EXPECT_NEAR(host->textInputRect().y(), (300 + 8) * k, 2);
    SDL_Event street = composition("jie", 3);
    host->handleEvent(street);
    EXPECT_EQ(address->markedText(), "jie");
    SDL_Event streetCommit = textInput("街道");
    host->handleEvent(streetCommit);
    EXPECT_EQ(address->text(), "街道");

    address->resignFirstResponder();
    host->pumpEvents();
    EXPECT_FALSE(host->isTextInputActive());
    EXPECT_FALSE(SDL_IsTextInputActive());
}

// A tap inside the input being edited drops the composition there, and the input method's with
// it: what was being composed is not committed later where the caret went. In a field and in a
// text view.
TEST_F(WindowHostTest, ATapInsideTheEditedInputWhileComposingResetsTheInputMethod)
{
    for (bool multiline : { false, true }) {
        SCOPED_TRACE(multiline ? "text view" : "text field");
        auto window = Window::create();
        std::shared_ptr<View> input;
        if (multiline)
            input = TextView::create({ 10, 100, 300, 80 });
        else
            input = TextField::create({ 10, 100, 300, 30 });
        window->addSubview(input);
        window->makeKeyAndVisible();
        auto host = render::WindowHost::create(window);
        ASSERT_TRUE(host) << render::WindowHost::lastError();
        InputMethodStandIn inputMethod(*host);
        ASSERT_TRUE(input->becomeFirstResponder());
        host->syncTextInput();
        ASSERT_EQ(inputMethod.calls, std::vector<std::string> { "start" });
        // Where the text starts: the field's left edge; the view's inset and line padding.
        gfx::Point start = multiline ? gfx::Point { 15, 112 } : gfx::Point { 10.5, 115 };

        inputMethod.type("niunai");
        inputMethod.choose("牛奶");
        inputMethod.type("kele");
        ASSERT_EQ(input->markedText(), "kele");
        click(*host, start);
        EXPECT_EQ(input->markedText(), "");
        EXPECT_EQ(inputMethod.calls, (std::vector<std::string> { "start", "stop", "start" })) << "the input method was reset";
        EXPECT_TRUE(host->isTextInputActive());
        inputMethod.choose("可乐");
        EXPECT_EQ(textOf(*input), "牛奶") << "nothing of the dropped composition arrives";
        inputMethod.type("he");
        inputMethod.choose("喝");
        EXPECT_EQ(textOf(*input), "喝牛奶") << "the next composition goes where the tap put the caret";

        // With nothing composed a tap only moves the caret.
        click(*host, start);
        EXPECT_EQ(inputMethod.calls.size(), 3u);
    }
}

// A secret entry never goes through the input method: SDL's text input stops while it edits
// (and starts again for the next plain field), its characters come from the keys by the
// keyboard layout, shift and caps lock, and compositions or commits that arrive anyway are
// ignored.
TEST_F(WindowHostTest, ASecureFieldNeverStartsTextInputAndTypesWithKeys)
{
    auto window = Window::create();
    auto account = TextField::create({ 10, 100, 300, 30 });
    auto password = TextField::create({ 10, 150, 300, 30 });
    password->setSecureTextEntry(true);
    window->addSubview(account);
    window->addSubview(password);
    window->makeKeyAndVisible();
    auto host = render::WindowHost::create(window);
    ASSERT_TRUE(host) << render::WindowHost::lastError();
    InputMethodStandIn inputMethod(*host);

    ASSERT_TRUE(account->becomeFirstResponder());
    host->syncTextInput();
    inputMethod.type("zhang");
    SDL_Event letter = keyDown('a');
    host->handleEvent(letter);
    EXPECT_EQ(account->text(), "") << "under the input method the keys type nothing themselves";
    ASSERT_TRUE(password->becomeFirstResponder());
    host->syncTextInput();
    EXPECT_EQ(inputMethod.calls, (std::vector<std::string> { "start", "stop" }));
    EXPECT_FALSE(host->isTextInputActive());
    EXPECT_EQ(host->textInputRect(), gfx::Rect {});

    // demo1234 typed with pinyin on: the keys reach no input method, and what an input method
    // would send meanwhile is dropped.
    for (char c : std::string("demo")) {
        SDL_Event key = keyDown(c);
        host->handleEvent(key);
        inputMethod.type(std::string(1, c));
    }
    SDL_Event composing = composition("de mo", 5);
    host->handleEvent(composing);
    EXPECT_EQ(password->markedText(), "") << "no composition shows in a secret entry";
    SDL_Event committed = textInput("的莫");
    host->handleEvent(committed);
    for (char c : std::string("1234")) {
        SDL_Event key = keyDown(c);
        host->handleEvent(key);
    }
    host->syncTextInput();
    EXPECT_EQ(password->text(), "demo1234");
    EXPECT_EQ(password->displayedText(), "••••••••");
    EXPECT_EQ(inputMethod.calls, (std::vector<std::string> { "start", "stop" })) << "no text input while the secret edits";

    // Where no layout can be asked (a key down without its X event: other display servers, the
    // offscreen driver), the characters of keys by SDL's key code (the layout's character
    // unshifted), shift, caps lock and num lock. X11KeyboardLayoutTest types with real layouts.
    struct Key {
        const char* layout;
        SDL_Scancode scancode;
        SDL_Keycode sym;
        Uint16 mod;
        const char* types;
    };
    const Key keys[] = {
        { "US", SDL_SCANCODE_D, 'd', KMOD_NONE, "d" },
        { "US", SDL_SCANCODE_D, 'd', KMOD_LSHIFT, "D" },
        { "US", SDL_SCANCODE_D, 'd', KMOD_CAPS, "D" },
        { "US", SDL_SCANCODE_D, 'd', KMOD_CAPS | KMOD_RSHIFT, "d" },
        { "US", SDL_SCANCODE_1, '1', KMOD_NONE, "1" },
        { "US", SDL_SCANCODE_1, '1', KMOD_CAPS, "1" },
        { "US", SDL_SCANCODE_1, '1', KMOD_LSHIFT, "!" },
        { "US", SDL_SCANCODE_2, '2', KMOD_RSHIFT, "@" },
        { "US", SDL_SCANCODE_0, '0', KMOD_LSHIFT, ")" },
        { "US", SDL_SCANCODE_SLASH, '/', KMOD_LSHIFT, "?" },
        { "US", SDL_SCANCODE_APOSTROPHE, '\'', KMOD_LSHIFT, "\"" },
        { "US", SDL_SCANCODE_SPACE, ' ', KMOD_NONE, " " },
        { "US keypad, num lock on", SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NUM, "7" },
        { "US keypad, num lock on", SDL_SCANCODE_KP_0, SDLK_KP_0, KMOD_NUM, "0" },
        { "US keypad, num lock on", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NUM, "." },
        { "US keypad, num lock off", SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NONE, "" },
        { "US keypad", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, KMOD_NONE, "+" },
        { "US, control held", SDL_SCANCODE_A, 'a', KMOD_LCTRL, "" },
        { "US, alt held", SDL_SCANCODE_A, 'a', KMOD_LALT, "" },
        { "US, arrow", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, "" },
        { "German", SDL_SCANCODE_Y, 'z', KMOD_NONE, "z" },
        { "German", SDL_SCANCODE_Z, 'y', KMOD_LSHIFT, "Y" },
        { "German", SDL_SCANCODE_SEMICOLON, 0xF6, KMOD_LSHIFT, "Ö" },
        { "German", SDL_SCANCODE_MINUS, 0xDF, KMOD_NONE, "ß" },
        { "German, a shifted key unlike the US one", SDL_SCANCODE_MINUS, 0xDF, KMOD_LSHIFT, "" },
        { "German, AltGr held", SDL_SCANCODE_Q, 'q', KMOD_RALT, "" },
        { "French", SDL_SCANCODE_Q, 'a', KMOD_LSHIFT, "A" },
        { "Russian", SDL_SCANCODE_F, 0x430, KMOD_NONE, "а" },
        { "Russian", SDL_SCANCODE_F, 0x430, KMOD_CAPS, "А" },
        { "Greek", SDL_SCANCODE_A, 0x3B1, KMOD_LSHIFT, "Α" },
    };
    for (const Key& key : keys) {
        SCOPED_TRACE(std::string(key.layout) + " key " + std::to_string(key.sym) + " mod " + std::to_string(key.mod));
        password->setText("");
        SDL_Event e = keyDown(key.scancode, key.sym, key.mod);
        host->handleEvent(e);
        EXPECT_EQ(password->text(), key.types);
    }

    // Back to the plain field: the input method runs for it again.
    ASSERT_TRUE(account->becomeFirstResponder());
    host->syncTextInput();
    EXPECT_EQ(inputMethod.calls, (std::vector<std::string> { "start", "stop", "start" }));
    inputMethod.type("zhang");
    inputMethod.choose("张");
    EXPECT_EQ(account->text(), "张");
}

// The pads and the e-mail and ASCII keyboards edit without the input method and type with keys;
// what a keyboard cannot type does not enter, from keys, a commit or a composition.
TEST_F(WindowHostTest, KeyboardKindsDecideWhetherTheInputMethodRunsAndWhatEnters)
{
    auto window = Window::create();
    auto field = TextField::create({ 10, 100, 300, 30 });
    window->addSubview(field);
    window->makeKeyAndVisible();
    auto host = render::WindowHost::create(window);
    ASSERT_TRUE(host) << render::WindowHost::lastError();
    InputMethodStandIn inputMethod(*host);
    // 1, a, the full stop, shift and = (+), shift and 3 (#), shift and 2 (@).
    const std::vector<SDL_Event> keys {
        keyDown('1'),
        keyDown('a'),
        keyDown(SDL_SCANCODE_PERIOD, '.'),
        keyDown(SDL_SCANCODE_EQUALS, '=', KMOD_LSHIFT),
        keyDown(SDL_SCANCODE_3, '3', KMOD_LSHIFT),
        keyDown(SDL_SCANCODE_2, '2', KMOD_LSHIFT),
    };
    struct Case {
        KeyboardType kind;
        const char* name;
        bool inputMethod;
        const char* fromKeys;
    };
    const Case cases[] = {
        { KeyboardType::Default, "default", true, "" },
        { KeyboardType::NumberPad, "number pad", false, "1" },
        { KeyboardType::DecimalPad, "decimal pad", false, "1." },
        { KeyboardType::PhonePad, "phone pad", false, "1+#" },
        { KeyboardType::EmailAddress, "e-mail", false, "1a.+#@" },
        { KeyboardType::ASCIICapable, "ASCII", false, "1a.+#@" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        field->setKeyboardType(c.kind);
        field->setText("");
        ASSERT_TRUE(field->becomeFirstResponder());
        host->syncTextInput();
        EXPECT_EQ(host->isTextInputActive(), c.inputMethod);
        EXPECT_EQ(inputMethod.isOn(), c.inputMethod);
        for (const SDL_Event& key : keys)
            host->handleEvent(key);
        EXPECT_EQ(field->text(), c.fromKeys);

        field->setText("");
        SDL_Event composing = composition("ni", 2);
        host->handleEvent(composing);
        EXPECT_EQ(field->markedText(), c.inputMethod ? "ni" : "");
        SDL_Event committed = textInput("你");
        host->handleEvent(committed);
        EXPECT_EQ(field->text(), c.inputMethod ? "你" : "");
        ASSERT_TRUE(field->resignFirstResponder());
        host->syncTextInput();
        EXPECT_FALSE(host->isTextInputActive());
    }
}

TEST_F(WindowHostTest, AfterAResizeClicksLandWhereTheScreenIsDrawn)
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

    for (auto [w, h] : { std::pair { 600, 600 }, std::pair { 300, 900 }, std::pair { 750, 1334 } }) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        SDL_SetWindowSize(host->sdlWindow(), w, h);
        host->pumpEvents();
        int actualW = 0, actualH = 0;
        SDL_GetWindowSize(host->sdlWindow(), &actualW, &actualH);
        ASSERT_EQ(actualW, w);
        host->renderIfNeeded();
        // The screen fills the window one way and is centred the other.
        gfx::Rect content = host->contentRect();
        EXPECT_NEAR(std::max(content.width() - w, content.height() - h), 0, 1);
        EXPECT_NEAR(content.midX(), w / 2.0, 1);
        EXPECT_NEAR(content.midY(), h / 2.0, 1);

        // Where the right view's middle is drawn in the window...
        gfx::Rect drawn = host->windowPixelsForRect({ 250, 140, 1, 1 });
        SDL_Surface* surface = SDL_GetWindowSurface(host->sdlWindow());
        ASSERT_TRUE(surface);
        Uint8 r = 0, g = 0, b = 0;
        SDL_LockSurface(surface);
        Uint32 pixel = *reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + int(drawn.y()) * surface->pitch + int(drawn.x()) * 4);
        SDL_UnlockSurface(surface);
        SDL_GetRGB(pixel, surface->format, &r, &g, &b);
        EXPECT_GT(r, 200);
        EXPECT_LT(g, 60);
        // ...is where a click reaches it.
        right->events.clear();
        SDL_Event down = mouseButton(SDL_MOUSEBUTTONDOWN, int(drawn.x()), int(drawn.y()));
        SDL_Event up = mouseButton(SDL_MOUSEBUTTONUP, int(drawn.x()), int(drawn.y()));
        host->handleEvent(down);
        host->handleEvent(up);
        ASSERT_EQ(right->events.size(), 2u);
        int x = 0, y = 0;
        ASSERT_EQ(std::sscanf(right->events[0].c_str(), "began %d,%d", &x, &y), 2);
        EXPECT_NEAR(x, 50, 2);
        EXPECT_NEAR(y, 40, 2);
        EXPECT_TRUE(left->events.empty());
    }
}
