#pragma once

#include "catalogue/QVFilterController.h"
#include "catalogue/QVProductListController.h"
#include "catalogue/QVSearchViewModel.h"

#include "platform/rx/CompositeDisposable.h"
#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"

#include <memory>

// What the two goods search screens (the text search and the activity goods) share: the
// embedded list and filter panel, and the bindings of the filter buttons. Main thread only.
namespace searchscreen {

// The product list of "Product" as a child of `host`, filling `container`.
std::shared_ptr<QVProductListController> embedList(ui::ViewController& host, const std::shared_ptr<ui::View>& container,
    const std::shared_ptr<QVSearchViewModel>& model, bool searchingWhenViewDidLoad);

// The filter panel of "Search" as a child of `host`, its view hidden one container height above
// `container`. While it is open the scan button hides and the filter button shows
// "filterContract"; while it is closed the scan button shows and the filter button shows
// "filterExpand".
std::shared_ptr<QVFilterController> embedFilterPanel(ui::ViewController& host, const std::shared_ptr<ui::View>& container,
    const std::shared_ptr<QVFilterViewModel>& model, std::weak_ptr<QVFilterDelegate> delegate,
    const std::shared_ptr<ui::Button>& scanBtn, const std::shared_ptr<ui::Button>& filterBtn,
    const std::shared_ptr<rx::CompositeDisposable>& bindings);

// The filter button is enabled while the filter data must be fetched or has brands; the path
// button shows the filter path and hides while it is empty; the host's view ends editing
// whenever a goods page starts loading.
void bindFilterButtons(const std::shared_ptr<QVSearchViewModel>& model, const std::shared_ptr<ui::Button>& filterBtn,
    const std::shared_ptr<ui::Button>& filterPathBtn, const std::shared_ptr<ui::View>& hostView,
    const std::shared_ptr<rx::CompositeDisposable>& bindings);

// Mirrors the button and, back again, its title and image, so that its image stands after its
// title.
void mirrorImageAfterTitle(const std::shared_ptr<ui::Button>& button);

// Empties the brand, series and spec chosen in the filter data.
void clearFilterChoices(QVFilterViewModel& filter);

}
