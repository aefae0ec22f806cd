#pragma once

#include "platform/rx/Disposable.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"

#include <memory>
#include <string>

// A tappable tile with a large figure (msg) over a title, a red dot beside the title for news
// and a grey spinner while the figure is missing. A tap (touch up inside its covering button)
// sends ValueChanged to the tile's targets; the tile can be tapped exactly while no spinner is
// shown. Starts with no spinner and an enabled button.
class QVInfoView : public ui::Control {
public:
    static std::shared_ptr<QVInfoView> create(const gfx::Rect& frame = {});
    ~QVInfoView() override;

    const std::shared_ptr<ui::Label>& msgLabel() const { return m_msgLabel; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<ui::Label>& msgPoint() const { return m_msgPoint; }
    const std::shared_ptr<ui::ActivityIndicatorView>& indicatorView() const { return m_indicatorView; }
    const std::shared_ptr<ui::Button>& btn() const { return m_btn; }

    const std::string& title() const { return m_title; }
    void setTitle(std::string);
    // Empty: the spinner shows and runs; otherwise the figure shows and the spinner stops.
    const std::string& msg() const { return m_msg; }
    void setMsg(std::string);
    bool haveNewMsg() const { return m_haveNewMsg; }
    void setHaveNewMsg(bool);

protected:
    QVInfoView() = default;
    friend class ui::View;
    void didCreate() override;

private:
    std::shared_ptr<ui::Label> m_msgLabel;
    std::shared_ptr<ui::Label> m_titleLabel;
    std::shared_ptr<ui::Label> m_msgPoint;
    std::shared_ptr<ui::ActivityIndicatorView> m_indicatorView;
    std::shared_ptr<ui::Button> m_btn;
    std::string m_title;
    std::string m_msg;
    bool m_haveNewMsg { false };
    std::shared_ptr<rx::Disposable> m_enabledBinding;
};
