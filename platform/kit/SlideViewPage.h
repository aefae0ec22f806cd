#pragma once

#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace kit {

// One page of a SlideView. Pages are made by the class registered for their reuse identifier
// and reused: a page scrolled out of sight waits in the slide view's pool until the data
// source dequeues it again.
class SlideViewPage : public ui::View {
public:
    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
    // The data-source index this page shows; -1 while it waits in the pool.
    int pageIndex() const { return m_pageIndex; }

    // Called before a pooled page is handed out again.
    virtual void prepareForReuse() { }

protected:
    SlideViewPage() = default;
    friend class ui::View;
    friend class SlideView;

private:
    std::string m_reuseIdentifier;
    int m_pageIndex { -1 };
};

}
