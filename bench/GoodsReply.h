#pragma once

#include <string>

namespace bench {

// The text of a store reply listing `count` goods as the catalogue endpoints send them:
// {"code":0,"msg":"成功","data":{"total":N,"list":[{goods}, ...]}}, each goods with ids,
// Chinese names, prices, stock, image addresses, tags, a nested brand and dates; some members
// are missing or null, as in real replies. The same text for the same count.
const std::string& goodsReply(int count = 1000);

}
