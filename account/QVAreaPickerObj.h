#pragma once

#include "platform/foundation/Object.h"
#include "platform/foundation/Properties.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One node of the area tree: a province (level 1), city (2), county (3) or town (4), with the
// children loaded so far.
class QVAreaPickerObj : public fnd::Object {
public:
    using Children = std::vector<std::shared_ptr<QVAreaPickerObj>>;

    CM_PROPERTIES(QVAreaPickerObj, fnd::Object,
        (std::int32_t, level, setLevel),
        (std::int32_t, objID, setObjID),
        (std::optional<std::string>, name, setName),
        (std::int32_t, parentId, setParentId),
        (accessor, Children, subAreaObjs, setSubAreaObjs));

    static std::shared_ptr<QVAreaPickerObj> create() { return std::shared_ptr<QVAreaPickerObj>(new QVAreaPickerObj); }
    // The nodes of an area-list reply's "areaList" in reply order: "level", "id", "parentsId"
    // (integers) and "name". No list gives none.
    static Children nodesFromAreaList(const fnd::Value& data);

    const Children& subAreaObjs() const { return m_subAreaObjs; }
    Children& subAreaObjs() { return m_subAreaObjs; }
    void setSubAreaObjs(Children children) { m_subAreaObjs = std::move(children); }

    // The first child with that id, or nil.
    std::shared_ptr<QVAreaPickerObj> subAreaObjAtId(std::int32_t objID) const;
    // Appends the node when it is a child of this one (its parentId is this objID) and no child
    // has its id yet; NO otherwise, changing nothing.
    bool addSubAreaObj(const std::shared_ptr<QVAreaPickerObj>& node);

protected:
    QVAreaPickerObj() = default;

private:
    Children m_subAreaObjs;
};
