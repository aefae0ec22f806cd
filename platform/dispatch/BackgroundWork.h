#pragma once

#include <cstddef>
#include <memory>

namespace dispatch {

// Counts work in flight off the main thread: queue tasks waiting or running, and whatever other
// modules register (network transfers). Under a virtual clock, RunLoop::runUntil() does not jump
// time while the count is above zero, so a timeout cannot fire ahead of a result that is on its way.
// Finish the work by posting its result to the main loop first and ending the count after that.
// Thread-safe.
class BackgroundWork {
public:
    // One unit of work, counted from hold() until the last copy is destroyed or released.
    // Copyable, so that it can ride along in a std::function.
    class Token {
    public:
        Token() = default;
        void release() { m_hold.reset(); }
        bool active() const { return m_hold != nullptr; }

    private:
        friend class BackgroundWork;
        std::shared_ptr<void> m_hold;
    };

    static Token hold();
    // The same, by hand: every begin() needs exactly one end(); end(n) ends n units at once.
    static void begin();
    static void end(std::size_t count = 1);
    static std::size_t pending();
};

}
