#pragma once

#include "platform/foundation/Object.h"
#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {

class ViewController;

// Storyboards as registries of builders. A scene registers, under its storyboard's name and its
// identifier, a factory that makes the controller and, optionally, a loader that fills its
// view (subviews, outlets, style numbers) when the view loads, as an interface file would.
// Segues are registered per source scene. Controllers made here know their storyboard.
class Storyboard : public fnd::Object {
public:
    using Factory = std::function<std::shared_ptr<ViewController>()>;
    using ViewLoader = std::function<void(ViewController&, View&)>;
    using SegueFactory = std::function<std::shared_ptr<StoryboardSegue>()>;

    static void registerScene(const std::string& storyboard, const std::string& identifier, Factory, ViewLoader = {});
    static void setInitialScene(const std::string& storyboard, const std::string& identifier);
    // destination: the identifier of a scene of the same storyboard. A custom segue's factory
    // makes the segue object (the storyboard sets it up).
    static void registerSegue(const std::string& storyboard, const std::string& sourceIdentifier, const std::string& segueIdentifier,
        StoryboardSegue::Kind, const std::string& destination, SegueFactory = {});
    // Forgets a storyboard (tests).
    static void removeStoryboard(const std::string& storyboard);

    // Null for a name nobody registered.
    static std::shared_ptr<Storyboard> storyboardWithName(const std::string& name);

    const std::string& name() const { return m_name; }
    // A new controller each call; null when there is none.
    std::shared_ptr<ViewController> instantiateInitialViewController();
    std::shared_ptr<ViewController> instantiateViewControllerWithIdentifier(const std::string& identifier);
    // The segue from that scene (with a new destination), or null.
    std::shared_ptr<StoryboardSegue> makeSegue(const std::string& segueIdentifier, const std::shared_ptr<ViewController>& source);

private:
    explicit Storyboard(std::string name) : m_name(std::move(name)) { }
    std::string m_name;
};

}
