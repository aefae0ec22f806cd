#pragma once

#include "platform/foundation/Object.h"

#include <memory>
#include <string>

namespace ui {

class ViewController;

// A transition from one scene to another, made by the storyboard when a controller performs a
// segue. The plain segue shows the destination (push inside a navigation controller, else a
// modal presentation); subclasses override perform().
class StoryboardSegue : public fnd::Object {
public:
    enum class Kind { Show, Push, Modal, Custom };

    static std::shared_ptr<StoryboardSegue> create(std::string identifier, std::shared_ptr<ViewController> source,
        std::shared_ptr<ViewController> destination, Kind = Kind::Show);

    const std::string& identifier() const { return m_identifier; }
    std::shared_ptr<ViewController> sourceViewController() const { return m_source; }
    std::shared_ptr<ViewController> destinationViewController() const { return m_destination; }
    Kind kind() const { return m_kind; }

    virtual void perform();

    // For subclasses made by a storyboard's segue factory.
    void setUp(std::string identifier, std::shared_ptr<ViewController> source, std::shared_ptr<ViewController> destination, Kind);

protected:
    StoryboardSegue() = default;

private:
    std::string m_identifier;
    std::shared_ptr<ViewController> m_source;
    std::shared_ptr<ViewController> m_destination;
    Kind m_kind { Kind::Show };
};

}
