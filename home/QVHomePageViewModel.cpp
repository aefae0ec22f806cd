/*
 * Turns the home service's reply into cell view models: a head banner, followed by a list of
 * banner, shortcut and activity cells, each given a position within its run of same-type cells.
 * Each of the two fetch commands is created once and then reused. Each holds the view model weakly
 * and, after a reply, sets either the head banner and list or the activity badge count.
 */
#include "home/QVHomePageViewModel.h"

#include "net/QVHomeService.h"
#include "platform/ui/Screen.h"

CM_DEFINE_CLASS(QVHomePageViewModel)

namespace {

double screenWidth()
{
    return ui::Screen::mainScreen().bounds().width();
}

std::optional<std::string> optionalText(const fnd::Value& v)
{
    // A null field gives nullopt rather than a string.
    if (v.isNull())
        return std::nullopt;
    return v.stringValue();
}

}

std::shared_ptr<QVHomePageCellBannerViewModel> QVHomePageViewModel::createCellBannerData(const fnd::Value& item)
{
    auto cell = QVHomePageCellBannerViewModel::create();
    cell->setShowName(optionalText(item["showName"]));
    const auto& scrolling = item["autoScrolling"];
    // A missing interval defaults to 5 seconds, zero or negative gives 0, and larger values are
    // capped at UINT32_MAX.
    if (scrolling.isNull()) {
        cell->setAutoScrolling(5);
    } else {
        auto seconds = scrolling.integerValue();
        cell->setAutoScrolling(seconds <= 0 ? 0 : std::uint32_t(std::min<std::int64_t>(seconds, UINT32_MAX)));
    }
    // The scale is read through a float. Height is chosen in order: scale × screen width, then the
    // given height, then width × 35 / 64. For example, scale 0.5 on a 375-point screen gives
    // 187.5, and a reply with neither field gives 205.078125.
    double scale = float(item["scale"].doubleValue());
    double height = item["height"].doubleValue();
    if (scale > 0)
        cell->setCellHeight(scale * screenWidth());
    else if (height > 0)
        cell->setCellHeight(height);
    else
        cell->setCellHeight(screenWidth() * 35 / 64);
    QVHomePageCellBannerViewModel::Banners banners;
    for (const auto& entry : item["content"].items()) {
        auto banner = QVBaseViewModel::initWithInfo<QVHomePageBannerViewModel>(entry);
        banner->setImageUrl(optionalText(entry["mImage"]));
        banners.push_back(std::move(banner));
    }
    cell->setContent(std::move(banners));
    return cell;
}

std::shared_ptr<QVHomePageCellShortcutViewModel> QVHomePageViewModel::createCellShortcutData(const fnd::Value& item)
{
    auto cell = QVHomePageCellShortcutViewModel::create();
    cell->setShowName(optionalText(item["showName"]));
    QVHomePageCellShortcutViewModel::Shortcuts shortcuts;
    for (const auto& entry : item["content"].items()) {
        auto shortcut = QVBaseViewModel::initWithInfo<QVHomePageShortcutViewModel>(entry);
        shortcut->setImageUrl(optionalText(entry["mImage"]));
        // Called after the item fields are filled in, because the placeholder is derived from
        // appPath.
        shortcut->setupPlaceholder();
        shortcuts.push_back(std::move(shortcut));
    }
    cell->setContent(std::move(shortcuts));
    return cell;
}

std::shared_ptr<QVHomePageCellActivityViewModel> QVHomePageViewModel::createCellActivityData(const fnd::Value& activity)
{
    auto cell = QVHomePageCellActivityViewModel::create();
    cell->setContent(QVBaseViewModel::initWithInfo<QVPromotionActViewModel>(activity));
    return cell;
}

QVHomePageViewModel::Mapped QVHomePageViewModel::mapHomeList(const fnd::Value& reply)
{
    Mapped mapped;
    std::shared_ptr<QVHomePageCellBaseViewModel> previous;
    // Ends a run of same-type cells: a cell still marked Top becomes Single, and any other becomes
    // Bottom.
    auto closeRun = [](QVHomePageCellBaseViewModel& last) {
        last.setPosType(last.posType() == QVHomePageCellBaseViewModel::Top ? QVHomePageCellBaseViewModel::Single
                                                                           : QVHomePageCellBaseViewModel::Bottom);
    };
    auto append = [&](std::shared_ptr<QVHomePageCellBaseViewModel> cell) {
        // A cell whose type matches the previous cell is marked Middle. Otherwise the previous run
        // is closed. For example, for shortcut, shortcut, activity, activity, activity, the second
        // shortcut is set to Middle and then Bottom, the second activity stays Middle, and the
        // last activity becomes Bottom when the loop ends.
        if (previous) {
            if (previous->cellType() == cell->cellType())
                cell->setPosType(QVHomePageCellBaseViewModel::Middle);
            else
                closeRun(*previous);
        }
        previous = cell;
        mapped.list.push_back(std::move(cell));
    };
    for (const auto& item : reply["homeList"].items()) {
        const auto& type = item["type"];
        // Entries without a string type are skipped, and unknown types are ignored.
        if (!type.isString())
            continue;
        auto kind = type.stringValue();
        if (kind == "banner") {
            auto banner = createCellBannerData(item);
            // A banner becomes the head banner only while the list is still empty. Once any cell
            // has been appended, banners go into the list.
            if (mapped.list.empty())
                mapped.headBanner = std::move(banner);
            else
                append(std::move(banner));
        } else if (kind == "shortcut") {
            append(createCellShortcutData(item));
        } else if (kind == "activity") {
            // An activity entry adds one cell for each element of its content.
            for (const auto& activity : item["content"].items())
                append(createCellActivityData(activity));
        }
    }
    if (previous)
        closeRun(*previous);
    return mapped;
}

std::shared_ptr<QVHomePageViewModel::FetchCommand> QVHomePageViewModel::fetchHomeListCMD()
{
    // The command is created lazily once and then reused.
    if (m_fetchHomeListCMD)
        return m_fetchHomeListCMD;
    std::weak_ptr<QVHomePageViewModel> weak = std::static_pointer_cast<QVHomePageViewModel>(shared_from_this());
    m_fetchHomeListCMD = FetchCommand::create([weak](const fnd::Value&) {
        return QVHomeService::homeData().doNext([weak](const fnd::Value& reply) {
            auto self = weak.lock();
            if (!self)
                return;
            auto mapped = mapHomeList(reply);
            // The head banner is stored before the list.
            self->setHeadBannerData(std::move(mapped.headBanner));
            self->setHomePageList(std::move(mapped.list));
        });
    });
    return m_fetchHomeListCMD;
}

std::shared_ptr<QVHomePageViewModel::FetchCommand> QVHomePageViewModel::fetchActRemindCMD()
{
    if (m_fetchActRemindCMD)
        return m_fetchActRemindCMD;
    std::weak_ptr<QVHomePageViewModel> weak = std::static_pointer_cast<QVHomePageViewModel>(shared_from_this());
    m_fetchActRemindCMD = FetchCommand::create([weak](const fnd::Value&) {
        return QVHomeService::actRemind().doNext([weak](const fnd::Value& reply) {
            auto self = weak.lock();
            if (!self)
                return;
            auto count = reply["newMesNum"].integerValue();
            // A count below 1 gives 0, and larger counts are capped at UINT32_MAX.
            self->setActBadgeCount(count >= 1 ? std::uint32_t(std::min<std::int64_t>(count, UINT32_MAX)) : 0);
        });
    });
    return m_fetchActRemindCMD;
}
