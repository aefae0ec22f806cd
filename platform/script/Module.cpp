/*
 * Supplies the name a bridge registers a module under, and builds the two kinds of exported
 * method, each with the other kind's body left empty.
 */
#include "platform/script/Module.h"

namespace script {

CM_DEFINE_CLASS(Module)

std::string Module::registeredName() const
{
    auto name = moduleName();
    return name.empty() ? className() : name;
}

ExportedMethod Module::method(std::string name, std::vector<ArgType> arguments, std::function<void(const fnd::Value::Array&)> body)
{
    return { std::move(name), std::move(arguments), std::move(body), {} };
}

ExportedMethod Module::promiseMethod(std::string name, std::vector<ArgType> arguments,
    std::function<void(const fnd::Value::Array&, std::shared_ptr<Promise>)> body)
{
    return { std::move(name), std::move(arguments), {}, std::move(body) };
}

}
