#pragma once

#include "platform/rx/Property.h"
#include "platform/rx/Signal.h"

#include <memory>

namespace rx {

// Follows a path through a replaceable object: for each object the outer Signal sends, observes
// step(object) and switches to it, dropping the previous object's Signal. A null object reads as
// `absent`. Example: keyPath(registry.shopCarViewModel.signal(),
//     [](const std::shared_ptr<Cart>& cart) { return cart->haveProduct.signal(); }, false)
template<class A, class F, class S = std::decay_t<std::invoke_result_t<F, const std::shared_ptr<A>&>>>
    requires SignalType<S>
S keyPath(const Signal<std::shared_ptr<A>>& objects, F step, typename S::ValueType absent = {})
{
    return objects
        .map([step = std::move(step), absent](const std::shared_ptr<A>& object) -> S {
            return object ? step(object) : S::just(absent);
        })
        .switchToLatest();
}

template<class A, class F, class S = std::decay_t<std::invoke_result_t<F, const std::shared_ptr<A>&>>>
    requires SignalType<S>
S keyPath(const Property<std::shared_ptr<A>>& property, F step, typename S::ValueType absent = {})
{
    return keyPath(property.signal(), std::move(step), std::move(absent));
}

}
