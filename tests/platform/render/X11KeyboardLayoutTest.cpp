// Keys typed without the input method, under real keyboard layouts: an X server of the test's
// own (Xvfb) switched between layouts with setxkbmap, its key events handed to the window host as
// SDL hands them over (the X event as a SDL_SYSWMEVENT, then SDL's key down).
#include "platform/render/WindowHost.h"
#include "platform/render/X11KeyText.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"
#include "tests/support/VirtualClockFixture.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// The arguments as posix_spawn takes them (they stay the caller's).
std::vector<char*> argvOf(std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

// Runs a program to its end; true when it exits with 0.
bool runToEnd(std::vector<std::string> args)
{
    std::vector<char*> argv = argvOf(args);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int failed = posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (failed)
        return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Xvfb on a display number it chooses itself, for the length of the test suite.
class VirtualXServer {
public:
    bool start(std::string& failure)
    {
        int ready[2];
        if (pipe(ready) != 0) {
            failure = "pipe";
            return false;
        }
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&files, ready[0]);
        posix_spawn_file_actions_adddup2(&files, ready[1], 3);
        std::vector<std::string> args { "Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "64x64x24" };
        std::vector<char*> argv = argvOf(args);
        int failed = posix_spawnp(&m_pid, "Xvfb", &files, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        close(ready[1]);
        if (failed) {
            close(ready[0]);
            m_pid = -1;
            failure = std::string("Xvfb could not start: ") + std::strerror(failed);
            return false;
        }
        // It writes its display number once it takes connections.
        std::string number;
        pollfd watch { ready[0], POLLIN, 0 };
        while (number.find('\n') == std::string::npos && poll(&watch, 1, 30000) > 0) {
            char buffer[16];
            ssize_t n = read(ready[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            number.append(buffer, std::size_t(n));
        }
        close(ready[0]);
        if (number.find('\n') == std::string::npos) {
            failure = "Xvfb gave no display number";
            return false;
        }
        m_name = ":" + number.substr(0, number.find('\n'));
        return true;
    }
    ~VirtualXServer()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            int status = 0;
            while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) { }
        }
    }
    const std::string& name() const { return m_name; }

private:
    pid_t m_pid { -1 };
    std::string m_name;
};

class X11KeyboardLayoutTest : public VirtualClockFixture {
protected:
    static void SetUpTestSuite()
    {
        server = new VirtualXServer();
        std::string failure;
        if (!server->start(failure)) {
            startFailure = failure;
            return;
        }
        display = XOpenDisplay(server->name().c_str());
        if (!display)
            startFailure = "no connection to " + server->name();
    }
    static void TearDownTestSuite()
    {
        if (display)
            XCloseDisplay(display);
        display = nullptr;
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        VirtualClockFixture::SetUp();
        ASSERT_TRUE(display) << startFailure;
    }
    void TearDown() override
    {
        ui::Keyboard::shared().resetForTesting();
        ui::Application::sharedApplication()->resetForTesting();
        VirtualClockFixture::TearDown();
    }

    // Switches the server's layout as a desktop does, and lets Xlib see the change as SDL's event
    // loop lets it (a MappingNotify refreshes the core mapping; XKB's own notices the XKB map).
    static void useLayout(const std::string& layout)
    {
        ASSERT_TRUE(runToEnd({ "setxkbmap", "-display", server->name(), "-layout", layout })) << layout;
        XSync(display, False);
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MappingNotify)
                XRefreshKeyboardMapping(&event.xmapping);
        }
    }

    // The key code of a key by its XKB name ("AE01" is the key of 1 on the number row).
    static unsigned keycodeOf(const char* name)
    {
        XkbDescPtr keyboard = XkbGetMap(display, 0, XkbUseCoreKbd);
        unsigned found = 0;
        if (keyboard && XkbGetNames(display, XkbKeyNamesMask, keyboard) == Success) {
            for (int code = keyboard->min_key_code; code <= keyboard->max_key_code && !found; ++code)
                if (std::strncmp(keyboard->names->keys[code].name, name, XkbKeyNameLength) == 0)
                    found = unsigned(code);
        }
        if (keyboard)
            XkbFreeKeyboard(keyboard, 0, True);
        return found;
    }

    // A key press as the X server sends it to the window: the key and the modifier and group state.
    static SDL_SysWMmsg keyPress(unsigned keycode, unsigned state)
    {
        SDL_SysWMmsg message {};
        SDL_VERSION(&message.version);
        message.subsystem = SDL_SYSWM_X11;
        XKeyEvent& key = message.msg.x11.event.xkey;
        key.type = KeyPress;
        key.display = display;
        key.root = DefaultRootWindow(display);
        key.window = key.root;
        key.same_screen = True;
        key.keycode = keycode;
        key.state = state;
        return message;
    }

    static inline VirtualXServer* server { nullptr };
    static inline Display* display { nullptr };
    static inline std::string startFailure;
};

enum Modifiers : unsigned { Plain = 0, Shift = 1, Caps = 2, AltGr = 4, Control = 8, Alt = 16, NumLock = 32, SecondGroup = 64 };

}

// What each key types, with its modifiers, is what the layout gives: these are the layouts'
// own characters (xkb-data), not the program's.
TEST_F(X11KeyboardLayoutTest, AKeyTypesWhatTheLayoutGivesItWithItsModifiers)
{
    struct Key {
        const char* layout;
        const char* key;
        unsigned modifiers;
        const char* types;
    };
    const Key keys[] = {
        { "us", "AE02", Plain, "2" },
        { "us", "AE02", Shift, "@" },
        { "us", "AE02", Caps, "2" },
        { "us", "AC03", Plain, "d" },
        { "us", "AC03", Caps, "D" },
        { "us", "AC03", Caps | Shift, "d" },
        { "us", "AB08", Shift, "<" },
        { "us", "KP1", NumLock, "1" },
        { "us", "KP1", Plain, "" }, // End
        { "us", "RTRN", Plain, "" },
        { "us", "AC01", Control, "" },
        { "us", "AC01", Alt, "" },
        { "de", "AE01", Plain, "1" },
        { "de", "AE02", Shift, "\"" },
        { "de", "AE03", Shift, "§" },
        { "de", "AE08", Shift, "(" },
        { "de", "AB08", Shift, ";" },
        { "de", "AD12", Plain, "+" },
        { "de", "AD12", Shift, "*" },
        { "de", "AD06", Plain, "z" },
        { "de", "AD11", Caps, "Ü" },
        { "de", "AD01", AltGr, "@" },
        { "de", "AE07", AltGr, "{" },
        { "de", "AE08", AltGr, "[" },
        { "de", "AE11", AltGr, "\\" },
        { "de", "AD12", AltGr, "~" },
        { "de", "LSGT", AltGr, "|" },
        { "de", "AE12", Plain, "" }, // a dead key
        { "fr", "AE01", Plain, "&" },
        { "fr", "AE01", Shift, "1" },
        { "fr", "AE02", Plain, "é" },
        { "fr", "AE02", Shift, "2" },
        { "fr", "AE02", Caps, "É" },
        { "fr", "AE10", AltGr, "@" },
        { "fr", "AD01", Plain, "a" },
        { "fr", "AC10", Shift, "M" },
        { "fr", "AD11", Plain, "" }, // a dead key
        { "ru", "AD01", Plain, "й" },
        { "ru", "AD01", Shift, "Й" },
        { "ru", "AD01", Caps, "Й" },
        { "ru", "AB08", Plain, "б" },
        { "ru", "AE02", Shift, "\"" },
        { "ru", "AE03", Shift, "№" },
        { "us,ru", "AD01", Plain, "q" },
        { "us,ru", "AD01", SecondGroup, "й" },
    };
    std::string current;
    for (const Key& k : keys) {
        SCOPED_TRACE(std::string(k.layout) + " " + k.key + " modifiers " + std::to_string(k.modifiers));
        if (current != k.layout) {
            useLayout(k.layout);
            current = k.layout;
        }
        unsigned keycode = keycodeOf(k.key);
        ASSERT_NE(keycode, 0u);
        unsigned state = 0;
        if (k.modifiers & Shift)
            state |= ShiftMask;
        if (k.modifiers & Caps)
            state |= LockMask;
        if (k.modifiers & Control)
            state |= ControlMask;
        if (k.modifiers & Alt)
            state |= Mod1Mask;
        if (k.modifiers & AltGr) {
            unsigned levelThree = XkbKeysymToModifiers(display, XK_ISO_Level3_Shift);
            ASSERT_NE(levelThree, 0u) << "the layout has an AltGr key";
            state |= levelThree;
        }
        if (k.modifiers & NumLock)
            state |= XkbKeysymToModifiers(display, XK_Num_Lock);
        if (k.modifiers & SecondGroup)
            state |= 1u << 13;
        auto text = render::x11KeyPressText(keyPress(keycode, state));
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(*text, k.types);
    }
}

// The window host types a key's X text into a secret entry; a key down that comes without its X
// event (other display servers) falls back to SDL's key code.
TEST_F(X11KeyboardLayoutTest, APasswordTypedOnTheFrenchLayoutIsThePasswordAndAPhoneNumberOnTheGerman)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    auto window = ui::Window::create();
    auto password = ui::TextField::create({ 10, 100, 300, 30 });
    password->setSecureTextEntry(true);
    auto phone = ui::TextField::create({ 10, 150, 300, 30 });
    phone->setKeyboardType(ui::KeyboardType::PhonePad);
    window->addSubview(password);
    window->addSubview(phone);
    window->makeKeyAndVisible();
    auto host = render::WindowHost::create(window);
    ASSERT_TRUE(host) << render::WindowHost::lastError();
    host->setTextInputCalls({ [] { }, [] { }, [](const gfx::Rect&) { } });

    // The X event, then SDL's key down, whose key code SDL takes from the layout's first level.
    auto press = [&](const char* key, unsigned state, SDL_Keycode sym) {
        SDL_SysWMmsg message = keyPress(keycodeOf(key), state);
        SDL_Event x {};
        x.type = SDL_SYSWMEVENT;
        x.syswm.msg = &message;
        host->handleEvent(x);
        SDL_Event down {};
        down.type = SDL_KEYDOWN;
        down.key.state = SDL_PRESSED;
        down.key.keysym.scancode = SDL_SCANCODE_UNKNOWN;
        down.key.keysym.sym = sym;
        down.key.keysym.mod = (state & ShiftMask) ? KMOD_LSHIFT : KMOD_NONE;
        host->handleEvent(down);
    };

    // demo1234 on AZERTY: the digits of the main row are its shifted characters.
    useLayout("fr");
    ASSERT_TRUE(password->becomeFirstResponder());
    host->syncTextInput();
    press("AC03", 0, 'd');
    press("AD03", 0, 'e');
    press("AC10", 0, 'm');
    press("AD09", 0, 'o');
    press("AE01", ShiftMask, '&');
    press("AE02", ShiftMask, 0xE9);
    press("AE03", ShiftMask, '"');
    press("AE04", ShiftMask, '\'');
    EXPECT_EQ(password->text(), "demo1234");

    // The German keys 1, Shift+3, 2, Shift+8, +, Shift+plus into the phone pad: what the phone pad
    // can type of 1 § 2 ( + * enters.
    useLayout("de");
    ASSERT_TRUE(phone->becomeFirstResponder());
    host->syncTextInput();
    press("AE01", 0, '1');
    press("AE03", ShiftMask, '3');
    press("AE02", 0, '2');
    press("AE08", ShiftMask, '8');
    press("AD12", 0, '+');
    press("AD12", ShiftMask, '+');
    EXPECT_EQ(phone->text(), "12+*");

    // An X key press followed by something else holds for no later key down, which then types
    // SDL's key code.
    phone->setText("");
    SDL_SysWMmsg message = keyPress(keycodeOf("AE03"), ShiftMask);
    SDL_Event x {};
    x.type = SDL_SYSWMEVENT;
    x.syswm.msg = &message;
    host->handleEvent(x);
    SDL_Event other {};
    other.type = SDL_WINDOWEVENT;
    host->handleEvent(other);
    SDL_Event down {};
    down.type = SDL_KEYDOWN;
    down.key.keysym.scancode = SDL_SCANCODE_5;
    down.key.keysym.sym = '5';
    host->handleEvent(down);
    EXPECT_EQ(phone->text(), "5");
}
