#pragma once

#include "platform/gfx/Size.h"
#include "platform/script/Module.h"
#include "platform/ui/View.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace script {

// Makes one kind of native view for scripts and sets its properties by name. A view manager is
// a module (registered like the others); its moduleName() is the view name scripts use.
class ViewManager : public Module {
    CM_PROPERTIES(ViewManager, Module);

public:
    using EventSender = std::function<void(const std::string& name, fnd::Value body)>;

    MethodQueue methodQueue() const override { return MethodQueue::Main; }

    // A new native view.
    virtual std::shared_ptr<ui::View> view() { return ui::View::create(); }
    // Sets a property this manager knows; false for unknown names.
    virtual bool setProperty(ui::View&, const std::string& name, const fnd::Value& value);
    // For views that size themselves (text, inputs): their size within the available width.
    virtual bool measuresItself() const { return false; }
    virtual gfx::Size measure(ui::View&, double availableWidth) { (void)availableWidth; return {}; }
    // Wires the view's events (press, text changes, scrolling) to the script.
    virtual void connectEvents(ui::View&, EventSender) { }
    // Where the children of the view go (a scroll view's content); the view itself by default.
    virtual std::shared_ptr<ui::View> childContainer(const std::shared_ptr<ui::View>& view) { return view; }
    virtual bool scrollsContent() const { return false; }

protected:
    using Setter = std::function<void(ui::View&, const fnd::Value&)>;
    // Declares a property of the manager's views.
    void addProperty(std::string name, Setter setter) { m_properties[std::move(name)] = std::move(setter); }

private:
    std::map<std::string, Setter, std::less<>> m_properties;
};

// Colours as scripts write them: "#rgb", "#rrggbb", "#rrggbbaa", "rgb(r,g,b)", "rgba(r,g,b,a)",
// "white", "black", "transparent", or a number 0xRRGGBB.
std::optional<gfx::Color> colorFromScript(const fnd::Value&);

}
