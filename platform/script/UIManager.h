#pragma once

#include "platform/script/FlexLayout.h"
#include "platform/script/Module.h"
#include "platform/script/ViewManager.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace script {

// The module through which scripts build native views ("UIManager"): each view has a tag, the
// name of its view manager and properties (layout properties go to the flexbox layout, the
// view's look to the view, the rest to its manager). Children are set as ordered tag lists.
// After every change the affected root views are laid out again.
class UIManager : public Module {
    CM_PROPERTIES(UIManager, Module);

public:
    static std::shared_ptr<UIManager> create();

    std::string moduleName() const override { return "UIManager"; }
    MethodQueue methodQueue() const override { return MethodQueue::Main; }
    std::vector<ExportedMethod> exportedMethods() override;

    // The operations, as the exported methods run them (main thread).
    void createView(int tag, const std::string& viewName, const fnd::Value& properties);
    void updateView(int tag, const fnd::Value& properties);
    // Makes exactly these tags the view's children, in order; former children that are not in
    // the list are removed with their subtrees.
    void setChildren(int tag, const fnd::Value& childTags);
    // Removes views with their subtrees.
    void removeViews(const fnd::Value& tags);
    // A list of operations: ["create", tag, name, props], ["update", tag, props],
    // ["children", tag, [tags]], ["remove", [tags]].
    void batch(const fnd::Value& operations);

    // Root views: a native container that hosts the views scripts put under the returned tag.
    int registerRootView(const std::shared_ptr<ui::View>& container);
    void unregisterRootView(int rootTag);
    void setRootSize(int rootTag, gfx::Size);
    // Called after each layout of a root that has content.
    void setLayoutHandler(std::function<void(int rootTag)> handler) { m_layoutHandler = std::move(handler); }

    std::shared_ptr<ui::View> viewForTag(int tag) const;
    std::string viewNameForTag(int tag) const;
    std::size_t viewCount() const { return m_views.size(); }
    // Lays out every root whose views changed.
    void layoutIfNeeded();

    // Where image views get their pictures (the application sets its web-image loader). Without
    // one, a local file path is read; other addresses show nothing.
    static void setImageLoader(std::function<void(ui::ImageView&, const std::string& uri)>);
    static void loadImage(ui::ImageView&, const std::string& uri);

private:
    struct Entry {
        int tag { 0 };
        std::string viewName;
        std::shared_ptr<ViewManager> manager;
        std::shared_ptr<ui::View> view;
        std::unique_ptr<FlexNode> node;
        std::vector<int> children;
        int parent { 0 };
        bool isRoot { false };
        gfx::Size rootSize;
    };

    UIManager() = default;
    std::shared_ptr<ViewManager> managerNamed(std::string_view) const;
    void applyProperties(Entry&, const fnd::Value& properties);
    void removeSubtree(int tag);
    void markDirty(int tag);
    void scheduleLayout();
    void layoutRoot(Entry&);
    void applyFrames(Entry&);
    int rootOf(int tag) const;

    std::map<std::string, std::shared_ptr<ViewManager>, std::less<>> m_builtins;
    std::map<int, Entry> m_views;
    std::map<int, bool> m_dirtyRoots;
    int m_nextRootTag { 1 };
    bool m_layoutScheduled { false };
    std::function<void(int)> m_layoutHandler;
};

}
