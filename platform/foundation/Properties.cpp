/*
 * Reads and writes a property by key through the table PropertyTable::of returns; a missing table
 * or key reads as absent and refuses the write.
 */
#include "platform/foundation/Properties.h"

namespace fnd {

Value valueForKey(const Object& object, std::string_view key)
{
    auto* table = PropertyTable::of(object);
    auto* property = table ? table->property(key) : nullptr;
    return property ? property->get(object) : Value();
}

bool setValueForKey(Object& object, std::string_view key, const Value& value)
{
    auto* table = PropertyTable::of(object);
    auto* property = table ? table->property(key) : nullptr;
    return property && property->set(object, value);
}

}
