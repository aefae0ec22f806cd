#include "core/QVBaseViewModel.h"

#include "core/NSObjectInspecting.h"

#include "platform/foundation/ClassRegistry.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/StringUtils.h"
#include "platform/rx/Scheduler.h"

#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>
#include <vector>

CM_DEFINE_CLASS(QVBaseViewModel)

namespace {

// Text for date properties, read as the server writes dates (local time).
fnd::Value dateFromText(const std::string& text)
{
    static const fnd::DateFormatter formatter("yyyy-MM-dd HH:mm:ss");
    auto date = formatter.dateFromString(text);
    return date ? fnd::Value(*date) : fnd::Value();
}

// A date, or any class that a date is an instance of.
bool holdsDates(const std::string& typeName)
{
    return typeName == "NSDate" || typeName == "NSObject";
}

}

std::shared_ptr<QVBaseViewModel> QVBaseViewModel::initWithInfo(std::string_view className, const fnd::Value& info)
{
    auto object = fnd::ClassRegistry::shared().create<QVBaseViewModel>(className);
    if (object)
        object->setupWithInfo(info);
    return object;
}

namespace {

// What mapping needs of one model class, worked out on the first object of that class that is
// mapped: its writable own properties in declaration order, each with the class default for a
// missing member and whether text in it is read as a date.
struct ClassMapping {
    struct Member {
        const fnd::DeclaredProperty* property;
        fnd::Value fallback;
        bool holdsDates;
    };
    std::vector<Member> members;
};

ClassMapping makeMapping(const QVBaseViewModel& model)
{
    ClassMapping mapping;
    auto* table = fnd::PropertyTable::of(model);
    if (!table)
        return mapping;
    fnd::Value defaults = model.defaultValue();
    for (auto& name : Inspecting::propertyNamesIncludingSuperclassProperties(model)) {
        auto* property = table->ownProperty(name);
        if (!property || property->isReadOnly())
            continue;
        mapping.members.push_back({ property, defaults[name], holdsDates(property->typeName) });
    }
    return mapping;
}

// One mapping per dynamic class, kept for the life of the process.
const ClassMapping& mappingOf(const QVBaseViewModel& model)
{
    static std::mutex lock;
    static std::unordered_map<std::type_index, std::unique_ptr<const ClassMapping>> mappings;
    std::type_index type(typeid(model));
    {
        std::lock_guard guard(lock);
        auto it = mappings.find(type);
        if (it != mappings.end())
            return *it->second;
    }
    // Made outside the lock: a class's defaults may map other models.
    auto made = std::make_unique<const ClassMapping>(makeMapping(model));
    std::lock_guard guard(lock);
    return *mappings.try_emplace(type, std::move(made)).first->second;
}

}

void QVBaseViewModel::setupWithInfo(const fnd::Value& info)
{
    auto& mapping = mappingOf(*this);
    if (mapping.members.empty())
        return;
    auto source = info.asObject();
    bool fromDictionary = info.isDictionary();
    for (auto& member : mapping.members) {
        auto& name = member.property->name;
        fnd::Value value;
        if (fromDictionary)
            value = info[name];
        else if (source)
            value = fnd::valueForKey(*source, name);
        if (value.isNull())
            value = member.fallback;

        value = convertValue(value, name);
        if (value.isNull())
            continue;

        if (member.holdsDates && value.isString())
            value = dateFromText(*value.asString());
        // A value of a type that the property cannot hold leaves it unchanged.
        member.property->set(*this, value);
    }
}

fnd::Value QVBaseViewModel::defaultValue() const
{
    return {};
}

fnd::Value QVBaseViewModel::convertValue(const fnd::Value& value, const std::string&)
{
    return value;
}

fnd::Value QVBaseViewModel::convertToDic() const
{
    fnd::Value dictionary = fnd::Value::dictionary();
    auto* table = fnd::PropertyTable::of(*this);
    if (!table)
        return dictionary;
    for (auto& name : Inspecting::propertyNames(*this)) {
        auto* property = table->ownProperty(name);
        if (!property)
            continue;
        auto value = property->get(*this);
        if (!value.isNull())
            dictionary.set(name, std::move(value));
    }
    return dictionary;
}

rx::Signal<fnd::Value> QVBaseViewModel::debugErrorSignal() const
{
    auto description = fnd::format("%@ Test Error...", className());
    return rx::Signal<fnd::Value>::create([description](rx::Subscriber<fnd::Value> subscriber) {
        return rx::Scheduler::mainThreadScheduler()->after(1.0, [subscriber, description] {
            subscriber.sendError(fnd::Error::make("Cratemill", 8888, description));
        });
    });
}
