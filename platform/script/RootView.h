#pragma once

#include "platform/foundation/Value.h"
#include "platform/script/Bridge.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace script {

// Shows one script component: starts a bridge of its own on the bundle, runs the component with
// the initial properties, and hosts the views the script builds. A script error (also a bundle
// that cannot be read, or a script runtime that cannot be loaded) replaces the content with a
// plain error view whose "重新加载" button starts the bundle again.
class RootView : public ui::View {
public:
    // The error view's message when the script runtime cannot be loaded (the loader's reason is
    // the error's stack).
    static constexpr const char* RuntimeMissingMessage = "无法加载脚本引擎";

    static std::shared_ptr<RootView> create(std::string bundleURL, std::string moduleName, fnd::Value initialProperties = {},
        fnd::Value launchOptions = {}, const gfx::Rect& frame = {});
    ~RootView() override;

    const std::string& bundleURL() const { return m_bundleURL; }
    const std::string& moduleName() const { return m_moduleName; }
    const fnd::Value& initialProperties() const { return m_initialProperties; }
    const std::shared_ptr<Bridge>& bridge() const { return m_bridge; }
    int rootTag() const { return m_rootTag; }
    // The view that holds the script's views.
    const std::shared_ptr<ui::View>& contentView() const { return m_contentView; }

    // Reaches the component's AppEvents listeners.
    void sendAppEvent(const std::string& name, fnd::Value body = {});

    // The error view while one is shown.
    bool isShowingError() const { return m_errorView != nullptr; }
    const std::optional<ScriptError>& lastError() const { return m_lastError; }
    std::shared_ptr<ui::Button> reloadButton() const { return m_reloadButton; }
    // Throws the current bridge away and runs the bundle again.
    void reload();

    // After each layout of the script's views (the first one is the component's first frame).
    void setContentLayoutHandler(std::function<void()> handler) { m_contentLayoutHandler = std::move(handler); }

    void layoutSubviews() override;

protected:
    RootView(std::string bundleURL, std::string moduleName, fnd::Value initialProperties, fnd::Value launchOptions);
    friend class ui::View;
    void didCreate() override;

private:
    void startBridge();
    void stopBridge();
    void showError(const ScriptError&);

    std::string m_bundleURL;
    std::string m_moduleName;
    fnd::Value m_initialProperties;
    fnd::Value m_launchOptions;
    std::shared_ptr<Bridge> m_bridge;
    std::shared_ptr<ui::View> m_contentView;
    std::shared_ptr<ui::View> m_errorView;
    std::shared_ptr<ui::Button> m_reloadButton;
    std::optional<ScriptError> m_lastError;
    std::function<void()> m_contentLayoutHandler;
    int m_rootTag { 0 };
};

}
