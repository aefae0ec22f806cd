/*
 * The custom segue: create returns a shared instance for the storyboard factory, and perform asks
 * the source to show the destination, doing nothing if either is gone.
 */
#include "core/QVStoryboardSegue.h"

#include "platform/ui/ViewController.h"

std::shared_ptr<QVStoryboardSegue> QVStoryboardSegue::create()
{
    return std::shared_ptr<QVStoryboardSegue>(new QVStoryboardSegue);
}

void QVStoryboardSegue::perform()
{
    auto source = sourceViewController();
    auto destination = destinationViewController();
    if (!source || !destination)
        return;
    // This platform's controllers all offer "show".
    source->showViewController(destination, source);
}
