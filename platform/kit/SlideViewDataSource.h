#pragma once

#include <memory>

namespace kit {

class SlideView;
class SlideViewPage;

// Supplies a SlideView's pages.
class SlideViewDataSource {
public:
    virtual ~SlideViewDataSource() = default;

    virtual int numberOfPagesInSlideView(SlideView&) = 0;
    // Usually SlideView::dequeueReusablePageWithIdentifier, then configured for the index.
    virtual std::shared_ptr<SlideViewPage> pageAtIndex(SlideView&, int index) = 0;
};

}
