#pragma once

#include "platform/ui/CollectionViewLayoutAttributes.h"
#include "platform/ui/View.h"

#include <string>

namespace ui {

// A view a collection view reuses by identifier: supplementary views, and the base of cells.
class CollectionReusableView : public View {
public:
    static std::shared_ptr<CollectionReusableView> create(const gfx::Rect& frame = {});

    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
    void setReuseIdentifier(std::string id) { m_reuseIdentifier = std::move(id); }
    virtual void prepareForReuse() { }
    // Sets the frame, alpha and hidden flag from the layout.
    virtual void applyLayoutAttributes(const CollectionViewLayoutAttributes&);

protected:
    CollectionReusableView() = default;
    friend class View;

private:
    std::string m_reuseIdentifier;
};

}
