#pragma once

#include "platform/rx/Disposable.h"

#include <vector>

namespace rx {

// Disposes every disposable it holds. Adding to a disposed composite disposes the newcomer at once.
class CompositeDisposable final : public Disposable {
public:
    static std::shared_ptr<CompositeDisposable> create(std::vector<std::shared_ptr<Disposable>> disposables = {});

    void add(std::shared_ptr<Disposable>);
    void remove(const std::shared_ptr<Disposable>&);
    void dispose() override;

private:
    CompositeDisposable() = default;
    std::mutex m_mutex;
    std::vector<std::shared_ptr<Disposable>> m_disposables;
};

}
