/*
 * Holds the book of addresses and its default, and changes both only through Commands made on
 * first use. Each Command sends a request and, through doNext, runs a private handler (loaded,
 * edited, added or deleted) on the reply's value before the execution passes it on. The handler
 * rebuilds or edits m_addressBook, moves the default with makeDefault, sometimes saves its id, and
 * posts kAddressChangeNotification. The handlers capture a weak self, so a reply arriving after
 * the model is gone changes nothing.
 */
#include "account/QVAddressManagerViewModel.h"

#include "core/QVServerNumbers.h"
#include "net/QVAccountService.h"
#include "platform/rx/NotificationSignal.h"

CM_DEFINE_CLASS(QVAddressManagerViewModel)

const QVAddressManagerViewModel::Addresses& QVAddressManagerViewModel::addressBook() const
{
    // A static empty vector keeps the returned reference valid when there is no book.
    static const Addresses none;
    return m_addressBook ? *m_addressBook : none;
}

std::weak_ptr<QVAddressManagerViewModel> QVAddressManagerViewModel::weakSelf()
{
    return std::static_pointer_cast<QVAddressManagerViewModel>(shared_from_this());
}

std::shared_ptr<QVAddressManagerViewModel::LoadCommand> QVAddressManagerViewModel::addresses()
{
    if (m_addresses)
        return m_addresses;
    auto weak = weakSelf();
    m_addresses = LoadCommand::create([weak](const fnd::Value&) {
        // Deferred so the saved default id is read at each execution, not once when the Command is
        // built.
        return rx::Signal<fnd::Value>::defer([weak] {
            std::int64_t savedId = QVAccountService::defaultAddressId();
            return QVAccountService::addresses().doNext([weak, savedId](const fnd::Value& list) {
                if (auto self = weak.lock())
                    self->loaded(list, savedId);
            });
        });
    });
    return m_addresses;
}

void QVAddressManagerViewModel::loaded(const fnd::Value& list, std::int64_t savedId)
{
    Addresses book;
    if (list.isArray()) {
        for (auto& entry : list.items()) {
            auto address = QVBaseViewModel::initWithInfo<QVAddressViewModel>(entry);
            book.push_back(address);
            auto current = defaultAddress();
            // On a model without a default: saved id 0 makes the first entry the default; saved id
            // 7 with ids 3, 7 and 9 makes entry 7 the default.
            if (savedId == 0 && !current)
                makeDefault(address);
            else if (address->infoId() == savedId)
                makeDefault(address);
        }
    }
    if (book.empty()) {
        // An empty book has no default.
        if (auto current = defaultAddress())
            current->setIsDefaultAddress(false);
        setDefaultAddress(nullptr);
    } else if (!defaultAddress()) {
        // No entry matched the saved id, for example saved 5 with ids 3 and 7, so entry 3 becomes
        // the default.
        makeDefault(book.front());
    }
    m_addressBook = std::move(book);
    announceChange();
}

void QVAddressManagerViewModel::makeDefault(const std::shared_ptr<QVAddressViewModel>& address)
{
    // Unmarking the old default before marking the new one keeps a single entry marked; a null
    // address only clears the mark.
    if (auto current = defaultAddress())
        current->setIsDefaultAddress(false);
    if (address)
        address->setIsDefaultAddress(true);
    setDefaultAddress(address);
}

std::shared_ptr<QVAddressManagerViewModel::SelectCommand> QVAddressManagerViewModel::selectDefaultAddress()
{
    if (m_selectDefaultAddress)
        return m_selectDefaultAddress;
    auto weak = weakSelf();
    m_selectDefaultAddress = SelectCommand::create([weak](const std::shared_ptr<QVAddressViewModel>& address) {
        if (auto self = weak.lock()) {
            self->makeDefault(address);
            announceChange();
        }
        return rx::Signal<fnd::Value>::empty();
    });
    return m_selectDefaultAddress;
}

std::shared_ptr<QVAddressManagerViewModel::EditCommand> QVAddressManagerViewModel::editAddress()
{
    if (m_editAddress)
        return m_editAddress;
    auto weak = weakSelf();
    m_editAddress = EditCommand::create([weak](const EditInput& input) {
        auto& [address, form] = input;
        // An edit goes through the same request as an add, carrying the form from the edit screen.
        return QVAccountService::addAddress(form).doNext([weak, address, form](const fnd::Value&) {
            if (auto self = weak.lock())
                self->edited(address, form);
        });
    });
    return m_editAddress;
}

void QVAddressManagerViewModel::edited(const std::shared_ptr<QVAddressViewModel>& address, const fnd::Value& form)
{
    // With no address the request still went out, but nothing changes locally and nothing is
    // announced.
    if (!address)
        return;
    address->setContacts(form["contacts"].asString());
    address->setTel(form["tel"].asString());
    address->setAddress(form["address"].asString());
    makeDefault(address);
    saveDefault(address->infoId());
    announceChange();
}

std::shared_ptr<QVAddressManagerViewModel::AddCommand> QVAddressManagerViewModel::addAddress()
{
    if (m_addAddress)
        return m_addAddress;
    auto weak = weakSelf();
    m_addAddress = AddCommand::create([weak](const fnd::Value& form) {
        return QVAccountService::addAddress(form).doNext([weak, form](const fnd::Value& reply) {
            if (auto self = weak.lock())
                self->added(form, reply);
        });
    });
    return m_addAddress;
}

void QVAddressManagerViewModel::added(const fnd::Value& form, const fnd::Value& reply)
{
    // The new entry is built from the submitted form; only its id is taken from the reply.
    auto address = QVBaseViewModel::initWithInfo<QVAddressViewModel>(form);
    // The new address is saved as the user's default only under the id the server gave it: a
    // reply with a damaged "infoId" leaves the saved default as it was, and the new address is
    // the default of this book only, as a choice in the list would be.
    auto id = QVServerId(reply["infoId"]);
    address->setInfoId(id.value_or(0));
    makeDefault(address);
    // Adding to a never-loaded model creates the book, so hasAddressBook turns true.
    if (!m_addressBook)
        m_addressBook.emplace();
    m_addressBook->push_back(address);
    if (id)
        saveDefault(*id);
    announceChange();
}

std::shared_ptr<QVAddressManagerViewModel::DeleteCommand> QVAddressManagerViewModel::delAddress()
{
    if (m_delAddress)
        return m_delAddress;
    auto weak = weakSelf();
    m_delAddress = DeleteCommand::create([weak](const std::int64_t& addressId) {
        return QVAccountService::delAddress(addressId).doNext([weak, addressId](const fnd::Value&) {
            if (auto self = weak.lock())
                self->deleted(addressId);
        });
    });
    return m_delAddress;
}

void QVAddressManagerViewModel::deleted(std::int64_t addressId)
{
    if (m_addressBook) {
        for (auto it = m_addressBook->begin(); it != m_addressBook->end(); ++it) {
            // Only the first entry with that id is removed.
            if ((*it)->infoId() == addressId) {
                m_addressBook->erase(it);
                break;
            }
        }
    }
    auto current = defaultAddress();
    // No default compares as id 0. For example, deleting id 7 while 7 is the default, with 3 and 9
    // left, makes 3 the default and saves 3; with none left the default is null and 0 is saved.
    if ((current ? current->infoId() : 0) == addressId) {
        auto next = addressBook().empty() ? nullptr : addressBook().front();
        makeDefault(next);
        saveDefault(next ? next->infoId() : 0);
    }
    announceChange();
}

void QVAddressManagerViewModel::saveDefault(std::int64_t addressId)
{
    // The subscription has no handlers, so the result and any error are ignored.
    QVAccountService::saveDefaultAddressId(addressId).subscribe({}, {}, {});
}

void QVAddressManagerViewModel::announceChange()
{
    fnd::NotificationCenter::defaultCenter().postNotificationName(kAddressChangeNotification);
}

rx::Signal<fnd::Notification> QVAddressManagerViewModel::addressChangeSignal()
{
    // Built once, so every caller shares one replaying signal tied to this model's lifetime.
    if (!m_addressChangeSignal)
        m_addressChangeSignal = rx::notificationSignal(kAddressChangeNotification).takeUntil(m_lifetime).replayLazily();
    return *m_addressChangeSignal;
}
