#pragma once

#include "platform/ui/Label.h"

#include <cstdint>
#include <memory>

// A small round red badge (0xEB4646, white bold 9-point centred text), used as a dot. Its corner
// radius is half the height it was created with. Scripts receive it as a native view too.
class MessageBadge : public ui::Label {
public:
    static std::shared_ptr<MessageBadge> create(const gfx::Rect& frame = {});

    // Hides the badge for NO, shows it for YES. A new badge is NO but visible until set.
    bool haveBadge() const { return m_haveBadge; }
    void setHaveBadge(bool);
    // The largest count the owner means to show; the badge draws no number itself. 99 at first.
    std::uint64_t maxCount() const { return m_maxCount; }
    void setMaxCount(std::uint64_t count) { m_maxCount = count; }
    // A 2-point white ring.
    bool haveBorder() const { return m_haveBorder; }
    void setHaveBorder(bool);

protected:
    MessageBadge() = default;
    friend class ui::View;
    void didCreate() override;

private:
    bool m_haveBadge { false };
    std::uint64_t m_maxCount { 99 };
    bool m_haveBorder { false };
};
