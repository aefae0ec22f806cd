#include "core/QVBaseViewModel.h"

#include "core/NSObjectInspecting.h"

#include "platform/foundation/ClassRegistry.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/StringUtils.h"
#include "platform/rx/Scheduler.h"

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

void QVBaseViewModel::setupWithInfo(const fnd::Value& info)
{
    auto* table = fnd::PropertyTable::of(*this);
    if (!table)
        return;
    auto source = info.asObject();
    for (auto& name : Inspecting::propertyNames(*this)) {
        auto* property = table->ownProperty(name);
        if (!property || property->isReadOnly())
            continue;

        fnd::Value value;
        if (info.isDictionary())
            value = info[name];
        else if (source)
            value = fnd::valueForKey(*source, name);
        if (value.isNull())
            value = defaultValue()[name];

        value = convertValue(value, name);
        if (value.isNull())
            continue;

        if (value.isString() && holdsDates(property->typeName))
            value = dateFromText(*value.asString());
        // A value of a type that the property cannot hold leaves it unchanged.
        property->set(*this, value);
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
