#pragma once

#include "core/QVInspectingModel.h"

#include "platform/foundation/Properties.h"
#include "platform/foundation/Value.h"
#include "platform/rx/Signal.h"

#include <memory>
#include <string>
#include <string_view>

// Base of the view models and most data models. A model class lists its properties with
// CM_PROPERTIES (naming QVBaseViewModel or another model as its superclass), defines them with
// CM_DEFINE_CLASS in its .cpp, and is filled from server JSON by initWithInfo():
//
//   class QVBrandViewModel : public QVBaseViewModel {
//   public:
//       CM_PROPERTIES(QVBrandViewModel, QVBaseViewModel,
//           (std::optional<std::string>, brandName, setBrandName),
//           (int64_t, categoryId, setCategoryId),
//           (std::optional<fnd::Date>, updateTime, setUpdateTime));
//       fnd::Value defaultValue() const override;                                   // optional
//       fnd::Value convertValue(const fnd::Value&, const std::string& name) override; // optional
//   };
//
//   auto brand = QVBaseViewModel::initWithInfo<QVBrandViewModel>(json);
//
// Only the properties that the class itself declares are mapped, never those of its
// superclasses. Use std::optional<std::string> / std::optional<fnd::Date> for properties that
// may be nil (they are cleared by a nil value and left out of convertToDic()).
class QVBaseViewModel : public fnd::Object, public QVInspectingModel {
public:
    CM_PROPERTIES(QVBaseViewModel, fnd::Object);

    // Made with std::make_shared (or a subclass's own create()). The base deliberately has no
    // create(): a subclass without one would inherit it, and the class registry would then make
    // plain QVBaseViewModels under the subclass's name. A subclass that defines create() returns
    // its own type, and its own subclasses define theirs.
    QVBaseViewModel() = default;

    // A new T (T::create(), else its default constructor) filled by setupWithInfo(info).
    template<class T>
    static std::shared_ptr<T> initWithInfo(const fnd::Value& info)
    {
        std::shared_ptr<T> object;
        if constexpr (requires { { T::create() } -> std::convertible_to<std::shared_ptr<T>>; })
            object = T::create();
        else
            object = std::make_shared<T>();
        object->setupWithInfo(info);
        return object;
    }
    // The same for a class known by name (route dictionaries); nullptr when the name is not a
    // registered model class.
    static std::shared_ptr<QVBaseViewModel> initWithInfo(std::string_view className, const fnd::Value& info);

    // Fills each of the class's own properties from the info: a dictionary (its member of the
    // property's name), a reference to another object (its getter of that name), or anything else
    // (nothing). A missing value takes the class's default; the value then passes convertValue();
    // nil leaves the property as it is; text for a date property is read as "yyyy-MM-dd HH:mm:ss"
    // in local time (unreadable text gives nil); values the property cannot hold are skipped.
    // Subclasses may override it to do more after the mapping, and call it to refill an object.
    virtual void setupWithInfo(const fnd::Value& info);

    // Property name -> default for missing members; absent (no defaults) here. Read once per
    // class, from the first object of the class that setupWithInfo() fills, and kept: the
    // defaults belong to the class and do not depend on the object's state.
    virtual fnd::Value defaultValue() const;
    // The value to store for a property, or absent to leave the property untouched; the value
    // unchanged here.
    virtual fnd::Value convertValue(const fnd::Value& value, const std::string& propertyName);

    // The class's own properties whose values are not nil (scalars always, as numbers).
    fnd::Value convertToDic() const;

    // A debugging aid: fails 1.0 s after subscription with domain "Cratemill", code 8888 and the
    // description "<class name> Test Error...".
    rx::Signal<fnd::Value> debugErrorSignal() const;
};
