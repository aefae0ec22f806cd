#pragma once

#include <memory>
#include <vector>

namespace ui {

class PageViewController;
class ViewController;

// Told about page turns the user makes by swiping. Every method is optional.
class PageViewControllerDelegate {
public:
    virtual ~PageViewControllerDelegate() = default;

    virtual void willTransitionToViewControllers(PageViewController&, const std::vector<std::shared_ptr<ViewController>>& pending)
    {
        (void)pending;
    }
    // `completed` is false when the swipe fell back to the page it started on.
    virtual void didFinishAnimating(PageViewController&, bool finished,
        const std::vector<std::shared_ptr<ViewController>>& previousViewControllers, bool completed)
    {
        (void)finished;
        (void)previousViewControllers;
        (void)completed;
    }
};

}
