/*
 * Builds area nodes from a reply and links them into a tree. nodesFromAreaList turns each
 * "areaList" entry into an unlinked node, and addSubAreaObj attaches a node under this one only
 * when its parentId matches and its id is new, so subAreaObjAtId finds one child per id.
 */
#include "account/QVAreaPickerObj.h"

CM_DEFINE_CLASS(QVAreaPickerObj)

QVAreaPickerObj::Children QVAreaPickerObj::nodesFromAreaList(const fnd::Value& data)
{
    Children nodes;
    auto& list = data["areaList"];
    if (!list.isArray())
        return nodes;
    for (auto& entry : list.items()) {
        auto node = create();
        node->setLevel(static_cast<std::int32_t>(entry["level"].integerValue()));
        node->setObjID(static_cast<std::int32_t>(entry["id"].integerValue()));
        node->setParentId(static_cast<std::int32_t>(entry["parentsId"].integerValue()));
        // A numeric name is kept as its text; any other kind leaves the name absent.
        node->setName(entry["name"].isString() || entry["name"].isNumber() ? std::optional(entry["name"].stringValue()) : std::nullopt);
        nodes.push_back(node);
    }
    return nodes;
}

std::shared_ptr<QVAreaPickerObj> QVAreaPickerObj::subAreaObjAtId(std::int32_t objID) const
{
    for (auto& child : m_subAreaObjs)
        if (child->objID() == objID)
            return child;
    return nullptr;
}

bool QVAreaPickerObj::addSubAreaObj(const std::shared_ptr<QVAreaPickerObj>& node)
{
    if (!node || node->parentId() != objID() || subAreaObjAtId(node->objID()))
        return false;
    m_subAreaObjs.push_back(node);
    return true;
}
