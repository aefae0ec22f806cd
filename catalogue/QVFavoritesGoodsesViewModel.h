#pragma once

#include "catalogue/QVProductInfoViewModel.h"
#include "core/QVBaseViewModel.h"

#include "platform/rx/Command.h"
#include "platform/rx/Property.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The store's favourites (frequently bought goods): the brand names, and per brand the goods,
// loaded on demand and cached. Main thread only.
class QVFavoritesGoodsesViewModel : public QVBaseViewModel {
public:
    using Brands = std::optional<std::vector<std::string>>;
    // One brand's goods. Screens hold this same list, so removing a row removes it here too.
    using GoodsArray = std::vector<std::shared_ptr<QVProductInfoViewModel>>;
    using GoodsList = std::map<std::string, std::shared_ptr<GoodsArray>>;
    using FetchCommand = rx::Command<fnd::Value, fnd::Value>;
    using FetchGoodsCommand = rx::Command<std::string, fnd::Value>;

    CM_PROPERTIES(QVFavoritesGoodsesViewModel, QVBaseViewModel);

    static std::shared_ptr<QVFavoritesGoodsesViewModel> create()
    {
        return std::shared_ptr<QVFavoritesGoodsesViewModel>(new QVFavoritesGoodsesViewModel);
    }

    // Observable: nil until the first load; the current value, then every assignment.
    Brands brands() const { return m_brands.get(); }
    void setBrands(Brands value) { m_brands.set(std::move(value)); }
    rx::Signal<Brands> brandsSignal() const { return m_brands.signal(); }

    // Brand name -> that brand's goods; a brand never loaded has no entry.
    GoodsList& goodsList() { return m_goodsList; }

    // Made on first use. Input ignored; one execution at a time. brands becomes the "brandName" of
    // each object of the reply's "brand" (objects without a text name are skipped), then the reply's
    // "data" is delivered. A failure keeps brands.
    std::shared_ptr<FetchCommand> fetchBrandsCMD();
    // Made on first use. Input: a brand name; one execution at a time. The brand's entry becomes a
    // new list of the reply's "goodses" (an "actId" overrides activityId), then the reply's "data"
    // is delivered. A failure keeps the cache.
    std::shared_ptr<FetchGoodsCommand> fetchGoodsCMD();

protected:
    QVFavoritesGoodsesViewModel() = default;

private:
    rx::Property<Brands> m_brands;
    GoodsList m_goodsList;
    std::shared_ptr<FetchCommand> m_fetchBrandsCMD;
    std::shared_ptr<FetchGoodsCommand> m_fetchGoodsCMD;
};
