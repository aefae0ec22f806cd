/*
 * Copies the view's recognizers into a local before the loop, so removals do not change the list
 * being iterated.
 */
#include "ui/UIView+gestureRecognizer.h"

#include "platform/ui/GestureRecognizer.h"

void removeAllGestureRecognizer(const std::shared_ptr<ui::View>& view)
{
    if (!view)
        return;
    auto recognizers = view->gestureRecognizers();
    for (auto& recognizer : recognizers)
        view->removeGestureRecognizer(recognizer);
}
