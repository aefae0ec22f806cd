/*
 * Defines the built-in view managers scripts can name and gathers them into one map keyed by
 * moduleName(). Each manager declares its property setters in its constructor with addProperty.
 * Those setters static_cast the view they receive to the class that manager's own view() creates,
 * so a setter must only ever see views from its own manager. Text and TextInput size themselves
 * through sizeThatFits. ScrollView, TextInput and Touchable pass native events to the script
 * through the EventSender given to connectEvents.
 */
#include "platform/script/detail/BuiltinViewManagers.h"

#include "platform/gfx/Font.h"
#include "platform/script/UIManager.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"

#include <cmath>

namespace script::detail {

namespace {

gfx::FontWeight weightFrom(const fnd::Value& v)
{
    // Numeric weights only match as strings, such as "700". "normal", "400" and anything
    // unrecognised give Regular.
    auto text = v.stringValue();
    if (text == "bold" || text == "700" || text == "800" || text == "900")
        return gfx::FontWeight::Bold;
    if (text == "500" || text == "600")
        return gfx::FontWeight::Medium;
    if (text == "300" || text == "200" || text == "100")
        return gfx::FontWeight::Light;
    return gfx::FontWeight::Regular;
}

gfx::TextAlignment alignmentFrom(const fnd::Value& v)
{
    auto text = v.stringValue();
    // Only "center" and "right" are recognised. Every other string, "justify" included, aligns
    // left.
    return text == "center" ? gfx::TextAlignment::Center : text == "right" ? gfx::TextAlignment::Right : gfx::TextAlignment::Left;
}

// Text views keep their font parts apart so that size and weight can come in any order.
struct FontParts {
    // These defaults match the fallback the fontSize setter uses for a non-positive size.
    double size { 14 };
    gfx::FontWeight weight { gfx::FontWeight::Regular };
    gfx::Font font() const { return gfx::Font::systemFontOfSize(size, weight); }
};

// The protected constructor and the friend declaration mean instances come only from
// ui::View::make. The Text setters rely on that class being ScriptLabel.
class ScriptLabel : public ui::Label {
public:
    FontParts parts;

protected:
    ScriptLabel() = default;
    friend class ui::View;
};

class TextManager : public ViewManager {
public:
    TextManager()
    {
        addProperty("text", [](ui::View& v, const fnd::Value& value) { static_cast<ui::Label&>(v).setText(value.stringValue()); });
        addProperty("color", [](ui::View& v, const fnd::Value& value) {
            if (auto c = colorFromScript(value))
                static_cast<ui::Label&>(v).setTextColor(*c);
        });
        addProperty("fontSize", [](ui::View& v, const fnd::Value& value) {
            auto& label = static_cast<ScriptLabel&>(v);
            // A missing, zero or negative size falls back to 14. Both fontSize and fontWeight
            // rebuild the font from the stored parts, so a weight set after a size keeps that
            // size, and the reverse.
            label.parts.size = value.doubleValue() > 0 ? value.doubleValue() : 14;
            label.setFont(label.parts.font());
        });
        addProperty("fontWeight", [](ui::View& v, const fnd::Value& value) {
            auto& label = static_cast<ScriptLabel&>(v);
            label.parts.weight = weightFrom(value);
            label.setFont(label.parts.font());
        });
        addProperty("textAlign", [](ui::View& v, const fnd::Value& value) { static_cast<ui::Label&>(v).setTextAlignment(alignmentFrom(value)); });
        addProperty("numberOfLines", [](ui::View& v, const fnd::Value& value) { static_cast<ui::Label&>(v).setNumberOfLines(value.intValue()); });
    }
    std::string moduleName() const override { return "Text"; }
    std::shared_ptr<ui::View> view() override
    {
        // This must be ScriptLabel, not a plain ui::Label, because the fontSize and fontWeight
        // setters cast to ScriptLabel to reach its parts.
        auto label = ui::View::make<ScriptLabel>({});
        label->setNumberOfLines(0);
        label->setFont(label->parts.font());
        label->setTextColor(gfx::Color::fromHex(0x333333));
        return label;
    }
    bool measuresItself() const override { return true; }
    gfx::Size measure(ui::View& v, double availableWidth) override
    {
        // An infinite available width is replaced by 100000 so sizeThatFits always gets a finite
        // width. The result is rounded up, for example 57.2 by 16.8 becomes 58 by 17.
        auto size = static_cast<ui::Label&>(v).sizeThatFits({ std::isinf(availableWidth) ? 100000.0 : availableWidth, 100000.0 });
        return { std::ceil(size.width), std::ceil(size.height) };
    }
};

class ImageManager : public ViewManager {
public:
    ImageManager()
    {
        addProperty("source", [](ui::View& v, const fnd::Value& value) {
            // The source may be a dictionary with a "uri" member or a plain string. Every set
            // starts a new load through UIManager::loadImage.
            auto uri = value.isDictionary() ? value["uri"].stringValue() : value.stringValue();
            UIManager::loadImage(static_cast<ui::ImageView&>(v), uri);
        });
        addProperty("resizeMode", [](ui::View& v, const fnd::Value& value) {
            // "contain" fits and "stretch" fills. Anything else, "cover" included, aspect-fills,
            // which is the same mode view() starts with.
            auto mode = value.stringValue();
            v.setContentMode(mode == "contain" ? ui::ContentMode::ScaleAspectFit : mode == "stretch" ? ui::ContentMode::ScaleToFill
                                                                                                      : ui::ContentMode::ScaleAspectFill);
        });
    }
    std::string moduleName() const override { return "Image"; }
    std::shared_ptr<ui::View> view() override
    {
        auto image = ui::ImageView::create();
        image->setContentMode(ui::ContentMode::ScaleAspectFill);
        // Clipping keeps the overflow of an aspect-filled picture inside the view's bounds.
        image->setClipsToBounds(true);
        return image;
    }
};

class ScriptScrollView : public ui::ScrollView {
public:
    ViewManager::EventSender send;

protected:
    ScriptScrollView() = default;
    friend class ui::View;
    void sendDidScroll() override
    {
        // The base behaviour runs first. The "scroll" event is sent only once connectEvents has
        // set send, and it carries the offset, the content height and the visible height.
        ui::ScrollView::sendDidScroll();
        if (send) {
            auto offset = contentOffset();
            send("scroll", fnd::Value::dictionary({ { "x", offset.x }, { "y", offset.y }, { "contentHeight", contentSize().height },
                                   { "height", bounds().height() } }));
        }
    }
};

class ScrollViewManager : public ViewManager {
public:
    ScrollViewManager()
    {
        addProperty("showsVerticalScrollIndicator", [](ui::View& v, const fnd::Value& value) {
            static_cast<ui::ScrollView&>(v).setShowsVerticalScrollIndicator(value.boolValue());
        });
    }
    std::string moduleName() const override { return "ScrollView"; }
    std::shared_ptr<ui::View> view() override
    {
        auto scroll = ui::View::make<ScriptScrollView>({});
        scroll->setAlwaysBounceVertical(true);
        return scroll;
    }
    void connectEvents(ui::View& v, EventSender send) override { static_cast<ScriptScrollView&>(v).send = std::move(send); }
    bool scrollsContent() const override { return true; }
};

class TextInputManager : public ViewManager {
public:
    TextInputManager()
    {
        addProperty("value", [](ui::View& v, const fnd::Value& value) {
            auto& field = static_cast<ui::TextField&>(v);
            auto text = value.stringValue();
            // The field is set only when the text differs, so a script that sends back the value
            // it just received from changeText does not replace the field's text with the same
            // string.
            if (field.text() != text)
                field.setText(text);
        });
        addProperty("placeholder", [](ui::View& v, const fnd::Value& value) { static_cast<ui::TextField&>(v).setPlaceholder(value.stringValue()); });
        addProperty("color", [](ui::View& v, const fnd::Value& value) {
            if (auto c = colorFromScript(value))
                static_cast<ui::TextField&>(v).setTextColor(*c);
        });
        addProperty("fontSize", [](ui::View& v, const fnd::Value& value) {
            // Unlike Text, only the size is settable here, always with the default weight. A
            // non-positive size falls back to 14.
            static_cast<ui::TextField&>(v).setFont(gfx::Font::systemFontOfSize(value.doubleValue() > 0 ? value.doubleValue() : 14));
        });
        addProperty("secureTextEntry", [](ui::View& v, const fnd::Value& value) { static_cast<ui::TextField&>(v).setSecureTextEntry(value.boolValue()); });
        addProperty("clearButtonMode", [](ui::View& v, const fnd::Value& value) {
            // Only "while-editing" shows the clear button. Every other value hides it.
            static_cast<ui::TextField&>(v).setClearButtonMode(value.stringValue() == "while-editing" ? ui::TextFieldViewMode::WhileEditing
                                                                                                     : ui::TextFieldViewMode::Never);
        });
    }
    std::string moduleName() const override { return "TextInput"; }
    std::shared_ptr<ui::View> view() override
    {
        auto field = ui::TextField::create();
        field->setFont(gfx::Font::systemFontOfSize(14));
        return field;
    }
    bool measuresItself() const override { return true; }
    gfx::Size measure(ui::View& v, double availableWidth) override
    {
        auto size = static_cast<ui::TextField&>(v).sizeThatFits({ availableWidth, 100000.0 });
        // With a finite width the field takes the whole available width and only its height comes
        // from sizeThatFits. With an infinite width its own width is rounded up.
        return { std::isinf(availableWidth) ? std::ceil(size.width) : availableWidth, std::ceil(size.height) };
    }
    void connectEvents(ui::View& v, EventSender send) override
    {
        auto& field = static_cast<ui::TextField&>(v);
        // Each target keeps its own copy of send. changeText fires on every edit and submitEditing
        // on end-on-exit, and both carry the field's current text.
        field.addTarget([send](ui::Control& c) { send("changeText", fnd::Value::dictionary({ { "text", static_cast<ui::TextField&>(c).text() } })); },
            ui::ControlEventEditingChanged);
        field.addTarget([send](ui::Control& c) { send("submitEditing", fnd::Value::dictionary({ { "text", static_cast<ui::TextField&>(c).text() } })); },
            ui::ControlEventEditingDidEndOnExit);
    }
};

// A bare ui::Control that Touchable views are made from. Its constructor is reachable only through
// ui::View::make.
class Touchable : public ui::Control {
protected:
    Touchable() = default;
    friend class ui::View;
};

class TouchableManager : public ViewManager {
public:
    std::string moduleName() const override { return "Touchable"; }
    std::shared_ptr<ui::View> view() override { return ui::View::make<Touchable>({}); }
    void connectEvents(ui::View& v, EventSender send) override
    {
        // Every touch that ends inside the control sends "press" with an empty body.
        static_cast<ui::Control&>(v).addTarget([send](ui::Control&) { send("press", {}); }, ui::ControlEventTouchUpInside);
    }
};

class PlainViewManager : public ViewManager {
public:
    // Every other behaviour is the ViewManager default: a view from ui::View::create and no
    // properties of its own.
    std::string moduleName() const override { return "View"; }
};

} // namespace

std::map<std::string, std::shared_ptr<ViewManager>, std::less<>> makeBuiltinViewManagers()
{
    std::map<std::string, std::shared_ptr<ViewManager>, std::less<>> managers;
    for (std::shared_ptr<ViewManager> manager : std::initializer_list<std::shared_ptr<ViewManager>> {
             std::make_shared<PlainViewManager>(), std::make_shared<TextManager>(), std::make_shared<ImageManager>(),
             std::make_shared<ScrollViewManager>(), std::make_shared<TextInputManager>(), std::make_shared<TouchableManager>() })
        managers.emplace(manager->moduleName(), manager);
    return managers;
}

}
