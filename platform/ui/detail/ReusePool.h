#pragma once

#include <string>

namespace ui::detail {

enum class KeepIdentifier { IfSet, Never };

// Whether a factory is registered under `key`.
template<class Factories, class Key>
bool isRegistered(const Factories& factories, const Key& key)
{
    auto it = factories.find(key);
    return it != factories.end() && it->second;
}

// The reuse queue shared by tables and collections: a view waiting in the pool under `key` is
// prepared for reuse and handed out; otherwise the factory registered under `key` makes one,
// which gets `identifier` as its reuse identifier (kept when the factory already set one and
// `keep` is IfSet). Nothing registered gives null.
template<class Pools, class Factories, class Key>
auto dequeueReusable(Pools& pools, const Factories& factories, const Key& key, const std::string& identifier,
    KeepIdentifier keep) -> typename Pools::mapped_type::value_type
{
    auto& pool = pools[key];
    if (!pool.empty()) {
        auto view = pool.back();
        pool.pop_back();
        view->prepareForReuse();
        return view;
    }
    auto it = factories.find(key);
    if (it == factories.end() || !it->second)
        return nullptr;
    auto view = it->second(identifier);
    if (view && (keep == KeepIdentifier::Never || view->reuseIdentifier().empty()))
        view->setReuseIdentifier(identifier);
    return view;
}

}
