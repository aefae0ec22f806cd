#pragma once

#include "platform/ui/View.h"

#include <memory>

// A plain view that some footers are built on.
class QVBaseView : public ui::View {
public:
    static std::shared_ptr<QVBaseView> create(const gfx::Rect& frame = {});

protected:
    QVBaseView() = default;
    friend class ui::View;
};
