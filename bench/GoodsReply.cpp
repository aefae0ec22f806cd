/*
 * Builds and caches synthetic store replies for the benchmarks. makeReply derives every field of
 * each goods from its index with modular arithmetic, so the text depends only on the count.
 * goodsReply builds the text for a given count once and keeps it in a static map for later calls.
 */
#include "bench/GoodsReply.h"

#include <nlohmann/json.hpp>

#include <map>

namespace bench {

namespace {

std::string makeReply(int count)
{
    static const char* names[] = { "农夫山泉饮用天然水550ml", "康师傅红烧牛肉面", "可口可乐330ml罐装", "蒙牛纯牛奶250ml*24",
        "旺旺雪饼84g", "金龙鱼调和油5L", "奥利奥夹心饼干", "海天金标生抽500ml" };
    static const char* units[] = { "瓶", "袋", "罐", "箱", "包", "桶" };
    auto list = nlohmann::json::array();
    for (int i = 0; i < count; ++i) {
        nlohmann::json goods;
        goods["goodsId"] = 100000 + i;
        goods["goodsName"] = std::string(names[i % 8]) + " " + std::to_string(i);
        // Index 1 gives 10000000000 + 7919 after the prefix, so each index gets its own barcode.
        goods["barcode"] = "69" + std::to_string(10000000000LL + i * 7919LL);
        goods["categoryId"] = 10 + i % 23;
        goods["categoryName"] = "饮料冲调";
        // Cycles through 40 prices, from 2.5 at i%40 == 0 to 31.75 at i%40 == 39.
        goods["retailPrice"] = 2.5 + (i % 40) * 0.75;
        // Null for every index divisible by 3. Otherwise, for example, i = 1 gives 2.0 + 0.7 =
        // 2.7.
        goods["discountPrice"] = (i % 3) ? nlohmann::json(2.0 + (i % 40) * 0.7) : nlohmann::json(nullptr);
        goods["originalPrice"] = 3.0 + (i % 40) * 0.8;
        goods["stock"] = (i * 37) % 500;
        goods["minBuyCount"] = 1 + i % 6;
        goods["unit"] = units[i % 6];
        goods["spec"] = "550ml*" + std::to_string(12 + i % 12);
        goods["imageUrl"] = "https://img.example.com/goods/" + std::to_string(100000 + i) + "/main.jpg";
        goods["thumbUrl"] = "https://img.example.com/goods/" + std::to_string(100000 + i) + "/thumb_200x200.jpg";
        goods["isOnSale"] = i % 5 != 0;
        goods["isHot"] = i % 7 == 0 ? 1 : 0;
        goods["tags"] = nlohmann::json::array({ "新品", "满减", "包邮" });
        goods["brand"] = { { "brandId", 300 + i % 50 }, { "brandName", "品牌" + std::to_string(i % 50) },
            { "logo", "https://img.example.com/brand/" + std::to_string(300 + i % 50) + ".png" } };
        goods["createTime"] = "2023-0" + std::to_string(1 + i % 9) + "-1" + std::to_string(i % 10) + " 08:30:00";
        goods["updateTime"] = "2024-11-2" + std::to_string(i % 10) + " 17:45:12";
        // remark is left out entirely when i is a multiple of four, not set to null.
        if (i % 4)
            goods["remark"] = "整箱购买更优惠";
        list.push_back(std::move(goods));
    }
    nlohmann::json reply = { { "code", 0 }, { "msg", "成功" }, { "data", { { "total", count }, { "list", list } } } };
    return reply.dump();
}

}

const std::string& goodsReply(int count)
{
    // std::map never relocates its entries, so references returned earlier stay valid as other
    // counts are added.
    static std::map<int, std::string> replies;
    auto it = replies.find(count);
    if (it == replies.end())
        it = replies.emplace(count, makeReply(count)).first;
    return it->second;
}

}
