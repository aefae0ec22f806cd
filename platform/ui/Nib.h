#pragma once

#include "platform/foundation/Object.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

// Nibs as registries of builders: a builder makes a nib's top-level objects (views and their
// subviews, outlets connected to the owner, style numbers set) as the interface file would.
class Nib : public fnd::Object {
public:
    using Builder = std::function<std::vector<std::shared_ptr<fnd::Object>>(const std::shared_ptr<fnd::Object>& owner)>;

    static void registerNib(const std::string& name, Builder);
    static void removeNib(const std::string& name);
    // Null for a name nobody registered.
    static std::shared_ptr<Nib> nibWithName(const std::string& name);

    const std::string& name() const { return m_name; }
    // New objects on every call.
    std::vector<std::shared_ptr<fnd::Object>> instantiateWithOwner(const std::shared_ptr<fnd::Object>& owner = nullptr) const;

private:
    Nib(std::string name, Builder builder) : m_name(std::move(name)), m_builder(std::move(builder)) { }
    std::string m_name;
    Builder m_builder;
};

}
