#pragma once

namespace kit {

class IntroPager;

// Told when an IntroPager has finished (skipped, or swiped past its last page) and has removed
// itself from its superview.
class IntroPagerDelegate {
public:
    virtual ~IntroPagerDelegate() = default;
    virtual void introDidFinish(IntroPager&) { }
    virtual void introDidScrollToPage(IntroPager&, int pageIndex) { (void)pageIndex; }
};

}
