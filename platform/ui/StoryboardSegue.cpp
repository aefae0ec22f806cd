/*
 * Holds a segue's identifier, endpoints and kind, and performs the transition that the kind
 * selects. create and setUp fill the same fields, so a segue made by a storyboard factory can be
 * set up after it is constructed.
 */
#include "platform/ui/StoryboardSegue.h"

#include "platform/ui/NavigationController.h"

namespace ui {

std::shared_ptr<StoryboardSegue> StoryboardSegue::create(std::string identifier, std::shared_ptr<ViewController> source,
    std::shared_ptr<ViewController> destination, Kind kind)
{
    std::shared_ptr<StoryboardSegue> segue(new StoryboardSegue);
    segue->setUp(std::move(identifier), std::move(source), std::move(destination), kind);
    return segue;
}

void StoryboardSegue::setUp(std::string identifier, std::shared_ptr<ViewController> source, std::shared_ptr<ViewController> destination, Kind kind)
{
    m_identifier = std::move(identifier);
    m_source = std::move(source);
    m_destination = std::move(destination);
    m_kind = kind;
}

void StoryboardSegue::perform()
{
    // With a missing source or destination, perform does nothing.
    if (!m_source || !m_destination)
        return;
    switch (m_kind) {
    case Kind::Push:
        // A push does nothing when the source has no navigation controller.
        if (auto nav = m_source->navigationController())
            nav->pushViewController(m_destination, true);
        return;
    case Kind::Modal:
        m_source->presentViewController(m_destination, true);
        return;
    // Show and Custom both go through showViewController.
    case Kind::Show:
    case Kind::Custom:
        m_source->showViewController(m_destination);
        return;
    }
}

}
