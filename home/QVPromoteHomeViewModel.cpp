/*
 * Builds the promotion home model and its fetch command. A run waits for both the activities reply
 * and the banners reply, turns each list entry into a child view model, assigns both lists to the
 * model's properties, and passes the two raw replies on.
 */
#include "home/QVPromoteHomeViewModel.h"

#include "net/QVPromoteService.h"

CM_DEFINE_CLASS(QVPromoteHomeViewModel)

std::shared_ptr<QVPromoteHomeViewModel> QVPromoteHomeViewModel::create()
{
    auto model = std::shared_ptr<QVPromoteHomeViewModel>(new QVPromoteHomeViewModel);
    std::weak_ptr<QVPromoteHomeViewModel> weak = model;
    // The closure holds the model only weakly because the model owns this command; a strong
    // capture would make model, command and closure keep each other alive.
    model->m_fetchActivitiesCommand = FetchCommand::create([weak](const fnd::Value&) {
        return rx::zip(QVPromoteService::promoteActivities(), QVPromoteService::bannerListSignal())
            .map([weak](const std::tuple<fnd::Value, fnd::Value>& replies) {
                const auto& [actData, bannerData] = replies;
                // If the model is already gone, nothing is built or assigned, but the run still
                // emits the combined value below.
                if (auto self = weak.lock()) {
                    Activities activities;
                    for (const auto& entry : actData["acts"].items())
                        activities.push_back(QVBaseViewModel::initWithInfo<QVPromotionActViewModel>(entry));
                    Banners banners;
                    for (const auto& entry : bannerData["banners"].items()) {
                        auto banner = QVBaseViewModel::initWithInfo<QVPromoteBannerViewModel>(entry);
                        // A missing or non-string "mImage" sets the URL to nullopt explicitly
                        // rather than leaving it as it was.
                        if (entry["mImage"].isString())
                            banner->setImageUrl(entry["mImage"].stringValue());
                        else
                            banner->setImageUrl(std::nullopt);
                        banners.push_back(banner);
                    }
                    // Activities are assigned before banners, so observers of the banners signal
                    // already see the new activities.
                    self->setPromoteActivities(std::move(activities));
                    self->setBannerList(std::move(banners));
                }
                return fnd::Value::dictionary({ { "actData", actData }, { "bannerData", bannerData } });
            });
    });
    return model;
}
