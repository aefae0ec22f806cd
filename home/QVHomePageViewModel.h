#pragma once

#include "core/QVBaseViewModel.h"
#include "home/QVHomePageCellActivityViewModel.h"
#include "home/QVHomePageCellBannerViewModel.h"
#include "home/QVHomePageCellBaseViewModel.h"
#include "home/QVHomePageCellShortcutViewModel.h"

#include "platform/rx/Command.h"
#include "platform/rx/Property.h"

#include <cstdint>
#include <memory>
#include <vector>

// The home list as the server composes it: an optional head banner and the rows below it
// (banners, shortcut grids, one card per activity), each row placed inside its run of like rows;
// and the activity-reminder count. Main thread only.
class QVHomePageViewModel : public QVBaseViewModel {
public:
    using CellList = std::vector<std::shared_ptr<QVHomePageCellBaseViewModel>>;
    using FetchCommand = rx::Command<fnd::Value, fnd::Value>;

    CM_PROPERTIES(QVHomePageViewModel, QVBaseViewModel,
        (accessor, std::shared_ptr<QVHomePageCellBannerViewModel>, headBannerData, setHeadBannerData),
        (accessor, CellList, homePageList, setHomePageList),
        (accessor, std::uint32_t, actBadgeCount, setActBadgeCount));

    static std::shared_ptr<QVHomePageViewModel> create() { return std::shared_ptr<QVHomePageViewModel>(new QVHomePageViewModel); }

    // Observable values: observers hear the current value, then every assignment.
    std::shared_ptr<QVHomePageCellBannerViewModel> headBannerData() const { return m_headBannerData.get(); }
    void setHeadBannerData(std::shared_ptr<QVHomePageCellBannerViewModel> v) { m_headBannerData.set(std::move(v)); }
    rx::Signal<std::shared_ptr<QVHomePageCellBannerViewModel>> headBannerDataSignal() const { return m_headBannerData.signal(); }
    CellList homePageList() const { return m_homePageList.get(); }
    void setHomePageList(CellList v) { m_homePageList.set(std::move(v)); }
    rx::Signal<CellList> homePageListSignal() const { return m_homePageList.signal(); }
    std::uint32_t actBadgeCount() const { return m_actBadgeCount.get(); }
    void setActBadgeCount(std::uint32_t v) { m_actBadgeCount.set(v); }
    rx::Signal<std::uint32_t> actBadgeCountSignal() const { return m_actBadgeCount.signal(); }

    // Made on first use; input ignored. Loads "/api/promotion/home/list", maps "homeList" and sets
    // headBannerData, then homePageList. Value: the reply. A failure keeps both.
    std::shared_ptr<FetchCommand> fetchHomeListCMD();
    void setFetchHomeListCMD(std::shared_ptr<FetchCommand> c) { m_fetchHomeListCMD = std::move(c); }
    // Made on first use; input ignored. Loads "/api/push/activity/remind" and sets actBadgeCount
    // to "newMesNum" when it is 1 or more, else 0.
    std::shared_ptr<FetchCommand> fetchActRemindCMD();
    void setFetchActRemindCMD(std::shared_ptr<FetchCommand> c) { m_fetchActRemindCMD = std::move(c); }

    // One list item each. Banner: "showName", "autoScrolling" (5 when absent, a negative value
    // reads as 0), the height from "scale" x screen width, else "height", else screen width x
    // 35 / 64, one banner per "content" entry with imageUrl = "mImage".
    static std::shared_ptr<QVHomePageCellBannerViewModel> createCellBannerData(const fnd::Value& item);
    // Shortcut: "showName" and one tile per "content" entry (imageUrl = "mImage", placeholder by
    // app path).
    static std::shared_ptr<QVHomePageCellShortcutViewModel> createCellShortcutData(const fnd::Value& item);
    // Activity: the card of one activity dictionary.
    static std::shared_ptr<QVHomePageCellActivityViewModel> createCellActivityData(const fnd::Value& activity);

    // The walk over a reply's "homeList": the head banner (a banner before any row) and the rows,
    // each with its position in its run of like rows.
    struct Mapped {
        std::shared_ptr<QVHomePageCellBannerViewModel> headBanner;
        CellList list;
    };
    static Mapped mapHomeList(const fnd::Value& reply);

protected:
    QVHomePageViewModel() = default;

private:
    rx::Property<std::shared_ptr<QVHomePageCellBannerViewModel>> m_headBannerData;
    rx::Property<CellList> m_homePageList;
    rx::Property<std::uint32_t> m_actBadgeCount { 0 };
    std::shared_ptr<FetchCommand> m_fetchHomeListCMD;
    std::shared_ptr<FetchCommand> m_fetchActRemindCMD;
};
