#pragma once

#include "platform/ui/View.h"

#include <memory>

// The thin bar over a web page that shows how far its load has come: a coloured strip whose
// width is the progress (0 to 1) of the bar's width. It fades out once the load is complete and
// shows again when a new load starts.
class QVWebProgressBar : public ui::View {
public:
    static std::shared_ptr<QVWebProgressBar> create(const gfx::Rect& frame);

    double progress() const { return m_progress; }
    void setProgress(double progress, bool animated);
    const std::shared_ptr<ui::View>& barView() const { return m_bar; }

    void layoutSubviews() override;

protected:
    QVWebProgressBar() = default;
    friend class View;
    void didCreate() override;

private:
    double m_progress { 0 };
    std::shared_ptr<ui::View> m_bar;
};
