#pragma once

#include "platform/rx/Disposable.h"

namespace rx {

// Holds one disposable at a time: setting a new one disposes the previous one; once disposed,
// whatever is set afterwards is disposed at once.
class SerialDisposable final : public Disposable {
public:
    static std::shared_ptr<SerialDisposable> create(std::shared_ptr<Disposable> disposable = {});

    std::shared_ptr<Disposable> disposable() const;
    void setDisposable(std::shared_ptr<Disposable>);
    void dispose() override;

private:
    SerialDisposable() = default;
    mutable std::mutex m_mutex;
    std::shared_ptr<Disposable> m_disposable;
};

}
