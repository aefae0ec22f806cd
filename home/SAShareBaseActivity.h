/*
 * Describes one share tile: a value object holding a tag, a title, a thumbnail, free-form user
 * info and an optional handler. performActivity hands the tag to the handler. Instances come only
 * from the two static factories, so each one is owned by a shared_ptr; create() is the same as
 * passing no handler.
 */
#pragma once

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace gfx {
class Image;
}

// One share target: its tile's title and picture and what choosing it does.
class SAShareBaseActivity : public fnd::Object {
public:
    using ActionHandler = std::function<void(std::int32_t tag)>;

    static std::shared_ptr<SAShareBaseActivity> create() { return initWithActionHandler(nullptr); }
    static std::shared_ptr<SAShareBaseActivity> initWithActionHandler(ActionHandler handler)
    {
        auto activity = std::shared_ptr<SAShareBaseActivity>(new SAShareBaseActivity);
        activity->m_actionHandler = std::move(handler);
        return activity;
    }

    std::int32_t tag() const { return m_tag; }
    void setTag(std::int32_t tag) { m_tag = tag; }
    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    const std::shared_ptr<gfx::Image>& thumbImage() const { return m_thumbImage; }
    void setThumbImage(std::shared_ptr<gfx::Image> image) { m_thumbImage = std::move(image); }
    const fnd::Value& userInfo() const { return m_userInfo; }
    void setUserInfo(fnd::Value info) { m_userInfo = std::move(info); }
    const ActionHandler& actionHandler() const { return m_actionHandler; }
    void setActionHandler(ActionHandler handler) { m_actionHandler = std::move(handler); }

    // Calls the handler, when there is one, with the tag.
    void performActivity()
    {
        // The handler is copied before the call, so it can replace or clear m_actionHandler
        // through setActionHandler while running without destroying the closure that is executing.
        if (auto handler = m_actionHandler)
            handler(m_tag);
    }

protected:
    // The constructor is protected so that every instance goes through initWithActionHandler.
    SAShareBaseActivity() = default;

private:
    // The default 0 differs from every SAShareTargets tag, which run from 1 to 3.
    std::int32_t m_tag { 0 };
    std::string m_title;
    std::shared_ptr<gfx::Image> m_thumbImage;
    fnd::Value m_userInfo;
    ActionHandler m_actionHandler;
};
