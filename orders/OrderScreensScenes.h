#pragma once

// Registers the coupon chooser, the coupon pages, the order list and its pages, the order detail and the payment
// page of "UserCenter".
void registerOrderScreensScenes();
