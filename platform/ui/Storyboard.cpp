/*
 * Keeps a process-wide registry of storyboards, each a map of scenes with their factories, view
 * loaders and outgoing segues, guarded by one mutex. The static register calls create boards and
 * scenes the first time they are named. A Storyboard object holds only its name and looks its
 * board up on every call, so after removeStoryboard existing objects return null. Lookups copy
 * what they need under the lock and run factories only after releasing it, so a factory can use
 * the registry without deadlocking on the non-recursive mutex.
 */
#include "platform/ui/Storyboard.h"

#include "platform/ui/InterfaceRegistry.h"

#include "platform/ui/ViewController.h"

#include <map>
#include <mutex>

namespace ui {

namespace {

struct SegueEntry {
    StoryboardSegue::Kind kind;
    std::string destination;
    Storyboard::SegueFactory factory;
};

struct Scene {
    Storyboard::Factory factory;
    Storyboard::ViewLoader loader;
    std::map<std::string, SegueEntry> segues;
};

struct Board {
    std::map<std::string, Scene> scenes;
    std::string initial;
    bool hasInitial { false };
};

std::mutex s_lock;

std::map<std::string, Board>& boards()
{
    static std::map<std::string, Board> all;
    return all;
}

}

void Storyboard::registerScene(const std::string& storyboard, const std::string& identifier, Factory factory, ViewLoader loader)
{
    std::lock_guard guard(s_lock);
    // Registering an identifier again replaces its factory and loader but keeps the segues already
    // registered for it.
    auto& scene = boards()[storyboard].scenes[identifier];
    scene.factory = std::move(factory);
    scene.loader = std::move(loader);
}

void Storyboard::setInitialScene(const std::string& storyboard, const std::string& identifier)
{
    std::lock_guard guard(s_lock);
    auto& board = boards()[storyboard];
    // Not checked against the scenes; an unknown identifier makes instantiateInitialViewController
    // return null.
    board.initial = identifier;
    board.hasInitial = true;
}

void Storyboard::registerSegue(const std::string& storyboard, const std::string& sourceIdentifier, const std::string& segueIdentifier,
    StoryboardSegue::Kind kind, const std::string& destination, SegueFactory factory)
{
    std::lock_guard guard(s_lock);
    // An unknown source scene is created here without a factory; such a scene cannot be
    // instantiated, and registeredScenes leaves it out.
    boards()[storyboard].scenes[sourceIdentifier].segues[segueIdentifier] = { kind, destination, std::move(factory) };
}

void Storyboard::removeStoryboard(const std::string& storyboard)
{
    std::lock_guard guard(s_lock);
    boards().erase(storyboard);
}

std::shared_ptr<Storyboard> Storyboard::storyboardWithName(const std::string& name)
{
    {
        std::lock_guard guard(s_lock);
        if (!boards().contains(name))
            return nullptr;
    }
    // Made only here and always owned by a shared_ptr, which the shared_from_this call in
    // instantiateViewControllerWithIdentifier needs.
    return std::shared_ptr<Storyboard>(new Storyboard(name));
}

std::shared_ptr<ViewController> Storyboard::instantiateInitialViewController()
{
    std::string identifier;
    {
        std::lock_guard guard(s_lock);
        auto board = boards().find(m_name);
        if (board == boards().end() || !board->second.hasInitial)
            return nullptr;
        identifier = board->second.initial;
    }
    return instantiateViewControllerWithIdentifier(identifier);
}

std::shared_ptr<ViewController> Storyboard::instantiateViewControllerWithIdentifier(const std::string& identifier)
{
    Scene scene;
    {
        std::lock_guard guard(s_lock);
        auto board = boards().find(m_name);
        if (board == boards().end())
            return nullptr;
        auto found = board->second.scenes.find(identifier);
        if (found == board->second.scenes.end() || !found->second.factory)
            return nullptr;
        // The scene is copied so the factory runs outside the lock and the loader can be moved
        // into the controller.
        scene = found->second;
    }
    auto vc = scene.factory();
    if (!vc)
        return nullptr;
    vc->setStoryboard(std::static_pointer_cast<Storyboard>(shared_from_this()), identifier);
    if (scene.loader)
        vc->setViewLoader(std::move(scene.loader));
    return vc;
}

std::shared_ptr<StoryboardSegue> Storyboard::makeSegue(const std::string& segueIdentifier, const std::shared_ptr<ViewController>& source)
{
    if (!source)
        return nullptr;
    SegueEntry entry;
    {
        std::lock_guard guard(s_lock);
        auto board = boards().find(m_name);
        if (board == boards().end())
            return nullptr;
        auto scene = board->second.scenes.find(source->storyboardIdentifier());
        if (scene == board->second.scenes.end())
            return nullptr;
        auto segue = scene->second.segues.find(segueIdentifier);
        if (segue == scene->second.segues.end())
            return nullptr;
        entry = segue->second;
    }
    // Every segue gets a freshly made destination controller.
    auto destination = instantiateViewControllerWithIdentifier(entry.destination);
    if (!destination)
        return nullptr;
    // Without a factory a plain segue is made with empty fields, which setUp then fills.
    auto segue = entry.factory ? entry.factory() : StoryboardSegue::create({}, nullptr, nullptr);
    if (!segue)
        return nullptr;
    segue->setUp(segueIdentifier, source, destination, entry.kind);
    return segue;
}

std::vector<std::pair<std::string, std::string>> registeredScenes()
{
    std::lock_guard guard(s_lock);
    std::vector<std::pair<std::string, std::string>> all;
    // Pairs come out ordered by storyboard name, then by identifier, following map order.
    for (auto& [name, board] : boards())
        for (auto& [identifier, scene] : board.scenes)
            if (scene.factory)
                all.emplace_back(name, identifier);
    return all;
}

}
