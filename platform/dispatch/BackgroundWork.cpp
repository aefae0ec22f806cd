#include "platform/dispatch/BackgroundWork.h"

#include "platform/dispatch/RunLoop.h"

#include <algorithm>
#include <atomic>

namespace dispatch {

namespace {

std::atomic<std::size_t> s_pending { 0 };

struct Unit {
    ~Unit() { BackgroundWork::end(); }
};

}

BackgroundWork::Token BackgroundWork::hold()
{
    begin();
    Token token;
    token.m_hold = std::make_shared<Unit>();
    return token;
}

void BackgroundWork::begin()
{
    s_pending.fetch_add(1);
}

void BackgroundWork::end(std::size_t ended)
{
    // Never wrap below zero on an unbalanced end().
    std::size_t count = s_pending.load();
    while (count > 0 && !s_pending.compare_exchange_weak(count, count - std::min(count, ended))) { }
    // A loop waiting for this work re-checks whether it may move time on.
    if (auto* loop = RunLoop::existing())
        loop->wake();
}

std::size_t BackgroundWork::pending()
{
    return s_pending.load();
}

}
