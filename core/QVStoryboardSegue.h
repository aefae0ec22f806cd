#pragma once

#include "platform/ui/StoryboardSegue.h"

#include <memory>

// The storyboards' own segue: the source shows the destination (pushed, animated, inside a
// navigation controller; else presented modally, animated). Storyboards name it as a custom
// segue whose factory is QVStoryboardSegue::create.
class QVStoryboardSegue : public ui::StoryboardSegue {
public:
    static std::shared_ptr<QVStoryboardSegue> create();
    void perform() override;

protected:
    QVStoryboardSegue() = default;
};
