#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace ui {

// The general pasteboard, text only. It keeps the text in memory; while a window host runs it
// installs the desktop's clipboard as the store, and the text goes there. Main thread only.
class Pasteboard {
public:
    static Pasteboard& generalPasteboard();

    // Absent when nothing was copied (or the store holds no text).
    std::optional<std::string> string() const;
    void setString(const std::string&);

    // Where the text goes instead of memory; null functions restore memory.
    struct Store {
        std::function<std::optional<std::string>()> read;
        std::function<void(const std::string&)> write;
    };
    void setStore(Store);

    // Memory again, and empty.
    void resetForTesting();

    Pasteboard(const Pasteboard&) = delete;
    Pasteboard& operator=(const Pasteboard&) = delete;

private:
    Pasteboard() = default;
    mutable std::mutex m_mutex;
    std::optional<std::string> m_text;
    Store m_store;
};

}
