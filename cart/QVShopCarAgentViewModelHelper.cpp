/*
 * Builds the cart tree from the reply in four passes. The first keys suppliers by agentCode, and
 * the second keys activities by agentCode and then activityId. The third places each line into its
 * activity or into a per-supplier plain group kept under id 0. The last assembles each supplier's
 * activity list. Insertion-ordered maps keep the reply's order, and a repeated key overwrites the
 * value in its first slot. Groups are built for every agentCode seen, but only those whose
 * supplier appears in "agents" are attached.
 */
#include "cart/QVShopCarAgentViewModelHelper.h"

#include "core/QVServerNumbers.h"

#include <cstdint>
#include <limits>
#include <utility>

namespace {

// A map that keeps its keys in the order they were first inserted.
template<class K, class V>
class OrderedMap {
public:
    // Linear search over the entries in insertion order; returns null when the key is absent.
    V* find(const K& key)
    {
        for (auto& entry : m_entries) {
            if (entry.first == key)
                return &entry.second;
        }
        return nullptr;
    }
    // A missing key is appended with a value-initialized V (a null pointer or an empty map), which
    // callers then fill in.
    V& operator[](const K& key)
    {
        if (V* found = find(key))
            return *found;
        m_entries.emplace_back(key, V {});
        return m_entries.back().second;
    }
    auto begin() { return m_entries.begin(); }
    auto end() { return m_entries.end(); }

private:
    std::vector<std::pair<K, V>> m_entries;
};

// Non-arrays map to a shared empty vector so callers can loop without checks; being static, the
// reference stays valid after return.
const std::vector<fnd::Value>& objects(const fnd::Value& list)
{
    static const std::vector<fnd::Value> none;
    return list.isArray() ? list.items() : none;
}

// Every save writes each line's id, goods, quantity and activity back to the server, so a line
// whose reply damaged one of them would overwrite the stored line: it is left out of the tree
// (the server keeps it as it is).
bool isStorableLine(const fnd::Value& element)
{
    // For example, an amount of 0 or 2147483648 fails the range check. An activityId of 0 passes
    // through the whole-number test, and its line then lands in slot 0, the plain group.
    return QVServerId(element["shopCartGoodId"]) && QVServerId(element["goodsId"])
        && QVWholeNumberIn(element["amount"], 1, std::numeric_limits<std::int32_t>::max())
        && (!element.contains("activityId") || QVWholeNumber(element["activityId"]) == 0.0 || QVServerId(element["activityId"]));
}

std::shared_ptr<QVShopCarActivityViewModel> plainGroup(const std::string& agentCode)
{
    // The plain group carries only the supplier's agentCode.
    return QVBaseViewModel::initWithInfo<QVShopCarActivityViewModel>(fnd::Value::dictionary({ { "agentCode", agentCode } }));
}

}

std::vector<std::shared_ptr<QVShopCarAgentViewModel>> QVShopCarAgentViewModelHelper::transformJsonDicToAgents(const fnd::Value& data)
{
    OrderedMap<std::string, std::shared_ptr<QVShopCarAgentViewModel>> agents;
    for (auto& element : objects(data["agents"])) {
        if (!element.isDictionary())
            continue;
        auto agent = QVBaseViewModel::initWithInfo<QVShopCarAgentViewModel>(element);
        // A later supplier with the same code replaces the earlier object but keeps the earlier
        // position.
        agents[agent->agentCode()] = agent;
    }

    using ActivityMap = OrderedMap<std::int64_t, std::shared_ptr<QVShopCarActivityViewModel>>;
    OrderedMap<std::string, ActivityMap> activities;
    for (auto& element : objects(data["activities"])) {
        if (!element.isDictionary())
            continue;
        auto activity = QVBaseViewModel::initWithInfo<QVShopCarActivityViewModel>(element);
        // Activities are filed even for suppliers absent from "agents"; they are discarded when
        // the tree is attached.
        activities[activity->agentCode()][activity->activityId()] = activity;
    }

    for (auto& element : objects(data["goods"])) {
        if (!element.isDictionary() || !isStorableLine(element))
            continue;
        auto line = QVBaseViewModel::initWithInfo<QVShopCarProductViewModel>(element);
        // operator[] creates an empty activity map for a code with no activities, so every line
        // has a map to join.
        ActivityMap& map = activities[line->agentCode()];
        std::shared_ptr<QVShopCarActivityViewModel> activity;
        if (auto* found = map.find(line->activityId()))
            activity = *found;
        else {
            // Slot 0 is shared. If the reply holds a real activity with id 0, unmatched lines join
            // that activity instead of a new plain group.
            auto& plain = map[0];
            if (!plain)
                plain = plainGroup(line->agentCode());
            activity = plain;
        }
        // onSale is set here, before special-offer groups are dissolved, so the flag stays on the
        // line after it moves.
        if (activity->type() == QVShopCarActivityViewModel::SpecialOffer)
            line->setOnSale(true);
        activity->mutableProducts().push_back(std::move(line));
    }

    for (auto& [code, map] : activities) {
        QVShopCarActivityList gifts, plains;
        QVShopCarProductList specialLines;
        for (auto& [id, activity] : map) {
            if (activity->isGift())
                gifts.push_back(activity);
            else if (activity->type() == QVShopCarActivityViewModel::SpecialOffer)
                specialLines.insert(specialLines.end(), activity->products().begin(), activity->products().end());
            else
                plains.push_back(activity);
        }
        // For example, special lines S1 and S2 plus a plain group holding A give that group S1,
        // S2, A. With no plain group, a new one holds S1 and S2.
        if (!plains.empty() || !specialLines.empty()) {
            if (plains.empty())
                plains.push_back(plainGroup(code));
            auto& first = plains.front()->mutableProducts();
            specialLines.insert(specialLines.end(), first.begin(), first.end());
            first = std::move(specialLines);
        }
        // Codes without a supplier are skipped, and their lines are discarded with them.
        auto* agent = agents.find(code);
        if (!agent)
            continue;
        // Gift activities come first, followed by the plain groups.
        gifts.insert(gifts.end(), plains.begin(), plains.end());
        (*agent)->setActivities(std::move(gifts));
    }

    std::vector<std::shared_ptr<QVShopCarAgentViewModel>> result;
    for (auto& [code, agent] : agents)
        result.push_back(agent);
    return result;
}
