/*
 * Runs the address form. viewDidLoad picks add or edit mode from the view model, fills and styles
 * the outlets, subscribes to text changes to keep Save's enabled state current, and wires both
 * buttons before calling bindViewModel. bindViewModel subscribes to the book's edit, add and
 * delete Commands. Every subscription goes into m_bindings, which the destructor disposes, and
 * every callback holds the controller weakly. Save and delete show a HUD and execute a Command;
 * observe sends each execution's first value to succeeded and each error to failed, and both of
 * those hide the HUD.
 */
#include "account/QVAddressEditController.h"

#include "platform/kit/ProgressHUD.h"
#include "platform/ui/NavigationController.h"
#include "ui/AlertViewManager.h"
#include "ui/QVHelper.h"
#include "ui/Toast.h"
#include "ui/UIColor+TRBK.h"

CM_DEFINE_CLASS(QVAddressEditController)

std::shared_ptr<QVAddressEditController> QVAddressEditController::create()
{
    return std::shared_ptr<QVAddressEditController>(new QVAddressEditController);
}

QVAddressEditController::~QVAddressEditController()
{
    // Ends every text and Command subscription so none outlives the controller.
    m_bindings->dispose();
}

void QVAddressEditController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    auto address = viewModel();
    setTitle(address ? "编辑收货地址" : "新增收货地址");

    auto contacts = contactsTextField();
    auto tel = telTextField();
    auto text = addressTextView();
    for (auto field : { contacts, tel }) {
        if (field)
            field->setTintColor(C6());
    }
    if (text) {
        text->setTintColor(C6());
        text->setPlaceholder(std::string(AddressPlaceholder));
        text->setPlaceholderColor(C4());
    }
    if (address) {
        if (contacts)
            contacts->setText(address->contacts().value_or(""));
        if (tel)
            tel->setText(address->tel().value_or(""));
        if (text)
            text->setText(address->address().value_or(""));
    } else {
        // In add mode, setting both constants to 0 collapses the delete button's height and the
        // spacing above it, and the button is also hidden.
        if (m_deleteBtnHeight)
            m_deleteBtnHeight->setConstant(0);
        if (m_topHeight)
            m_topHeight->setConstant(0);
        if (auto del = delBtn())
            del->setHidden(true);
    }

    // shared_from_this() needs the controller to be held by a shared_ptr, which create() provides.
    std::weak_ptr<QVAddressEditController> weak = std::static_pointer_cast<QVAddressEditController>(shared_from_this());
    auto typed = [weak](const std::string&) {
        if (auto self = weak.lock())
            self->updateSaveEnabled();
    };
    for (auto field : { contacts, tel }) {
        if (field)
            m_bindings->add(field->rac_textSignal().subscribeNext(typed));
    }
    if (text)
        m_bindings->add(text->rac_textSignal().subscribeNext(typed));
    // Sets the initial state so Save matches the prefilled texts in edit mode without waiting for
    // an edit.
    updateSaveEnabled();

    if (auto save = saveBtn()) {
        save->addTarget(weak, [weak](ui::Control&) {
            if (auto self = weak.lock())
                self->onSaveAction();
        }, ui::ControlEventTouchUpInside);
    }
    if (auto del = delBtn()) {
        del->addTarget(weak, [weak](ui::Control&) {
            if (auto self = weak.lock())
                self->onDeleteAction();
        }, ui::ControlEventTouchUpInside);
    }
    bindViewModel();
}

void QVAddressEditController::updateSaveEnabled()
{
    auto save = saveBtn();
    if (!save)
        return;
    auto contacts = contactsTextField();
    auto tel = telTextField();
    auto text = addressTextView();
    // Blanks count as content: the texts are not trimmed.
    save->setEnabled(contacts && !contacts->text().empty() && tel && !tel->text().empty() && text && !text->text().empty());
}

// Works for any Command pointer with executionSignals() and errors(). The notice and title are
// copied into strings because the closures outlive this call.
template<class CommandPtr>
void QVAddressEditController::observe(const CommandPtr& command, const char* notice, const char* failureTitle)
{
    std::weak_ptr<QVAddressEditController> weak = std::static_pointer_cast<QVAddressEditController>(shared_from_this());
    std::string text = notice;
    m_bindings->add(command->executionSignals().subscribeNext([weak, text](const rx::Signal<fnd::Value>& execution) {
        auto self = weak.lock();
        if (!self)
            return;
        // The execution Signals end quietly on a failure (which goes to errors): the reply is the
        // success.
        auto done = std::make_shared<bool>(false);
        self->m_bindings->add(execution.subscribeNext([weak, text, done](const fnd::Value&) {
            auto self = weak.lock();
            if (!self || *done)
                return;
            *done = true;
            self->succeeded(text);
        }));
    }));
    std::string title = failureTitle;
    m_bindings->add(command->errors().subscribeNext([weak, title](const fnd::Error& error) {
        if (auto self = weak.lock())
            self->failed(title, error);
    }));
}

void QVAddressEditController::bindViewModel()
{
    QVBaseViewController::bindViewModel();
    auto book = addressManagerViewModel();
    // Without a book, no Command is observed and onSaveAction returns early.
    if (!book)
        return;
    observe(book->editAddress(), "修改成功", "地址修改失败, 请稍后重试");
    observe(book->addAddress(), "添加成功", "地址添加失败, 请稍后重试");
    observe(book->delAddress(), "删除成功", "地址删除失败, 请稍后重试");
}

void QVAddressEditController::onSaveAction()
{
    auto book = addressManagerViewModel();
    auto contacts = contactsTextField();
    auto tel = telTextField();
    auto text = addressTextView();
    if (!book || !contacts || !tel || !text)
        return;
    // Ends editing before the HUD is shown over the view.
    view()->endEditing(true);
    kit::ProgressHUD::showHUDAddedTo(view(), true);
    if (auto address = viewModel()) {
        // Besides the three texts, edit sends the address's infoId and an isUpdate flag as the
        // string "true".
        auto form = fnd::Value::dictionary({
            { "infoId", address->infoId() },
            { "contacts", contacts->text() },
            { "tel", tel->text() },
            { "address", text->text() },
            { "isUpdate", "true" },
        });
        // The edit Command takes the existing view model together with the form.
        book->editAddress()->execute(QVAddressManagerViewModel::EditInput { address, form });
    } else {
        auto form = fnd::Value::dictionary({
            { "contacts", contacts->text() },
            { "tel", tel->text() },
            { "address", text->text() },
        });
        book->addAddress()->execute(form);
    }
}

void QVAddressEditController::onDeleteAction()
{
    auto address = viewModel();
    if (!address)
        return;
    std::weak_ptr<QVAddressEditController> weak = std::static_pointer_cast<QVAddressEditController>(shared_from_this());
    // The delete Command runs only from the confirm closure; cancelling runs the empty closure and
    // leaves the form unchanged.
    QVHelper::alertManagerWithTitle("确定删除地址", std::nullopt, "确定", std::string("取消"), [weak] {
        auto self = weak.lock();
        // The controller may be gone by the time the alert is answered, so the weak reference is
        // checked before anything is looked up.
        auto book = self ? self->addressManagerViewModel() : nullptr;
        auto address = self ? self->viewModel() : nullptr;
        if (!book || !address)
            return;
        kit::ProgressHUD::showHUDAddedTo(self->view(), true);
        book->delAddress()->execute(address->infoId());
    }, {}, sharedController());
}

void QVAddressEditController::succeeded(const std::string& notice)
{
    kit::ProgressHUD::hideAllHUDsForView(view(), true);
    Toast::show(notice);
    if (auto navigation = navigationController())
        navigation->popViewController(true);
}

void QVAddressEditController::failed(const std::string& title, const fnd::Error& error)
{
    kit::ProgressHUD::hideAllHUDsForView(view(), true);
    // The alert body is the error's localized description from userInfo; the title is the message
    // passed to observe for that Command.
    const fnd::Value& description = error.userInfo()[fnd::NSLocalizedDescriptionKey];
    auto alert = AlertViewManager::initAsAlertWithTitle(title, description.asString());
    alert->addAction(AlertAction::actionWithTitle("确定", ui::AlertActionStyle::Default));
    alert->showInController(sharedController());
}
