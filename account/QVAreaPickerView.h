#pragma once

#include "account/QVAreaPickerObj.h"

#include "platform/rx/CompositeDisposable.h"
#include "platform/rx/Property.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/PickerViewDataSource.h"
#include "platform/ui/PickerViewDelegate.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The area picker: a button bar over a wheel, shown from the bottom of the screen in the popup
// container. The three-column picker (province, city, county) loads one level at a time through
// its owner: it calls onFetchData(level, areaId, parentId) and the owner answers each call once
// with setupAreaData(list or nothing, parent-parent id). While answers are outstanding a spinner
// runs and a mask keeps the wheel still. The one-column picker shows a flat list set with
// setupSingleData. Done hands the chosen nodes, top level first, to onPickerDone. Main thread only.
class QVAreaPickerView : public ui::View, public ui::PickerViewDataSource, public ui::PickerViewDelegate {
    CM_PROPERTIES(QVAreaPickerView, ui::View,
        (std::string, selectedResult, setSelectedResult),
        (std::int64_t, firstIndex, setFirstIndex),
        (std::int64_t, secondIndex, setSecondIndex),
        (std::int64_t, thirdIndex, setThirdIndex),
        (accessor, std::int64_t, requestCount, setRequestCount),
        (std::int64_t, numOfComponent, setNumOfComponent));

public:
    using Nodes = QVAreaPickerObj::Children;
    using FetchBlock = std::function<void(std::int32_t level, std::int32_t areaId, std::int32_t parentId)>;
    using DoneBlock = std::function<void(QVAreaPickerView&, const Nodes&)>;
    using CancelBlock = std::function<void(QVAreaPickerView&)>;

    static constexpr double BarHeight = 44;

    // An empty three-column picker without blocks.
    static std::shared_ptr<QVAreaPickerView> initWithFrame(const gfx::Rect& frame);
    // The three-column picker.
    static std::shared_ptr<QVAreaPickerView> initWithFrame(const gfx::Rect& frame, FetchBlock fetch, DoneBlock done, CancelBlock cancel);
    // The one-column picker, filled with `datas` when it holds any.
    static std::shared_ptr<QVAreaPickerView> initWithFrame(const gfx::Rect& frame, const Nodes& datas, DoneBlock done, CancelBlock cancel);
    ~QVAreaPickerView() override;

    const FetchBlock& onFetchData() const { return m_onFetchData; }
    void setOnFetchData(FetchBlock block) { m_onFetchData = std::move(block); }
    const DoneBlock& onPickerDone() const { return m_onPickerDone; }
    void setOnPickerDone(DoneBlock block) { m_onPickerDone = std::move(block); }
    const CancelBlock& onPickerCancel() const { return m_onPickerCancel; }
    void setOnPickerCancel(CancelBlock block) { m_onPickerCancel = std::move(block); }

    // Provinces (three columns) or the flat list (one column).
    const Nodes& pickerDatas() const { return m_pickerDatas; }

    // Fetches asked of the owner and not answered yet; observers hear the current count first.
    std::int64_t requestCount() const { return m_requestCount.get(); }
    void setRequestCount(std::int64_t count) { m_requestCount.set(count); }
    rx::Signal<std::int64_t> requestCountSignal() const { return m_requestCount.signal(); }

    std::shared_ptr<ui::View> barView() const { return m_barView; }
    std::shared_ptr<ui::Button> cancelBtn() const { return m_cancelBtn; }
    std::shared_ptr<ui::Button> doneBtn() const { return m_doneBtn; }
    std::shared_ptr<ui::PickerView> pickerView() const { return m_pickerView; }
    std::shared_ptr<ui::View> maskView() const { return m_maskView; }
    std::shared_ptr<ui::ActivityIndicatorView> actIndicator() const { return m_actIndicator; }

    // Ends editing, slides in from the bottom over a dimmed background (a tap there closes it
    // without a callback), then asks for the provinces when none are loaded.
    void show();
    // Closes every popup of the popup container, animated.
    void dismiss();

    // The owner's answer to one onFetchData call: the fetched list (empty on failure) and the
    // parent-parent id the call gave.
    void setupAreaData(const Nodes& list, std::int32_t parentParentId);
    // Replaces the one-column list and selects its first row.
    void setupSingleData(const Nodes& list);
    // Level 1: the province with that id. Level 2: the city with that id under the province
    // `parentId`. Otherwise nil.
    std::shared_ptr<QVAreaPickerObj> findPickerDataAtLevel(std::int32_t level, std::int32_t objID, std::int32_t parentId) const;
    // The node chosen in column level - 1 (levels 1 to 3), or nil.
    std::shared_ptr<QVAreaPickerObj> currentAreaObjAtLevel(std::int64_t level) const;

    // The bar's buttons.
    void onDoneAction();
    void onCancelAction();

    std::ptrdiff_t numberOfComponentsInPickerView(ui::PickerView&) override;
    std::ptrdiff_t numberOfRowsInComponent(ui::PickerView&, std::ptrdiff_t component) override;
    std::optional<std::string> titleForRow(ui::PickerView&, std::ptrdiff_t row, std::ptrdiff_t component) override;
    void didSelectRow(ui::PickerView&, std::ptrdiff_t row, std::ptrdiff_t component) override;

    void layoutSubviews() override;

protected:
    QVAreaPickerView() = default;
    friend class ui::View;
    void didCreate() override;

private:
    void fetch(std::int32_t level, std::int32_t areaId, std::int32_t parentId);
    void resetColumn(std::ptrdiff_t component);
    const Nodes* childrenForColumn(std::ptrdiff_t component) const;

    FetchBlock m_onFetchData;
    DoneBlock m_onPickerDone;
    CancelBlock m_onPickerCancel;
    Nodes m_pickerDatas;
    rx::Property<std::int64_t> m_requestCount { 0 };
    std::shared_ptr<ui::View> m_barView;
    std::shared_ptr<ui::Button> m_cancelBtn;
    std::shared_ptr<ui::Button> m_doneBtn;
    std::shared_ptr<ui::PickerView> m_pickerView;
    std::shared_ptr<ui::View> m_maskView;
    std::shared_ptr<ui::ActivityIndicatorView> m_actIndicator;
    std::shared_ptr<rx::CompositeDisposable> m_observations = rx::CompositeDisposable::create();
};
