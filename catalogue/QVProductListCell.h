#pragma once

#include "catalogue/QVProductInfoViewModel.h"
#include "core/QVBaseTableViewCell.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Properties.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Size.h"
#include "platform/rx/CompositeDisposable.h"
#include "platform/rx/SerialDisposable.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <memory>
#include <string>

// One goods row of the product list: picture, title, supplier, price (a special offer's regular
// price struck through beside it), sales unit and the favourite heart, which a spinner replaces
// while a favourite request runs and which pops when the goods enter the favourites. Goods of
// an unbound supplier show no price; goods of an activity or of an unbound supplier no heart.
// The row keeps the price, discount price and activity type it last wrote (across reuse) and
// rewrites the price labels only when one of them differs. Reuse identifier "QVProductListCell".
class QVProductListCell : public QVBaseTableViewCell {
    CM_PROPERTIES(QVProductListCell, QVBaseTableViewCell,
        (double, price, setPrice),
        (double, discountPrice, setDiscountPrice),
        (std::string, activityType, setActivityType));

public:
    static constexpr const char* ReuseIdentifier = "QVProductListCell";
    static constexpr const char* PriceFormat = "¥ %@";
    static constexpr const char* UnitFormat = "/%@";
    static constexpr const char* DefaultUnit = "件";
    static constexpr const char* SpecialOffer = "special_offer";
    static constexpr const char* PlaceholderImage = "ProductListPlaceholder";
    static constexpr const char* HeartImage = "HeartIcon";
    static constexpr const char* HeartEmptyImage = "HeartEmptyIcon";
    static constexpr double AgentMaxWidth = 300;
    static constexpr double AgentPadding = 10;

    // The row as its interface file builds it (awakeFromNib not yet called).
    static std::shared_ptr<QVProductListCell> create(std::string reuseIdentifier = ReuseIdentifier);
    // The row as the list's table loads it: built, then awakeFromNib.
    static std::shared_ptr<QVProductListCell> loadFromNib(std::string reuseIdentifier = ReuseIdentifier);
    ~QVProductListCell() override;

    // Number of rows built since the program started (the list benchmark reads it).
    static std::size_t instancesBuilt();

    // The text's bounding box word-wrapped at maxWidth (no height limit), each side raised to the
    // next whole point.
    static gfx::Size safeSizeWithString(const std::string& text, const gfx::Font& font, double maxWidth);

    // Outlets.
    const std::shared_ptr<ui::ImageView>& coverImageView() const { return m_coverImageView; }
    const std::shared_ptr<ui::Label>& titleLab() const { return m_titleLab; }
    const std::shared_ptr<ui::Label>& agentLab() const { return m_agentLab; }
    const std::shared_ptr<ui::Constraint>& agentWidthCons() const { return m_agentWidthCons; }
    const std::shared_ptr<ui::Label>& priceLab() const { return m_priceLab; }
    const std::shared_ptr<ui::Label>& price2Lab() const { return m_price2Lab; }
    const std::shared_ptr<ui::Label>& unitLab() const { return m_unitLab; }
    const std::shared_ptr<ui::View>& collectView() const { return m_collectView; }
    const std::shared_ptr<ui::Button>& collectBtn() const { return m_collectBtn; }
    const std::shared_ptr<ui::ActivityIndicatorView>& collectIndicator() const { return m_collectIndicator; }

    const std::shared_ptr<QVProductInfoViewModel>& viewModel() const { return m_viewModel; }

    // The heart follows its spinner; the row follows kGoodsCollectStatusChange for its goods.
    void awakeFromNib();
    // Fills the row from a goods model.
    void bindViewModel(const std::shared_ptr<QVBaseViewModel>&) override;
    // Adds the goods to the favourites, or removes them when they are in.
    void onCollectAction(const std::shared_ptr<fnd::Object>& sender);

    void prepareForReuse() override;

protected:
    explicit QVProductListCell(std::string reuseIdentifier);
    friend class ui::View;
    void didCreate() override;

private:
    void collectStatusChanged(const fnd::Notification&);
    void setHeart(bool collected);
    void pop();

    std::shared_ptr<ui::ImageView> m_coverImageView;
    std::shared_ptr<ui::Label> m_titleLab;
    std::shared_ptr<ui::Label> m_agentLab;
    std::shared_ptr<ui::Constraint> m_agentWidthCons;
    std::shared_ptr<ui::Label> m_priceLab;
    std::shared_ptr<ui::Label> m_price2Lab;
    std::shared_ptr<ui::Label> m_unitLab;
    std::shared_ptr<ui::View> m_collectView;
    std::shared_ptr<ui::Button> m_collectBtn;
    std::shared_ptr<ui::ActivityIndicatorView> m_collectIndicator;

    std::shared_ptr<QVProductInfoViewModel> m_viewModel;
    std::shared_ptr<rx::CompositeDisposable> m_lifeBindings = rx::CompositeDisposable::create();
    std::shared_ptr<rx::SerialDisposable> m_commandBinding = rx::SerialDisposable::create();
    fnd::ObserverToken m_collectObserver { 0 };
};
