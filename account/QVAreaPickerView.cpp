/*
 * Shows a bottom popup with a bar (close, done and an activity indicator) over a picker wheel of
 * province, city and county columns, or of one column for a flat list. In fetch mode the picker
 * asks its owner for areas through the fetch block, and the owner answers with setupAreaData.
 * setupAreaData files each list into the tree of QVAreaPickerObj nodes and asks for the next level
 * of its first entry. requestCount tracks unanswered fetches and drives the loading state.
 * Choosing a row resets the columns to its right and fetches missing children; Done gathers the
 * chosen nodes, builds a space-joined name, calls the done block and dismisses.
 */
#include "account/QVAreaPickerView.h"

#include "platform/kit/Popup.h"
#include "platform/ui/Application.h"
#include "platform/ui/AutoresizingMask.h"
#include "platform/ui/Window.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

CM_DEFINE_CLASS(QVAreaPickerView)

namespace {

// The wheel lies under the bar, overlapping it by this much.
constexpr double WheelOverlap = 5;
constexpr double ButtonInset = 20;

std::shared_ptr<ui::Button> barButton(const std::string& title)
{
    auto button = ui::Button::create(ui::ButtonType::System);
    button->setTitle(title);
    button->titleLabel()->setFont(F3());
    button->setTitleColor(C7());
    // Done greys out through this style while a fetch is pending.
    button->setTitleColor(C4(), ui::ControlStateDisabled);
    button->sizeToFit();
    return button;
}

}

std::shared_ptr<QVAreaPickerView> QVAreaPickerView::initWithFrame(const gfx::Rect& frame)
{
    return ui::View::make<QVAreaPickerView>(frame);
}

std::shared_ptr<QVAreaPickerView> QVAreaPickerView::initWithFrame(const gfx::Rect& frame, FetchBlock fetch, DoneBlock done, CancelBlock cancel)
{
    auto picker = initWithFrame(frame);
    // Fetch mode keeps the three columns set in didCreate, filled level by level through the
    // owner's answers.
    picker->m_onFetchData = std::move(fetch);
    picker->m_onPickerDone = std::move(done);
    picker->m_onPickerCancel = std::move(cancel);
    return picker;
}

std::shared_ptr<QVAreaPickerView> QVAreaPickerView::initWithFrame(const gfx::Rect& frame, const Nodes& datas, DoneBlock done, CancelBlock cancel)
{
    auto picker = initWithFrame(frame);
    // A flat list in one column; with no fetch block, show() never fetches.
    picker->setNumOfComponent(1);
    picker->m_onPickerDone = std::move(done);
    picker->m_onPickerCancel = std::move(cancel);
    if (!datas.empty()) {
        picker->m_pickerDatas = datas;
        picker->m_pickerView->reloadAllComponents();
    }
    return picker;
}

QVAreaPickerView::~QVAreaPickerView()
{
    m_observations->dispose();
}

void QVAreaPickerView::didCreate()
{
    setNumOfComponent(3);
    setBackgroundColor(C0());
    const double width = bounds().width();

    m_barView = ui::View::create({ 0, 0, width, BarHeight });
    m_barView->setBackgroundColor(C2());
    m_barView->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    m_cancelBtn = barButton("关闭");
    m_doneBtn = barButton("完成");
    m_actIndicator = ui::ActivityIndicatorView::create(ui::ActivityIndicatorView::Style::Gray);
    m_barView->addSubview(m_cancelBtn);
    m_barView->addSubview(m_doneBtn);
    m_barView->addSubview(m_actIndicator);

    // The wheel starts 5 points above the bar's bottom and grows by as much, and the bar, added
    // last, draws over that strip.
    m_pickerView = ui::PickerView::create({ 0, BarHeight - WheelOverlap, width, bounds().height() - BarHeight + WheelOverlap });
    m_pickerView->setBackgroundColor(C0());
    m_pickerView->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    // The loading mask takes the touches meant for the wheel while it shows.
    m_maskView = ui::View::create(m_pickerView->frame());
    m_maskView->setBackgroundColor(gfx::Color::clear());
    m_maskView->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    addSubview(m_pickerView);
    addSubview(m_maskView);
    addSubview(m_barView);

    std::weak_ptr<QVAreaPickerView> weak = std::static_pointer_cast<QVAreaPickerView>(sharedView());
    m_cancelBtn->addTarget(weak, [weak](ui::Control&) {
        if (auto self = weak.lock())
            self->onCancelAction();
    }, ui::ControlEventTouchUpInside);
    m_doneBtn->addTarget(weak, [weak](ui::Control&) {
        if (auto self = weak.lock())
            self->onDoneAction();
    }, ui::ControlEventTouchUpInside);

    m_pickerView->setDataSource(std::static_pointer_cast<ui::PickerViewDataSource>(std::static_pointer_cast<QVAreaPickerView>(sharedView())));
    m_pickerView->setDelegate(std::static_pointer_cast<ui::PickerViewDelegate>(std::static_pointer_cast<QVAreaPickerView>(sharedView())));
    setFirstIndex(0);
    setSecondIndex(0);
    setThirdIndex(0);
    // Starts empty; a fetch-mode picker gets its provinces when show() fetches level 1.
    m_pickerDatas.clear();
    m_pickerView->reloadAllComponents();

    m_observations->add(requestCountSignal().subscribeNext([weak](std::int64_t count) {
        auto self = weak.lock();
        if (!self)
            return;
        // Idle at zero or below; while requests are pending the indicator spins, the mask blocks
        // the wheel and Done is off.
        bool idle = count < 1;
        if (idle)
            self->m_actIndicator->stopAnimating();
        else
            self->m_actIndicator->startAnimating();
        self->m_maskView->setHidden(idle);
        self->m_doneBtn->setEnabled(idle);
    }));
    setNeedsLayout();
}

void QVAreaPickerView::layoutSubviews()
{
    ui::View::layoutSubviews();
    const double width = bounds().width();
    m_barView->setFrame({ 0, 0, width, BarHeight });
    auto cancel = m_cancelBtn->frame();
    // Buttons sit 20 points in from either edge, centred in the bar's height.
    m_cancelBtn->setFrame({ ButtonInset, (BarHeight - cancel.height()) / 2, cancel.width(), cancel.height() });
    auto done = m_doneBtn->frame();
    m_doneBtn->setFrame({ width - ButtonInset - done.width(), (BarHeight - done.height()) / 2, done.width(), done.height() });
    m_actIndicator->setCenter({ width / 2, BarHeight / 2 });
}

void QVAreaPickerView::show()
{
    if (auto window = ui::Application::sharedApplication()->keyWindow())
        window->endEditing(true);
    auto self = std::static_pointer_cast<QVAreaPickerView>(sharedView());
    auto popup = kit::Popup::create(self, kit::Popup::ShowType::SlideInFromBottom, kit::Popup::DismissType::SlideOutToBottom, true, false);
    popup->setLayout(kit::Popup::Layout::Bottom);
    popup->show();
    // Only a picker with no data fetches here, so showing it again keeps the tree already loaded.
    if (m_onFetchData && m_pickerDatas.empty())
        fetch(1, 0, 0);
}

void QVAreaPickerView::dismiss()
{
    kit::Popup::dismissAllPopups(true);
}

void QVAreaPickerView::fetch(std::int32_t level, std::int32_t areaId, std::int32_t parentId)
{
    // Each fetch raises the count that setupAreaData lowers; an owner that never answers leaves
    // Done disabled.
    setRequestCount(requestCount() + 1);
    // The owner may answer at once; keep the picker and the block alive through the call.
    auto self = std::static_pointer_cast<QVAreaPickerView>(sharedView());
    auto block = m_onFetchData;
    if (block)
        block(level, areaId, parentId);
}

void QVAreaPickerView::resetColumn(std::ptrdiff_t component)
{
    m_pickerView->reloadComponent(component);
    m_pickerView->selectRow(0, component, true);
}

void QVAreaPickerView::setupAreaData(const Nodes& list, std::int32_t parentParentId)
{
    auto self = std::static_pointer_cast<QVAreaPickerView>(sharedView());
    // Lowered before any check, so an ignored or empty answer still settles its fetch.
    setRequestCount(requestCount() - 1);
    if (list.empty() || !list.front())
        return;
    auto& first = list.front();
    switch (first->level()) {
    case 1: {
        // Provinces are taken once; a later level-1 answer is dropped.
        if (!m_pickerDatas.empty())
            return;
        m_pickerDatas = list;
        // Chains the load: the first province's cities are asked for next, and their answer asks
        // for the first city's counties.
        fetch(2, first->objID(), first->parentId());
        m_pickerView->reloadComponent(0);
        m_pickerView->reloadAllComponents();
        for (std::ptrdiff_t c = 0; c < 3 && c < numOfComponent(); ++c)
            m_pickerView->selectRow(0, c, true);
        return;
    }
    case 2: {
        // Cities are matched to their province through the first entry's parentId; an unknown
        // province, or one that already has cities, drops the answer.
        auto province = findPickerDataAtLevel(1, first->parentId(), 0);
        if (!province || !province->subAreaObjs().empty())
            return;
        province->setSubAreaObjs(list);
        fetch(3, first->objID(), first->parentId());
        resetColumn(1);
        resetColumn(2);
        return;
    }
    case 3: {
        // Counties need the city id (their parentId) and the province id, which the owner passes
        // back as parentParentId, the third value fetch sent.
        auto city = findPickerDataAtLevel(2, first->parentId(), parentParentId);
        if (!city || !city->subAreaObjs().empty())
            return;
        city->setSubAreaObjs(list);
        resetColumn(2);
        return;
    }
    default:
        return;
    }
}

void QVAreaPickerView::setupSingleData(const Nodes& list)
{
    // Replaces the list without touching the request count.
    m_pickerDatas = list;
    setFirstIndex(0);
    m_pickerView->reloadAllComponents();
    if (!m_pickerDatas.empty())
        m_pickerView->selectRow(0, 0, true);
}

std::shared_ptr<QVAreaPickerObj> QVAreaPickerView::findPickerDataAtLevel(std::int32_t level, std::int32_t objID, std::int32_t parentId) const
{
    if (level == 1) {
        for (auto& province : m_pickerDatas)
            if (province->objID() == objID)
                return province;
        return nullptr;
    }
    // Level 2 looks in the province whose id is parentId; deeper levels are not searched and give
    // null.
    if (level == 2) {
        for (auto& province : m_pickerDatas)
            if (province->objID() == parentId)
                return province->subAreaObjAtId(objID);
        return nullptr;
    }
    return nullptr;
}

std::shared_ptr<QVAreaPickerObj> QVAreaPickerView::currentAreaObjAtLevel(std::int64_t level) const
{
    // Walks the current indices down from the provinces; an index beyond its loaded list gives
    // null, so a column whose parent has no loaded children shows no rows.
    if (level < 1 || level > 3 || firstIndex() < 0 || firstIndex() >= std::int64_t(m_pickerDatas.size()))
        return nullptr;
    auto province = m_pickerDatas[std::size_t(firstIndex())];
    if (level == 1)
        return province;
    auto& cities = province->subAreaObjs();
    if (secondIndex() < 0 || secondIndex() >= std::int64_t(cities.size()))
        return nullptr;
    auto city = cities[std::size_t(secondIndex())];
    if (level == 2)
        return city;
    auto& counties = city->subAreaObjs();
    if (thirdIndex() < 0 || thirdIndex() >= std::int64_t(counties.size()))
        return nullptr;
    return counties[std::size_t(thirdIndex())];
}

const QVAreaPickerView::Nodes* QVAreaPickerView::childrenForColumn(std::ptrdiff_t component) const
{
    // Column c lists the children of the node selected at level c, for example column 2 lists the
    // counties of the current city.
    if (component == 0)
        return &m_pickerDatas;
    auto parent = currentAreaObjAtLevel(component);
    return parent ? &parent->subAreaObjs() : nullptr;
}

std::ptrdiff_t QVAreaPickerView::numberOfComponentsInPickerView(ui::PickerView&)
{
    return std::ptrdiff_t(numOfComponent());
}

std::ptrdiff_t QVAreaPickerView::numberOfRowsInComponent(ui::PickerView&, std::ptrdiff_t component)
{
    auto rows = childrenForColumn(component);
    return rows ? std::ptrdiff_t(rows->size()) : 0;
}

std::optional<std::string> QVAreaPickerView::titleForRow(ui::PickerView&, std::ptrdiff_t row, std::ptrdiff_t component)
{
    auto rows = childrenForColumn(component);
    if (!rows || row < 0 || row >= std::ptrdiff_t(rows->size()))
        return std::nullopt;
    return (*rows)[std::size_t(row)]->name();
}

void QVAreaPickerView::didSelectRow(ui::PickerView&, std::ptrdiff_t row, std::ptrdiff_t component)
{
    auto self = std::static_pointer_cast<QVAreaPickerView>(sharedView());
    // A one-column picker only records the row.
    if (numOfComponent() == 1) {
        setFirstIndex(row);
        return;
    }
    if (component == 0) {
        setFirstIndex(row);
        // Changing a column resets every column to its right to row 0.
        setSecondIndex(0);
        setThirdIndex(0);
        resetColumn(1);
        resetColumn(2);
    } else if (component == 1) {
        setSecondIndex(row);
        setThirdIndex(0);
        resetColumn(2);
    } else {
        setThirdIndex(row);
        return;
    }
    if (!m_onFetchData)
        return;
    // The node just chosen sits one level below the column index (column 0 is level 1); its
    // children are fetched when none are loaded, so choosing a province with no cities asks for
    // level 2.
    auto node = currentAreaObjAtLevel(component + 1);
    if (node && node->subAreaObjs().empty())
        fetch(node->level() + 1, node->objID(), node->parentId());
}

void QVAreaPickerView::onDoneAction()
{
    // Holds a reference to the view while the block and dismiss run.
    auto self = std::static_pointer_cast<QVAreaPickerView>(sharedView());
    // With no valid province there is nothing to report, so the picker closes without calling the
    // block.
    if (firstIndex() < 0 || firstIndex() >= std::int64_t(m_pickerDatas.size())) {
        dismiss();
        return;
    }
    Nodes result;
    auto first = m_pickerDatas[std::size_t(firstIndex())];
    result.push_back(first);
    if (secondIndex() >= 0 && secondIndex() < std::int64_t(first->subAreaObjs().size())) {
        auto second = first->subAreaObjs()[std::size_t(secondIndex())];
        result.push_back(second);
        if (thirdIndex() >= 0 && thirdIndex() < std::int64_t(second->subAreaObjs().size()))
            result.push_back(second->subAreaObjs()[std::size_t(thirdIndex())]);
    }
    std::string joined;
    // Three name slots are joined by spaces, then trimmed: province A and city B with no county
    // give "A B".
    for (std::size_t i = 0; i < 3; ++i) {
        if (i)
            joined += ' ';
        if (i < result.size())
            joined += result[i]->name().value_or(std::string());
    }
    auto begin = joined.find_first_not_of(' ');
    auto end = joined.find_last_not_of(' ');
    setSelectedResult(begin == std::string::npos ? std::string() : joined.substr(begin, end - begin + 1));
    // The block is copied before the call, so it stays alive even if the call replaces the member.
    if (auto block = m_onPickerDone)
        block(*this, result);
    dismiss();
}

void QVAreaPickerView::onCancelAction()
{
    auto self = std::static_pointer_cast<QVAreaPickerView>(sharedView());
    if (auto block = m_onPickerCancel)
        block(*this);
    dismiss();
}
