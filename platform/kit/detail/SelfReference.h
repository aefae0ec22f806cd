#pragma once

#include <memory>

// Internal to platform/kit.
namespace kit::detail {

// A weak reference to an object that is not itself owned by a shared_ptr (a shared instance, a
// stand-in a test makes on the stack). Tasks the object posts to the main loop hold a Weak and
// reach the object only while it lives. The object and its tasks run on the main thread, so
// nothing can end it between get() and the call that follows.
template<class T>
class SelfReference {
public:
    explicit SelfReference(T* self)
        : m_anchor(std::make_shared<T*>(self))
    {
    }
    SelfReference(const SelfReference&) = delete;
    SelfReference& operator=(const SelfReference&) = delete;

    class Weak {
    public:
        // The object, or null once it is destroyed.
        T* get() const
        {
            auto anchor = m_anchor.lock();
            return anchor ? *anchor : nullptr;
        }

    private:
        friend class SelfReference;
        explicit Weak(std::weak_ptr<T*> anchor)
            : m_anchor(std::move(anchor))
        {
        }
        std::weak_ptr<T*> m_anchor;
    };

    Weak weak() const { return Weak(m_anchor); }

private:
    std::shared_ptr<T*> m_anchor;
};

}
