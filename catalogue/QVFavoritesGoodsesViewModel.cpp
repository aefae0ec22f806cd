/*
 * Loads the favourites into the model: the brand names, and one brand's goods parsed into
 * QVProductInfoViewModel items and cached under that brand. Both Commands are built lazily and
 * kept, and their lambdas capture the model only weakly: the model owns the Command, so a strong
 * capture would keep the model alive for as long as it is alive itself.
 */
#include "catalogue/QVFavoritesGoodsesViewModel.h"

#include "net/QVGoodsService.h"

CM_DEFINE_CLASS(QVFavoritesGoodsesViewModel)

std::shared_ptr<QVFavoritesGoodsesViewModel::FetchCommand> QVFavoritesGoodsesViewModel::fetchBrandsCMD()
{
    if (m_fetchBrandsCMD)
        return m_fetchBrandsCMD;
    std::weak_ptr<QVFavoritesGoodsesViewModel> weak = std::static_pointer_cast<QVFavoritesGoodsesViewModel>(shared_from_this());
    // The input value is never read; each execution asks QVGoodsService for the brands.
    m_fetchBrandsCMD = FetchCommand::create([weak](const fnd::Value&) {
        return QVGoodsService::collectionBrand().doNext([weak](const fnd::Value& data) {
            auto self = weak.lock();
            // A model already destroyed when the reply arrives is left untouched; the reply still
            // passes on down the signal.
            if (!self)
                return;
            std::vector<std::string> brands;
            for (auto& item : data["brand"].items()) {
                if (auto name = item["brandName"].asString())
                    brands.push_back(*name);
            }
            self->setBrands(std::move(brands));
        });
    });
    return m_fetchBrandsCMD;
}

std::shared_ptr<QVFavoritesGoodsesViewModel::FetchGoodsCommand> QVFavoritesGoodsesViewModel::fetchGoodsCMD()
{
    if (m_fetchGoodsCMD)
        return m_fetchGoodsCMD;
    std::weak_ptr<QVFavoritesGoodsesViewModel> weak = std::static_pointer_cast<QVFavoritesGoodsesViewModel>(shared_from_this());
    m_fetchGoodsCMD = FetchGoodsCommand::create([weak](const std::string& brand) {
        return QVGoodsService::goodsOfCollectionBrand(fnd::Value(brand)).doNext([weak, brand](const fnd::Value& data) {
            auto self = weak.lock();
            if (!self)
                return;
            auto goods = std::make_shared<GoodsArray>();
            for (auto& object : data["goodses"].items()) {
                // Entries that are not objects are skipped, so the list can be shorter than the
                // reply's array.
                if (!object.isDictionary())
                    continue;
                auto model = QVBaseViewModel::initWithInfo<QVProductInfoViewModel>(object);
                if (!object["actId"].isNull())
                    model->setActivityId(object["actId"].integerValue());
                goods->push_back(std::move(model));
            }
            // The brand's entry is replaced by a new list object, so a holder of the previous list
            // keeps that old list and must read goodsList again to see the new goods.
            self->m_goodsList[brand] = std::move(goods);
        });
    });
    return m_fetchGoodsCMD;
}
