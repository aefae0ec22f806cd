#pragma once

#include "account/QVAddressViewModel.h"
#include "core/QVBaseViewModel.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/rx/Command.h"
#include "platform/rx/Lifetime.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

// Posted (no object, no user info) after every successful change a book model makes.
inline constexpr const char* kAddressChangeNotification = "kAddressChangeNotification";

// The store's book of delivery addresses and its default address, the one an order goes to.
// The default is remembered per signed-in user ("kDefaultAddressKey_<user id>" in user defaults):
// on load, the entry with the saved id, else the first entry; after an add, the new address; after
// an edit, the edited one; after deleting the default, the first remaining entry (each of these
// three is saved). A choice made with selectDefaultAddress lasts only as long as this model.
// As long as the book changes only through these Commands, exactly the default entry is marked
// isDefaultAddress. A failed request changes nothing and announces nothing; its error goes to the
// Command's errors. Main thread only.
class QVAddressManagerViewModel : public QVBaseViewModel {
public:
    using Addresses = std::vector<std::shared_ptr<QVAddressViewModel>>;
    // The address and the form of the edit screen: "infoId", "contacts", "tel", "address" and
    // "isUpdate" ("true").
    using EditInput = std::tuple<std::shared_ptr<QVAddressViewModel>, fnd::Value>;

    using LoadCommand = rx::Command<fnd::Value, fnd::Value>;
    using SelectCommand = rx::Command<std::shared_ptr<QVAddressViewModel>, fnd::Value>;
    using EditCommand = rx::Command<EditInput, fnd::Value>;
    using AddCommand = rx::Command<fnd::Value, fnd::Value>;
    using DeleteCommand = rx::Command<std::int64_t, fnd::Value>;

    CM_PROPERTIES(QVAddressManagerViewModel, QVBaseViewModel,
        (accessor, Addresses, addressBook, setAddressBook),
        (std::shared_ptr<QVAddressViewModel>, defaultAddress, setDefaultAddress));

    static std::shared_ptr<QVAddressManagerViewModel> create()
    {
        return std::shared_ptr<QVAddressManagerViewModel>(new QVAddressManagerViewModel);
    }

    // The addresses in server order; empty while there is no book (see hasAddressBook()).
    const Addresses& addressBook() const;
    void setAddressBook(Addresses book) { m_addressBook = std::move(book); }
    // NO until the first successful load or the first added address.
    bool hasAddressBook() const { return m_addressBook.has_value(); }

    // Each Command is made on first use and kept.
    // Input ignored. GET the book; the execution sends the reply's list (absent when it has none).
    std::shared_ptr<LoadCommand> addresses();
    // Makes an address of the book the default for now (not saved); completes at once.
    std::shared_ptr<SelectCommand> selectDefaultAddress();
    // Saves the form; the address takes its texts and becomes the saved default.
    std::shared_ptr<EditCommand> editAddress();
    // Adds an address from a form of "contacts", "tel" and "address"; it is appended with the
    // reply's "infoId" and becomes the saved default.
    std::shared_ptr<AddCommand> addAddress();
    // Deletes the address of that id; deleting the default makes the first remaining entry the
    // saved default (nil and 0 when none is left).
    std::shared_ptr<DeleteCommand> delAddress();

    // One value per "kAddressChangeNotification" posted by any book model. It starts observing on
    // its first subscription and hands every later subscriber all posts seen since then, then the
    // later ones; it ends with this model.
    rx::Signal<fnd::Notification> addressChangeSignal();

protected:
    QVAddressManagerViewModel() = default;

private:
    std::weak_ptr<QVAddressManagerViewModel> weakSelf();
    void loaded(const fnd::Value& list, std::int64_t savedId);
    void makeDefault(const std::shared_ptr<QVAddressViewModel>& address);
    void edited(const std::shared_ptr<QVAddressViewModel>& address, const fnd::Value& form);
    void added(const fnd::Value& form, const fnd::Value& reply);
    void deleted(std::int64_t addressId);
    static void saveDefault(std::int64_t addressId);
    static void announceChange();

    std::optional<Addresses> m_addressBook;
    std::shared_ptr<LoadCommand> m_addresses;
    std::shared_ptr<SelectCommand> m_selectDefaultAddress;
    std::shared_ptr<EditCommand> m_editAddress;
    std::shared_ptr<AddCommand> m_addAddress;
    std::shared_ptr<DeleteCommand> m_delAddress;
    std::optional<rx::Signal<fnd::Notification>> m_addressChangeSignal;
    rx::Lifetime m_lifetime;
};
