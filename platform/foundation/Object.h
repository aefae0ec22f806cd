#pragma once

#include <memory>
#include <string>

namespace fnd {

// Base of every class whose instances travel inside a Value (route dictionaries, notification
// user info) or are created by name from the class registry.
class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object() = default;
    // The class name as the application spells it ("QVUserViewModel").
    virtual std::string className() const;
};

}
