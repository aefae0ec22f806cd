#pragma once

// Registers the order and finance screens: the coupon-receiving screen of "PromoteSales" and the
// order list, coupon and balance screens of "UserCenter".
void registerOrdersScenes();
