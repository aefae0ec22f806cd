#pragma once

#include "core/QVBaseViewModel.h"
#include "core/QVControllerProtocol.h"

#include "platform/foundation/Properties.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>

// Posted on the default centre once per appearance of every controller (screens and the
// platform's containers), right after its viewWillAppear, with its class name as the object.
inline constexpr const char* kQVViewWillAppearNotifiation = "kQVViewWillAppearNotifiation";
// Makes every controller post kQVViewWillAppearNotifiation; once at start-up.
void installViewWillAppearNotification();

// Base of the screen controllers: it holds the screen's view model and defines the hooks that
// screens fill; it does no work of its own. A screen's viewDidLoad calls the platform's first,
// then sets up its constraints, makes a view model of its own class when none was set, sets up
// its interface and interface-only bindings, and calls bindViewModel last (whose override calls
// this one first). The base calls none of these itself.
class QVBaseViewController : public ui::ViewController, public QVControllerProtocol {
    CM_PROPERTIES(QVBaseViewController, ui::ViewController,
        (accessor, std::shared_ptr<QVBaseViewModel>, viewModel, setViewModel));

public:
    static std::shared_ptr<QVBaseViewController> create();
    static std::shared_ptr<QVBaseViewController> initWithViewModel(std::shared_ptr<QVBaseViewModel>);

    // The controller of that identifier from the named storyboard, with `viewModel` set to the
    // argument even when it is null (which drops one the controller made while being built).
    // Null when there is no such storyboard or scene, or the scene is not a QVBaseViewController.
    // A screen's identifier is its class name.
    static std::shared_ptr<QVBaseViewController> controllerWithViewModel(std::shared_ptr<QVBaseViewModel> viewModel,
        const std::string& storyboard, const std::string& identifier);
    template<class T>
    static std::shared_ptr<T> controllerWithViewModel(std::shared_ptr<QVBaseViewModel> viewModel, const std::string& storyboard)
    {
        return std::dynamic_pointer_cast<T>(controllerWithViewModel(std::move(viewModel), storyboard, std::string(T::staticClassName())));
    }

    // Subclasses narrow the type with a getter of their own.
    const std::shared_ptr<QVBaseViewModel>& viewModel() const { return m_viewModel; }
    void setViewModel(std::shared_ptr<QVBaseViewModel> viewModel) { m_viewModel = std::move(viewModel); }

    // Binds the view model's Signals and Commands to the views; empty here.
    virtual void bindViewModel() { }

    // The title of the back button that a screen pushed above this one shows: empty (an arrow
    // only) unless a subclass answers another; nullopt falls back to the title.
    virtual std::optional<std::string> navigationItemBackBarButtonTitle() const { return std::string(); }

protected:
    QVBaseViewController() = default;

private:
    std::shared_ptr<QVBaseViewModel> m_viewModel;
};
