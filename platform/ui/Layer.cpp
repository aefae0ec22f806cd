#include "platform/ui/Layer.h"

#include "platform/dispatch/Clock.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/ui/View.h"
#include "platform/ui/detail/AnimationTransaction.h"

#include <algorithm>

namespace ui {

namespace {

constexpr double EndSlack = 1e-6;

double clockNow() { return dispatch::Clock::current()->now(); }

bool isGeometryKey(std::string_view key)
{
    return key == "bounds" || key == "position" || key == "transform" || key == "anchorPoint";
}

}

std::shared_ptr<Layer> Layer::create() { return std::shared_ptr<Layer>(new Layer()); }

Layer::Layer() = default;

Layer::~Layer()
{
    for (auto& sub : m_sublayers)
        sub->m_superlayer.reset();
    // Animations cut short by the layer's end still report, on the loop.
    for (auto& running : m_animations)
        endAnimation(running, false);
}

template<class F>
void Layer::change(std::string_view key, F mutate)
{
    LayerState before = m_model;
    mutate(m_model);
    if (m_model == before)
        return;
    auto* transaction = detail::AnimationTransaction::current();
    if (m_view && transaction && !transaction->disabled) {
        auto from = before.valueForKeyPath(key);
        if (hasOption(transaction->options, AnimationOptions::BeginFromCurrentState)) {
            LayerState shown = before;
            applyAnimations(shown, clockNow());
            from = shown.valueForKeyPath(key);
        }
        auto to = m_model.valueForKeyPath(key);
        if (from && to)
            recordBlockAnimation(*transaction, key, *from, *to);
    }
    setNeedsDisplay();
    if (m_view && isGeometryKey(key))
        m_view->layerGeometryDidChange(before);
}

void Layer::setBounds(const gfx::Rect& r)
{
    change("bounds", [&](LayerState& s) { s.bounds = r; });
}

void Layer::setPosition(gfx::Point p)
{
    change("position", [&](LayerState& s) { s.position = p; });
}

void Layer::setAnchorPoint(gfx::Point p)
{
    change("anchorPoint", [&](LayerState& s) { s.anchorPoint = p; });
}

void Layer::setFrame(const gfx::Rect& f)
{
    gfx::Rect r = f.standardized();
    gfx::Rect b = m_model.bounds;
    b.size = r.size;
    setBounds(b);
    setPosition({ r.x() + m_model.anchorPoint.x * r.width(), r.y() + m_model.anchorPoint.y * r.height() });
}

void Layer::setTransform(const gfx::AffineTransform& t)
{
    change("transform", [&](LayerState& s) { s.transform = t; });
}

void Layer::setOpacity(double v)
{
    change("opacity", [&](LayerState& s) { s.opacity = v; });
}

void Layer::setHidden(bool hidden)
{
    if (m_hidden == hidden)
        return;
    m_hidden = hidden;
    setNeedsDisplay();
    if (m_view)
        m_view->layerHiddenDidChange();
}

void Layer::setBackgroundColor(const gfx::Color& c)
{
    change("backgroundColor", [&](LayerState& s) { s.backgroundColor = c; });
}

void Layer::setCornerRadius(double r)
{
    change("cornerRadius", [&](LayerState& s) { s.cornerRadius = r; });
}

void Layer::setMasksToBounds(bool v)
{
    if (m_masksToBounds == v)
        return;
    m_masksToBounds = v;
    setNeedsDisplay();
}

void Layer::setBorderWidth(double w)
{
    change("borderWidth", [&](LayerState& s) { s.borderWidth = w; });
}

void Layer::setBorderColor(const gfx::Color& c)
{
    change("borderColor", [&](LayerState& s) { s.borderColor = c; });
}

void Layer::setShadowColor(const gfx::Color& c)
{
    change("shadowColor", [&](LayerState& s) { s.shadowColor = c; });
}

void Layer::setShadowOpacity(double v)
{
    change("shadowOpacity", [&](LayerState& s) { s.shadowOpacity = v; });
}

void Layer::setShadowRadius(double v)
{
    change("shadowRadius", [&](LayerState& s) { s.shadowRadius = v; });
}

void Layer::setShadowOffset(gfx::Size v)
{
    change("shadowOffset", [&](LayerState& s) { s.shadowOffset = v; });
}

void Layer::setShadowPath(std::optional<gfx::Path> path)
{
    m_shadowPath = std::move(path);
    setNeedsDisplay();
}

void Layer::setMask(std::shared_ptr<Layer> mask)
{
    if (m_mask == mask)
        return;
    if (m_mask)
        m_mask->m_superlayer.reset();
    m_mask = std::move(mask);
    if (m_mask) {
        m_mask->removeFromSuperlayer();
        // The mask reports its changes through this layer.
        m_mask->m_superlayer = weak_from_this();
    }
    setNeedsDisplay();
}

void Layer::setContents(std::shared_ptr<gfx::Image> image)
{
    if (m_contents == image)
        return;
    m_contents = std::move(image);
    setNeedsDisplay();
}

void Layer::setContentsGravity(ContentMode mode)
{
    if (m_contentsGravity == mode)
        return;
    m_contentsGravity = mode;
    setNeedsDisplay();
}

void Layer::detachFromSuperlayer()
{
    auto super = m_superlayer.lock();
    m_superlayer.reset();
    if (!super)
        return;
    if (super->m_mask.get() == this) {
        super->m_mask.reset();
    } else {
        auto& list = super->m_sublayers;
        list.erase(std::remove_if(list.begin(), list.end(), [this](auto& l) { return l.get() == this; }), list.end());
    }
    super->setNeedsDisplay();
}

void Layer::adopt(const std::shared_ptr<Layer>& layer)
{
    layer->m_superlayer = weak_from_this();
    setNeedsDisplay();
}

void Layer::addSublayer(std::shared_ptr<Layer> layer)
{
    insertSublayer(std::move(layer), m_sublayers.size());
}

void Layer::insertSublayer(std::shared_ptr<Layer> layer, std::size_t index)
{
    if (!layer || layer.get() == this)
        return;
    auto keep = layer;
    if (layer->m_superlayer.lock().get() == this) {
        auto it = std::find(m_sublayers.begin(), m_sublayers.end(), layer);
        if (it != m_sublayers.end()) {
            std::size_t old = static_cast<std::size_t>(it - m_sublayers.begin());
            m_sublayers.erase(it);
            if (old < index && index > 0)
                --index;
        }
    } else {
        layer->detachFromSuperlayer();
    }
    index = std::min(index, m_sublayers.size());
    m_sublayers.insert(m_sublayers.begin() + static_cast<std::ptrdiff_t>(index), layer);
    adopt(layer);
}

void Layer::insertSublayerBelow(std::shared_ptr<Layer> layer, const std::shared_ptr<Layer>& sibling)
{
    auto it = std::find(m_sublayers.begin(), m_sublayers.end(), sibling);
    if (!sibling || it == m_sublayers.end())
        return insertSublayer(std::move(layer), 0);
    std::size_t index = static_cast<std::size_t>(it - m_sublayers.begin());
    insertSublayer(std::move(layer), index);
}

void Layer::insertSublayerAbove(std::shared_ptr<Layer> layer, const std::shared_ptr<Layer>& sibling)
{
    auto it = std::find(m_sublayers.begin(), m_sublayers.end(), sibling);
    if (!sibling || it == m_sublayers.end())
        return addSublayer(std::move(layer));
    std::size_t index = static_cast<std::size_t>(it - m_sublayers.begin()) + 1;
    insertSublayer(std::move(layer), index);
}

void Layer::removeFromSuperlayer()
{
    auto keep = shared_from_this();
    detachFromSuperlayer();
}

void Layer::setNeedsDisplay()
{
    for (Layer* l = this; l; l = l->m_superlayer.lock().get()) {
        if (l->m_redrawRoot) {
            l->m_needsRedraw = true;
            return;
        }
    }
}

void Layer::drawContents(gfx::Painter&, const LayerState&) const { }

// Animations.

void Layer::recordBlockAnimation(detail::AnimationTransaction& t, std::string_view key, const AnimationValue& from,
    const AnimationValue& to)
{
    // A property changed twice in one block keeps one animation, aimed at the last value.
    for (auto& r : m_animations) {
        if (r.key == key && r.group && r.group == t.group) {
            r.to = to;
            r.animation->setToValue(to);
            return;
        }
    }
    auto animation = BasicAnimation::animationWithKeyPath(std::string(key));
    animation->setFromValue(from);
    animation->setToValue(to);
    animation->setDuration(t.duration);
    animation->setTimingFunction(t.timing);
    animation->setFillMode(BasicAnimation::FillMode::Backwards);
    animation->setBlocksInteraction(!hasOption(t.options, AnimationOptions::AllowUserInteraction));
    if (t.delay > 0)
        animation->setBeginTime(clockNow() + t.delay);
    if (auto group = t.group) {
        ++group->pending;
        animation->setCompletion([group](bool finished) {
            group->finished = group->finished && finished;
            if (--group->pending == 0 && group->completion) {
                auto completion = std::move(group->completion);
                group->completion = nullptr;
                completion(group->finished);
            }
        });
    }
    addAnimation(animation, std::string(key));
    if (!m_animations.empty())
        m_animations.back().group = t.group;
}

void Layer::addAnimation(const std::shared_ptr<BasicAnimation>& animation, std::string key)
{
    if (!animation)
        return;
    if (key.empty())
        key = "animation-" + std::to_string(++m_nextAnimationKey);
    double now = clockNow();
    Running running;
    running.key = key;
    running.animation = animation->copy();
    running.begin = animation->beginTime() > 0 ? animation->beginTime() : now;
    LayerState shown = m_model;
    applyAnimations(shown, now);
    auto current = shown.valueForKeyPath(animation->keyPath());
    auto model = m_model.valueForKeyPath(animation->keyPath());
    if (!current || !model)
        current = model = AnimationValue(0.0);
    running.from = animation->fromValue().value_or(*current);
    running.to = animation->toValue().value_or(*model);
    removeAnimationForKey(key);
    double end = running.begin + running.animation->activeDuration();
    m_animations.push_back(std::move(running));
    setNeedsDisplay();
    detail::AnimationTicker::shared().add(shared_from_this());
    // The frame timer's ticks need not fall on the end: one more tick comes exactly then.
    if (!std::isinf(end))
        dispatch::RunLoop::main().postAfter(std::max(0.0, end - now), [] { detail::AnimationTicker::shared().tick(); });
}

std::shared_ptr<BasicAnimation> Layer::animationForKey(const std::string& key) const
{
    for (auto& r : m_animations)
        if (r.key == key)
            return r.animation;
    return nullptr;
}

std::vector<std::string> Layer::animationKeys() const
{
    std::vector<std::string> keys;
    for (auto& r : m_animations)
        keys.push_back(r.key);
    return keys;
}

void Layer::endAnimation(Running& running, bool finished)
{
    if (running.ended && finished)
        return;
    bool alreadyReported = running.ended;
    running.ended = true;
    if (alreadyReported)
        return;
    auto completion = running.animation->completion();
    if (!completion)
        return;
    if (finished)
        completion(true);
    else
        dispatch::RunLoop::main().post([completion] { completion(false); });
}

void Layer::removeAnimationForKey(const std::string& key)
{
    auto it = std::find_if(m_animations.begin(), m_animations.end(), [&](auto& r) { return r.key == key; });
    if (it == m_animations.end())
        return;
    Running running = std::move(*it);
    m_animations.erase(it);
    endAnimation(running, false);
    setNeedsDisplay();
}

void Layer::removeAllAnimations()
{
    auto all = std::move(m_animations);
    m_animations.clear();
    for (auto& r : all)
        endAnimation(r, false);
    if (!all.empty())
        setNeedsDisplay();
}

bool Layer::blocksInteraction() const
{
    double now = clockNow();
    for (auto& r : m_animations)
        if (r.animation->blocksInteraction() && !r.ended && now < r.begin + r.animation->activeDuration())
            return true;
    return false;
}

void Layer::applyAnimations(LayerState& state, double now) const
{
    using Fill = BasicAnimation::FillMode;
    for (auto& r : m_animations) {
        const auto& a = *r.animation;
        double elapsed = now - r.begin;
        double active = a.activeDuration();
        Fill fill = a.fillMode();
        if (elapsed < 0) {
            if (fill == Fill::Backwards || fill == Fill::Both)
                state.setValueForKeyPath(a.keyPath(), r.from);
            continue;
        }
        if (elapsed >= active - EndSlack && !std::isinf(active)) {
            if (fill == Fill::Forwards || fill == Fill::Both)
                state.setValueForKeyPath(a.keyPath(), interpolate(r.from, r.to, a.progressAt(active)));
            continue;
        }
        state.setValueForKeyPath(a.keyPath(), interpolate(r.from, r.to, a.progressAt(elapsed)));
    }
}

LayerState Layer::presentation() const
{
    LayerState state = m_model;
    if (!m_animations.empty())
        applyAnimations(state, clockNow());
    return state;
}

bool Layer::tick(double now, std::vector<std::function<void()>>& done)
{
    if (m_animations.empty())
        return false;
    std::vector<Running> finished;
    for (auto it = m_animations.begin(); it != m_animations.end();) {
        double active = it->animation->activeDuration();
        bool due = !std::isinf(active) && now - it->begin >= active - EndSlack;
        if (due && !it->ended) {
            it->ended = true;
            if (auto c = it->animation->completion())
                done.push_back([c] { c(true); });
        }
        if (due && it->animation->isRemovedOnCompletion()) {
            it = m_animations.erase(it);
            continue;
        }
        ++it;
    }
    setNeedsDisplay();
    // Ended animations kept for their fill need no more frames.
    return std::any_of(m_animations.begin(), m_animations.end(), [](auto& r) { return !r.ended; });
}

// Conversions.

gfx::AffineTransform Layer::transformToRoot() const
{
    gfx::AffineTransform t;
    const Layer* l = this;
    for (auto super = l->superlayer(); super; l = super.get(), super = super->superlayer())
        t = t.concat(l->m_model.toSuperlayer());
    return t;
}

gfx::Point Layer::convertPointToLayer(gfx::Point p, const std::shared_ptr<Layer>& to) const
{
    gfx::Point inRoot = transformToRoot().apply(p);
    return to ? to->transformToRoot().inverted().apply(inRoot) : inRoot;
}

gfx::Point Layer::convertPointFromLayer(gfx::Point p, const std::shared_ptr<Layer>& from) const
{
    gfx::Point inRoot = from ? from->transformToRoot().apply(p) : p;
    return transformToRoot().inverted().apply(inRoot);
}

gfx::Rect Layer::convertRectToLayer(const gfx::Rect& r, const std::shared_ptr<Layer>& to) const
{
    gfx::AffineTransform t = transformToRoot();
    if (to)
        t = t.concat(to->transformToRoot().inverted());
    return t.apply(r.standardized());
}

// Block animations and the ticker.

namespace detail {

namespace {
thread_local std::vector<AnimationTransaction*> transactions;
}

AnimationTransaction* AnimationTransaction::current() { return transactions.empty() ? nullptr : transactions.back(); }
void AnimationTransaction::push(AnimationTransaction* t) { transactions.push_back(t); }
void AnimationTransaction::pop()
{
    if (!transactions.empty())
        transactions.pop_back();
}

AnimationTicker& AnimationTicker::shared()
{
    static AnimationTicker ticker;
    return ticker;
}

void AnimationTicker::add(const std::shared_ptr<Layer>& layer)
{
    bool known = std::any_of(m_layers.begin(), m_layers.end(), [&](auto& w) { return w.lock() == layer; });
    if (!known)
        m_layers.push_back(layer);
    ensureTimer();
}

void AnimationTicker::ensureTimer()
{
    // A test that installs a new clock also drops the old timers; start again on the new one.
    auto clock = dispatch::Clock::current();
    if (m_timer && m_timerClock.lock() == clock)
        return;
    if (m_timer)
        dispatch::RunLoop::main().cancel(m_timer);
    m_timerClock = clock;
    m_timer = dispatch::RunLoop::main().scheduleRepeating(1.0 / 60.0, [this] { tick(); });
}

void AnimationTicker::tick()
{
    double now = clockNow();
    std::vector<std::function<void()>> done;
    std::vector<std::shared_ptr<Layer>> alive;
    auto layers = std::move(m_layers);
    m_layers.clear();
    for (auto& weak : layers) {
        auto layer = weak.lock();
        if (!layer)
            continue;
        alive.push_back(layer);
        bool listed = std::any_of(m_layers.begin(), m_layers.end(), [&](auto& w) { return w.lock() == layer; });
        if (layer->tick(now, done) && !listed)
            m_layers.push_back(layer);
    }
    if (m_layers.empty() && m_timer) {
        dispatch::RunLoop::main().cancel(m_timer);
        m_timer = 0;
    }
    for (auto& completion : done)
        completion();
}

}

}
