#pragma once

#include "cart/QVShopCarModels.h"

// Turns the cart list reply into the supplier -> activity -> line tree.
class QVShopCarAgentViewModelHelper {
public:
    // From the reply's "data" object (its "agents", "activities" and "goods" lists):
    // - each line joins the activity of its activityId, else its supplier's plain group (made when
    //   missing); lines of a special offer are marked onSale;
    // - each supplier's activities are its gift activities, then its plain groups; the lines of its
    //   special offers lead the first plain group (made when there is none) and the special-offer
    //   activities themselves are dropped;
    // - suppliers missing from "agents" are dropped with their lines.
    // Suppliers and activities keep the order in which their codes and ids first appear in the
    // reply; a later duplicate replaces the earlier one in its place. A list that is not an array
    // counts as empty and elements that are not objects are skipped. A line is left out unless its
    // "shopCartGoodId" and "goodsId" are positive whole numbers, its "amount" a whole number from 1
    // to 2^31 - 1 and its "activityId" (when given) a whole number from 0 (numbers, or text that is
    // only a number): every save writes these back, and damaged ones would overwrite the stored line.
    static std::vector<std::shared_ptr<QVShopCarAgentViewModel>> transformJsonDicToAgents(const fnd::Value& data);

    QVShopCarAgentViewModelHelper() = delete;
};
