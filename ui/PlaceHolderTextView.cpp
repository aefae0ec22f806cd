/*
 * Extends a text view with a placeholder label that sits behind the text and fades out while any
 * text or marked text is present. The label is made lazily by the first setPlaceholder, and during
 * layout its frame follows the container inset. Text changes arrive in two ways: through a
 * notification observer registered at creation and removed in the destructor, and through the
 * overridden text setters.
 */
#include "ui/PlaceHolderTextView.h"

#include "ui/NSString+SafeFontSize.h"

CM_DEFINE_CLASS(PlaceHolderTextView)

std::shared_ptr<PlaceHolderTextView> PlaceHolderTextView::create(const gfx::Rect& frame)
{
    return View::make<PlaceHolderTextView>(frame);
}

void PlaceHolderTextView::didCreate()
{
    TextView::didCreate();
    constructTextView();
}

PlaceHolderTextView::~PlaceHolderTextView()
{
    // Unregisters the token so the notification center stops calling the block once the view is
    // gone.
    fnd::NotificationCenter::defaultCenter().removeObserver(m_textObserver);
}

void PlaceHolderTextView::constructTextView()
{
    // Any text view's change sets it off; the check reads this view's own text.
    std::weak_ptr<PlaceHolderTextView> weak = std::static_pointer_cast<PlaceHolderTextView>(sharedView());
    m_textObserver = fnd::NotificationCenter::defaultCenter().addObserverForName(TextDidChangeNotification, {}, weak,
        [weak](const fnd::Notification&) {
            if (auto self = weak.lock())
                self->textChanged();
        });
}

void PlaceHolderTextView::initPlaceHolder()
{
    m_placeholderLabel = ui::Label::create();
    m_placeholderLabel->setNumberOfLines(0);
    m_placeholderLabel->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    m_placeholderLabel->setBackgroundColor(gfx::Color::clear());
    // The font is copied once, when the label is created.
    m_placeholderLabel->setFont(font());
    m_placeholderLabel->setTextColor(m_placeholderColor.value_or(gfx::Color::lightGray()));
    // Index 0 puts the label below every other subview, behind the text.
    insertSubview(m_placeholderLabel, 0);
}

void PlaceHolderTextView::setPlaceholder(std::optional<std::string> placeholder)
{
    m_placeholder = std::move(placeholder);
    if (!m_placeholderLabel)
        initPlaceHolder();
    m_placeholderLabel->setText(m_placeholder.value_or(""));
    // Laid out at once so the label's frame fits the new text.
    setNeedsLayout();
    layoutIfNeeded();
}

void PlaceHolderTextView::setPlaceholderColor(std::optional<gfx::Color> color)
{
    // Nullopt means the default light gray.
    if (color == m_placeholderColor)
        return;
    m_placeholderColor = color;
    if (m_placeholderLabel)
        m_placeholderLabel->setTextColor(color.value_or(gfx::Color::lightGray()));
}

void PlaceHolderTextView::setText(std::string text)
{
    TextView::setText(std::move(text));
    // Re-checks after the base class has changed the text, so changes made from code fade the
    // placeholder too.
    textChanged();
}

void PlaceHolderTextView::setMarkedText(const std::string& text, std::size_t cursor)
{
    TextView::setMarkedText(text, cursor);
    textChanged();
}

void PlaceHolderTextView::unmarkText()
{
    TextView::unmarkText();
    textChanged();
}

void PlaceHolderTextView::textChanged()
{
    // Without a non-empty placeholder or a label, the alpha is left as it is.
    if (!m_placeholder || m_placeholder->empty() || !m_placeholderLabel)
        return;
    auto label = m_placeholderLabel;
    // Marked text counts, so composing with an input method hides the placeholder before any text
    // is committed.
    double alpha = text().empty() && markedText().empty() ? 1 : 0;
    View::animate(HintAnimationDuration, [label, alpha] { label->setAlpha(alpha); });
}

double PlaceHolderTextView::usableWidth() const
{
    auto inset = textContainerInset();
    return bounds().width() - inset.left - inset.right;
}

void PlaceHolderTextView::layoutSubviews()
{
    TextView::layoutSubviews();
    if (!m_placeholderLabel)
        return;
    auto inset = textContainerInset();
    double width = usableWidth();
    // The height comes from the placeholder word-wrapped at the usable width; for example, 300
    // wide minus insets of 8 and 8 gives 284.
    double height = safeSizeWithFont(m_placeholder.value_or(""), font(), width).height;
    m_placeholderLabel->setFrame({ inset.left + HintLeftPadding, inset.top, width, height });
}

void PlaceHolderTextView::setTextContainerInset(const gfx::EdgeInsets& inset)
{
    TextView::setTextContainerInset(inset);
    setNeedsLayout();
    layoutIfNeeded();
}
