#pragma once

#include <memory>

namespace ui {

class PageViewController;
class ViewController;

// The pages on either side of a page; null where the pages end.
class PageViewControllerDataSource {
public:
    virtual ~PageViewControllerDataSource() = default;

    virtual std::shared_ptr<ViewController> viewControllerBeforeViewController(PageViewController&, const std::shared_ptr<ViewController>&) = 0;
    virtual std::shared_ptr<ViewController> viewControllerAfterViewController(PageViewController&, const std::shared_ptr<ViewController>&) = 0;
};

}
