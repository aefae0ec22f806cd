/*
 * Holds the general pasteboard's text in memory or passes it to an installed read/write store,
 * with one mutex guarding both.
 */
#include "platform/ui/Pasteboard.h"

namespace ui {

Pasteboard& Pasteboard::generalPasteboard()
{
    static Pasteboard pasteboard;
    return pasteboard;
}

std::optional<std::string> Pasteboard::string() const
{
    std::unique_lock lock(m_mutex);
    if (m_store.read) {
        auto read = m_store.read;
        // The store function is copied and called after unlocking, so it can use the pasteboard
        // without locking the mutex twice.
        lock.unlock();
        return read();
    }
    return m_text;
}

void Pasteboard::setString(const std::string& text)
{
    std::unique_lock lock(m_mutex);
    // Memory keeps the text even while a store is set.
    m_text = text;
    if (m_store.write) {
        auto write = m_store.write;
        lock.unlock();
        write(text);
    }
}

void Pasteboard::setStore(Store store)
{
    std::lock_guard lock(m_mutex);
    // A store with only one function is discarded, so reads and writes go to the same place.
    if (!store.read || !store.write)
        store = {};
    m_store = std::move(store);
}

void Pasteboard::resetForTesting()
{
    std::lock_guard lock(m_mutex);
    m_store = {};
    m_text.reset();
}

}
