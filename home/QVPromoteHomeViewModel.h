#pragma once

#include "catalogue/QVPromotionActViewModel.h"
#include "core/QVBaseViewModel.h"
#include "home/QVPromoteBannerViewModel.h"

#include "platform/rx/Command.h"
#include "platform/rx/Property.h"

#include <memory>
#include <vector>

// The promotion home's data: the current promotion activities and the banners over them, loaded
// together. Main thread only.
class QVPromoteHomeViewModel : public QVBaseViewModel {
public:
    using Activities = std::vector<std::shared_ptr<QVPromotionActViewModel>>;
    using Banners = std::vector<std::shared_ptr<QVPromoteBannerViewModel>>;
    using FetchCommand = rx::Command<fnd::Value, fnd::Value>;

    CM_PROPERTIES(QVPromoteHomeViewModel, QVBaseViewModel,
        (accessor, Activities, promoteActivities, setPromoteActivities),
        (accessor, Banners, bannerList, setBannerList));

    static std::shared_ptr<QVPromoteHomeViewModel> create();

    // Observers hear the current value, then every assignment.
    Activities promoteActivities() const { return m_promoteActivities.get(); }
    void setPromoteActivities(Activities value) { m_promoteActivities.set(std::move(value)); }
    rx::Signal<Activities> promoteActivitiesSignal() const { return m_promoteActivities.signal(); }
    Banners bannerList() const { return m_bannerList.get(); }
    void setBannerList(Banners value) { m_bannerList.set(std::move(value)); }
    rx::Signal<Banners> bannerListSignal() const { return m_bannerList.signal(); }

    // Input ignored. Asks for the activities and the banners at the same time and waits for both:
    // then one activity model per entry of "acts" and one banner per entry of "banners" (its
    // image URL from "mImage"), and the value {"actData": activities reply, "bannerData": banners
    // reply}. Either request failing fails the run with its error and changes nothing.
    const std::shared_ptr<FetchCommand>& fetchActivitiesCommand() const { return m_fetchActivitiesCommand; }

protected:
    QVPromoteHomeViewModel() = default;

private:
    rx::Property<Activities> m_promoteActivities;
    rx::Property<Banners> m_bannerList;
    std::shared_ptr<FetchCommand> m_fetchActivitiesCommand;
};
