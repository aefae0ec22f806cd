/*
 * Keeps the native views that scripts create, by tag, each with its view manager and a FlexNode,
 * and mirrors the script's tree in both the view hierarchy and the flex tree. Each change marks
 * the root above the view dirty and posts one layout to the main run loop, which runs
 * layoutFlexTree for each dirty root and copies the frames onto the views. Roots come from the
 * hosting view, and script calls cannot remove them.
 */
#include "platform/script/UIManager.h"

#include "platform/dispatch/RunLoop.h"
#include "platform/gfx/Image.h"
#include "platform/script/Bridge.h"
#include "platform/script/detail/BuiltinViewManagers.h"
#include "platform/ui/ScrollView.h"

#include <algorithm>

namespace script {

CM_DEFINE_CLASS(UIManager)

namespace {

// Shared by every UIManager; setImageLoader replaces it.
std::function<void(ui::ImageView&, const std::string&)>& imageLoader()
{
    static std::function<void(ui::ImageView&, const std::string&)> loader;
    return loader;
}

// Styles every view understands, whatever its manager; false for any other name. A null color
// becomes clear and a null opacity fully opaque.
bool applyViewStyle(ui::View& view, const std::string& name, const fnd::Value& value)
{
    if (name == "backgroundColor") {
        view.setBackgroundColor(colorFromScript(value).value_or(gfx::Color::clear()));
    } else if (name == "borderColor") {
        view.layer()->setBorderColor(colorFromScript(value).value_or(gfx::Color::clear()));
    } else if (name == "borderWidth") {
        view.layer()->setBorderWidth(value.doubleValue());
    } else if (name == "borderRadius") {
        view.layer()->setCornerRadius(value.doubleValue());
    } else if (name == "opacity") {
        view.setAlpha(value.isNull() ? 1.0 : value.doubleValue());
    } else if (name == "overflow") {
        view.setClipsToBounds(value.stringValue() == "hidden");
    } else if (name == "testID" || name == "nativeID") {
        // Kept for lookups only.
    } else {
        return false;
    }
    return true;
}

} // namespace

std::shared_ptr<UIManager> UIManager::create()
{
    auto manager = std::shared_ptr<UIManager>(new UIManager);
    manager->m_builtins = detail::makeBuiltinViewManagers();
    return manager;
}

std::vector<ExportedMethod> UIManager::exportedMethods()
{
    // The exported bodies hold the manager weakly, so a call that arrives after it is gone does
    // nothing.
    std::weak_ptr<UIManager> weak = std::static_pointer_cast<UIManager>(shared_from_this());
    auto with = [weak](auto body) {
        return [weak, body](const fnd::Value::Array& a) {
            if (auto self = weak.lock())
                body(*self, a);
        };
    };
    return {
        method("createView", { ArgType::Number, ArgType::String, ArgType::Dictionary },
            with([](UIManager& m, const fnd::Value::Array& a) { m.createView(a[0].intValue(), a[1].stringValue(), a[2]); })),
        method("updateView", { ArgType::Number, ArgType::Dictionary },
            with([](UIManager& m, const fnd::Value::Array& a) { m.updateView(a[0].intValue(), a[1]); })),
        method("setChildren", { ArgType::Number, ArgType::Array },
            with([](UIManager& m, const fnd::Value::Array& a) { m.setChildren(a[0].intValue(), a[1]); })),
        method("removeViews", { ArgType::Array }, with([](UIManager& m, const fnd::Value::Array& a) { m.removeViews(a[0]); })),
        method("batch", { ArgType::Array }, with([](UIManager& m, const fnd::Value::Array& a) {
            // Lays out at once so the batch's views have frames in the same turn; a layout posted
            // by markDirty then finds nothing to do.
            m.batch(a[0]);
            m.layoutIfNeeded();
        })),
    };
}

std::shared_ptr<ViewManager> UIManager::managerNamed(std::string_view name) const
{
    // A built-in manager wins over a bridge module of the same name; a module that is not a
    // ViewManager gives null.
    if (auto found = m_builtins.find(name); found != m_builtins.end())
        return found->second;
    if (auto bridge = this->bridge())
        return std::dynamic_pointer_cast<ViewManager>(bridge->moduleForName(name));
    return nullptr;
}

void UIManager::createView(int tag, const std::string& viewName, const fnd::Value& properties)
{
    // Tags of zero or below and tags already in use are ignored without an error.
    if (tag <= 0 || m_views.contains(tag))
        return;
    auto manager = managerNamed(viewName);
    if (!manager) {
        if (auto bridge = this->bridge())
            bridge->reportError({ "There is no native view named \"" + viewName + "\"", {}, {}, 0 });
        return;
    }
    Entry entry;
    entry.tag = tag;
    entry.viewName = viewName;
    entry.manager = manager;
    entry.view = manager->view();
    entry.node = std::make_unique<FlexNode>();
    entry.node->scrollsContent = manager->scrollsContent();
    if (manager->measuresItself()) {
        // The measure function holds the view weakly and gives a zero size once the view is gone.
        std::weak_ptr<ui::View> weakView = entry.view;
        entry.node->measure = [weakView, manager](double width) {
            auto view = weakView.lock();
            return view ? manager->measure(*view, width) : gfx::Size {};
        };
    }
    std::weak_ptr<Bridge> weakBridge = bridge();
    // Events carry the view's tag and are dropped once the bridge is gone or invalid.
    manager->connectEvents(*entry.view, [weakBridge, tag](const std::string& name, fnd::Value body) {
        if (auto bridge = weakBridge.lock(); bridge && bridge->isValid())
            bridge->sendViewEvent(tag, name, std::move(body));
    });
    // The entry was moved into the map, so properties go to the stored copy.
    auto& stored = m_views.emplace(tag, std::move(entry)).first->second;
    applyProperties(stored, properties);
}

void UIManager::applyProperties(Entry& entry, const fnd::Value& properties)
{
    // Each name goes to the first taker: flex style, then the manager, then the common view
    // styles; a name none of them knows is ignored.
    for (const auto& [name, value] : properties.members()) {
        if (entry.node->style.set(name, value))
            continue;
        if (entry.manager->setProperty(*entry.view, name, value))
            continue;
        applyViewStyle(*entry.view, name, value);
    }
    markDirty(entry.tag);
}

void UIManager::updateView(int tag, const fnd::Value& properties)
{
    auto found = m_views.find(tag);
    if (found == m_views.end())
        return;
    applyProperties(found->second, properties);
}

void UIManager::setChildren(int tag, const fnd::Value& childTags)
{
    auto found = m_views.find(tag);
    if (found == m_views.end())
        return;
    auto& parent = found->second;
    std::vector<int> list;
    for (const auto& item : childTags.items()) {
        int child = item.intValue();
        auto c = m_views.find(child);
        // Unknown tags, roots, the parent itself and repeats are skipped: for parent 3 and [5, 5,
        // 3, 99], with 5 a known view and 99 unknown, the list is [5].
        if (c == m_views.end() || c->second.isRoot || child == tag || std::find(list.begin(), list.end(), child) != list.end())
            continue;
        list.push_back(child);
    }
    // Iterates a copy, since removeSubtree erases from parent.children; an old child missing from
    // the new list is destroyed with its subtree, not just detached.
    for (int old : std::vector<int>(parent.children)) {
        if (std::find(list.begin(), list.end(), old) == list.end())
            removeSubtree(old);
    }
    auto container = parent.manager->childContainer(parent.view);
    parent.node->children.clear();
    for (std::size_t i = 0; i < list.size(); ++i) {
        auto& child = m_views.at(list[i]);
        if (child.parent && child.parent != tag) {
            if (auto old = m_views.find(child.parent); old != m_views.end())
                std::erase(old->second.children, child.tag);
        }
        child.parent = tag;
        container->insertSubview(child.view, i);
        parent.node->children.push_back(child.node.get());
    }
    parent.children = std::move(list);
    markDirty(tag);
}

void UIManager::removeSubtree(int tag)
{
    auto found = m_views.find(tag);
    // Children go first, depth first, so every descendant leaves m_views before its parent; a root
    // tag is refused.
    if (found == m_views.end() || found->second.isRoot)
        return;
    for (int child : std::vector<int>(found->second.children))
        removeSubtree(child);
    found = m_views.find(tag);
    auto& entry = found->second;
    // The removed view leaves its parent's tag list and flex children, and the parent's root is
    // laid out again.
    if (entry.parent) {
        if (auto parent = m_views.find(entry.parent); parent != m_views.end()) {
            std::erase(parent->second.children, tag);
            std::erase(parent->second.node->children, entry.node.get());
            markDirty(parent->first);
        }
    }
    entry.view->removeFromSuperview();
    m_views.erase(found);
}

void UIManager::removeViews(const fnd::Value& tags)
{
    for (const auto& item : tags.items())
        removeSubtree(item.intValue());
}

void UIManager::batch(const fnd::Value& operations)
{
    for (const auto& op : operations.items()) {
        // Each operation is an array led by its kind, such as ["create", tag, name, properties] or
        // ["remove", tags]; an unknown kind is skipped.
        auto kind = op[0].stringValue();
        if (kind == "create")
            createView(op[1].intValue(), op[2].stringValue(), op[3]);
        else if (kind == "update")
            updateView(op[1].intValue(), op[2]);
        else if (kind == "children")
            setChildren(op[1].intValue(), op[2]);
        else if (kind == "remove")
            removeViews(op[1]);
    }
}

int UIManager::registerRootView(const std::shared_ptr<ui::View>& container)
{
    int tag = m_nextRootTag;
    m_nextRootTag += 10;
    Entry entry;
    entry.tag = tag;
    entry.viewName = "RootView";
    entry.manager = m_builtins.at("View");
    entry.view = container;
    entry.node = std::make_unique<FlexNode>();
    entry.isRoot = true;
    // The recorded size starts at the container's bounds, so a later setRootSize with the same
    // size lays nothing out.
    entry.rootSize = container->bounds().size;
    m_views.emplace(tag, std::move(entry));
    return tag;
}

void UIManager::unregisterRootView(int rootTag)
{
    auto found = m_views.find(rootTag);
    if (found == m_views.end() || !found->second.isRoot)
        return;
    // Script views under the root go first, then the root itself and any pending layout for it.
    for (int child : std::vector<int>(found->second.children))
        removeSubtree(child);
    m_views.erase(rootTag);
    m_dirtyRoots.erase(rootTag);
}

void UIManager::setRootSize(int rootTag, gfx::Size size)
{
    auto found = m_views.find(rootTag);
    if (found == m_views.end() || !found->second.isRoot)
        return;
    // Sizes compare exactly; an unchanged size does nothing, while a changed one lays the root out
    // again at once.
    if (found->second.rootSize.width == size.width && found->second.rootSize.height == size.height)
        return;
    found->second.rootSize = size;
    markDirty(rootTag);
    layoutIfNeeded();
}

std::shared_ptr<ui::View> UIManager::viewForTag(int tag) const
{
    auto found = m_views.find(tag);
    return found == m_views.end() ? nullptr : found->second.view;
}

std::string UIManager::viewNameForTag(int tag) const
{
    auto found = m_views.find(tag);
    return found == m_views.end() ? std::string() : found->second.viewName;
}

int UIManager::rootOf(int tag) const
{
    // Follows parent links up to a root; gives 0 for an unknown or detached tag, or when 10000
    // steps do not reach a root.
    for (int depth = 0; depth < 10000; ++depth) {
        auto found = m_views.find(tag);
        if (found == m_views.end())
            return 0;
        if (found->second.isRoot)
            return tag;
        if (!found->second.parent)
            return 0;
        tag = found->second.parent;
    }
    return 0;
}

void UIManager::markDirty(int tag)
{
    // A view not yet under a root marks nothing but still schedules a pass.
    if (int root = rootOf(tag))
        m_dirtyRoots[root] = true;
    scheduleLayout();
}

void UIManager::scheduleLayout()
{
    // At most one pass is posted at a time; layoutIfNeeded clears the flag, whoever calls it.
    if (m_layoutScheduled)
        return;
    m_layoutScheduled = true;
    std::weak_ptr<UIManager> weak = std::static_pointer_cast<UIManager>(shared_from_this());
    dispatch::RunLoop::main().post([weak] {
        if (auto self = weak.lock())
            self->layoutIfNeeded();
    });
}

void UIManager::layoutIfNeeded()
{
    m_layoutScheduled = false;
    // Taken before laying out, so roots marked during the pass, by the layout handler for
    // instance, wait for the next pass instead of changing the map being walked.
    auto dirty = std::move(m_dirtyRoots);
    m_dirtyRoots.clear();
    for (const auto& [tag, flag] : dirty) {
        if (auto found = m_views.find(tag); found != m_views.end())
            layoutRoot(found->second);
    }
}

void UIManager::layoutRoot(Entry& root)
{
    root.node->frame = { 0, 0, root.rootSize.width, root.rootSize.height };
    layoutFlexTree(*root.node, root.rootSize);
    for (int child : root.children)
        applyFrames(m_views.at(child));
    // The handler runs only once the root has script views, and is called on a copy so it may
    // replace itself.
    if (!root.children.empty() && m_layoutHandler) {
        auto handler = m_layoutHandler;
        handler(root.tag);
    }
}

void UIManager::applyFrames(Entry& entry)
{
    entry.view->setFrame(entry.node->frame);
    // A view takes its node's frame and hidden flag; a scroll view also takes the content size
    // worked out for its node.
    entry.view->setHidden(entry.node->style.hidden);
    if (auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(entry.view))
        scroll->setContentSize(entry.node->contentSize);
    for (int child : entry.children)
        applyFrames(m_views.at(child));
}

void UIManager::setImageLoader(std::function<void(ui::ImageView&, const std::string&)> loader)
{
    imageLoader() = std::move(loader);
}

void UIManager::loadImage(ui::ImageView& view, const std::string& uri)
{
    // A set loader takes every URI; otherwise only a path starting with "/" is read from file, and
    // anything else clears the image.
    if (auto& loader = imageLoader()) {
        loader(view, uri);
        return;
    }
    if (uri.starts_with("/"))
        view.setImage(gfx::Image::fromFile(uri));
    else
        view.setImage(nullptr);
}

}
