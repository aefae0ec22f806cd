#include "platform/ui/Responder.h"

namespace ui {

void Responder::touchesBegan(const TouchSet& t, const Event& e)
{
    if (auto next = nextResponder())
        next->touchesBegan(t, e);
}

void Responder::touchesMoved(const TouchSet& t, const Event& e)
{
    if (auto next = nextResponder())
        next->touchesMoved(t, e);
}

void Responder::touchesEnded(const TouchSet& t, const Event& e)
{
    if (auto next = nextResponder())
        next->touchesEnded(t, e);
}

void Responder::touchesCancelled(const TouchSet& t, const Event& e)
{
    if (auto next = nextResponder())
        next->touchesCancelled(t, e);
}

bool Responder::scrollWheel(double dx, double dy)
{
    auto next = nextResponder();
    return next && next->scrollWheel(dx, dy);
}

void Responder::insertText(const std::string& text)
{
    if (auto next = nextResponder())
        next->insertText(text);
}

void Responder::deleteBackward()
{
    if (auto next = nextResponder())
        next->deleteBackward();
}

void Responder::setMarkedText(const std::string&, std::size_t) { }

bool Responder::keyPressed(const KeyPress& key)
{
    auto next = nextResponder();
    return next && next->keyPressed(key);
}

}
