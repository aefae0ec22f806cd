/*
 * Helpers that build the children of the goods search screens. Each embed function makes a
 * controller from a scene through QVMainRouter, adds it as a child of the host, inserts its view
 * into the container and then calls didMoveToParentViewController. It returns the controller even
 * when there is no container to embed it in. The subscriptions go into the caller's
 * CompositeDisposable and capture the buttons and views weakly, so they do not keep them alive.
 */
#include "catalogue/QVSearchScreenSupport.h"

#include "platform/gfx/Image.h"
#include "platform/ui/AutoresizingMask.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "ui/QVMainRouter.h"

#include <tuple>

namespace searchscreen {

std::shared_ptr<QVProductListController> embedList(ui::ViewController& host, const std::shared_ptr<ui::View>& container,
    const std::shared_ptr<QVSearchViewModel>& model, bool searchingWhenViewDidLoad)
{
    auto list = std::dynamic_pointer_cast<QVProductListController>(QVMainRouter::initVCWithIdentifier("QVProductListController", "Product"));
    // A failed cast returns null; a missing container returns the list without its flag or model
    // set and without embedding it.
    if (!list || !container)
        return list;
    list->setSearchingWhenViewDidLoad(searchingWhenViewDidLoad);
    list->setViewModel(model);
    // The child is added before its view is inserted, and didMoveToParentViewController comes
    // last, as view controller containment requires.
    host.addChildViewController(list);
    auto& view = list->view();
    view->setFrame(container->bounds());
    view->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    // Below the filter panel, when there is one already.
    container->insertSubview(view, 0);
    list->didMoveToParentViewController(host.sharedController());
    return list;
}

std::shared_ptr<QVFilterController> embedFilterPanel(ui::ViewController& host, const std::shared_ptr<ui::View>& container,
    const std::shared_ptr<QVFilterViewModel>& model, std::weak_ptr<QVFilterDelegate> delegate,
    const std::shared_ptr<ui::Button>& scanBtn, const std::shared_ptr<ui::Button>& filterBtn,
    const std::shared_ptr<rx::CompositeDisposable>& bindings)
{
    auto panel = std::dynamic_pointer_cast<QVFilterController>(QVMainRouter::initVCWithIdentifier("QVFilterController", "Search"));
    if (!panel || !container)
        return panel;
    // As with the list, a missing container returns the panel with no delegate or model.
    panel->setDelegate(std::move(delegate));
    panel->setViewModel(model);
    host.addChildViewController(panel);
    auto bounds = container->bounds();
    auto& view = panel->view();
    // For example a 320×500 container at x 0 gives the frame (0, -500, 320, 500), just above the
    // visible area.
    view->setFrame({ bounds.x(), -bounds.height(), bounds.width(), bounds.height() });
    // Keeps the container's size when the container is laid out again.
    view->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    // Hidden until the panel is opened.
    view->setHidden(true);
    container->addSubview(view);
    panel->didMoveToParentViewController(host.sharedController());

    std::weak_ptr<ui::Button> weakScan = scanBtn;
    std::weak_ptr<ui::Button> weakFilter = filterBtn;
    bindings->add(panel->isOpenedSignal().subscribeNext([weakScan, weakFilter](bool opened) {
        if (auto scan = weakScan.lock())
            scan->setHidden(opened);
        if (auto filter = weakFilter.lock())
            filter->setImage(gfx::Image::named(opened ? "filterContract" : "filterExpand"));
    }));
    return panel;
}

void bindFilterButtons(const std::shared_ptr<QVSearchViewModel>& model, const std::shared_ptr<ui::Button>& filterBtn,
    const std::shared_ptr<ui::Button>& filterPathBtn, const std::shared_ptr<ui::View>& hostView,
    const std::shared_ptr<rx::CompositeDisposable>& bindings)
{
    auto filter = model->filterViewModel();
    if (!filter)
        return;
    std::weak_ptr<ui::Button> weakFilter = filterBtn;
    // combineLatest emits only after both signals have emitted; for example needFetch false with
    // an empty list disables the button.
    bindings->add(rx::combineLatest(filter->needFetchDataSignal(), filter->filterListSignal())
                      .subscribeNext([weakFilter](const std::tuple<bool, QVFilterViewModel::FilterList>& state) {
                          if (auto button = weakFilter.lock())
                              button->setEnabled(std::get<0>(state) || !std::get<1>(state).empty());
                      }));
    std::weak_ptr<ui::View> weakView = hostView;
    // Fires once for each execution of the fetch; the execution's own signal is not used.
    bindings->add(model->fetchProductsCMD()->executionSignals().subscribeNext([weakView](const rx::Signal<fnd::Value>&) {
        if (auto view = weakView.lock())
            view->endEditing(true);
    }));
    std::weak_ptr<ui::Button> weakPath = filterPathBtn;
    bindings->add(filter->filterPathSignal().subscribeNext([weakPath](const std::string& path) {
        auto button = weakPath.lock();
        if (!button)
            return;
        button->setTitle(path);
        // An empty path hides the button.
        button->setHidden(path.empty());
    }));
}

void mirrorImageAfterTitle(const std::shared_ptr<ui::Button>& button)
{
    if (!button)
        return;
    // Scaling x by -1 mirrors the button's layout; mirroring the title and image again makes them
    // read normally, so the image ends up after the title.
    auto flip = gfx::AffineTransform::scaling(-1, 1);
    button->setTransform(flip);
    if (auto& label = button->titleLabel())
        label->setTransform(flip);
    if (auto& image = button->imageView())
        image->setTransform(flip);
}

void clearFilterChoices(QVFilterViewModel& filter)
{
    filter.setSelectedSeries("");
    filter.setSelectedSpec("");
    filter.setSelectedBrand("");
}

}
