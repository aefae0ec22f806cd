#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace fnd {

// The slot of a class's process-wide instance (sharedObj(), defaultManager(), shareObject()):
// made by the factory on first use, thread-safe, and never destroyed, like the main run loop.
// The instance it holds is still alive at exit, so its destructor never runs after the
// process-wide objects, worker threads or posted tasks it reaches have gone. Make the slot once
// and keep it for good:
//
//     fnd::SharedInstance<Foo>& sharedFoo()
//     {
//         static auto* slot = new fnd::SharedInstance<Foo>(&Foo::create);
//         return *slot;
//     }
//
// The class's static resetForTesting() calls reset(): the next get() makes a new instance.
template<class T>
class SharedInstance {
public:
    using Factory = std::function<std::shared_ptr<T>()>;

    explicit SharedInstance(Factory make)
        : m_make(std::move(make))
    {
    }
    // A slot is never destroyed: it cannot be a static or member object, only made with new.
    ~SharedInstance() = delete;
    SharedInstance(const SharedInstance&) = delete;
    SharedInstance& operator=(const SharedInstance&) = delete;

    std::shared_ptr<T> get()
    {
        std::lock_guard lock(m_mutex);
        if (!m_instance)
            m_instance = m_make();
        return m_instance;
    }

    // Drops the instance; it goes (if nobody else holds it) outside the lock, so that its
    // destructor may use shared instances too.
    void reset()
    {
        std::shared_ptr<T> old;
        {
            std::lock_guard lock(m_mutex);
            old = std::move(m_instance);
        }
    }

private:
    std::mutex m_mutex;
    Factory m_make;
    std::shared_ptr<T> m_instance;
};

}
