/*
 * Shows either a grid of library photos or a live camera view, chosen by the source type when the
 * view loads, and hands one picked picture to the delegate. viewDidLoad builds the bar and one of
 * the two UIs. viewWillAppear and viewDidDisappear start and stop a repeating main-loop timer that
 * polls the capture device. In the grid, cellForItemAtIndexPath asks for missing thumbnails, which
 * wait in m_waiting and are pruned to the visible cells. They are decoded on the global queue, at
 * most MaxLoadsInFlight at a time, and thumbnailArrived files each result in m_thumbnails or
 * m_refused before starting the next loads. Background work captures only a weak pointer and
 * copied values, and all controller state changes happen back on the main run loop.
 */
#include "platform/kit/ImagePickerController.h"

#include "platform/dispatch/BackgroundWork.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/gfx/Image.h"
#include "platform/kit/CaptureDevice.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AutoresizingMask.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/NavigationItem.h"

#include <algorithm>

namespace kit {

namespace {

// Height of the navigation bar; the grid, the empty label and the camera preview all start below
// it.
constexpr double BarHeight = 64;
// Once the thumbnail map grows past this, thumbnailArrived drops off-screen entries.
constexpr std::size_t MaxCachedThumbnails = 300;

// A square of the grid: the thumbnail, or a grey square with a word while it is missing.
class PhotoCell : public ui::CollectionViewCell {
public:
    // 90 by 90 is only the starting frame; the flow layout gives the cell its real item size.
    static std::shared_ptr<PhotoCell> create() { return ui::View::make<PhotoCell>({ 0, 0, 90, 90 }); }

    // A null image with refused false gives the plain grey square; refused puts the note over
    // whatever image is passed.
    void show(const std::shared_ptr<gfx::Image>& image, bool refused)
    {
        m_image->setImage(image);
        m_note->setText(refused ? "图片过大" : "");
        m_note->setHidden(!refused);
    }
    const std::shared_ptr<ui::ImageView>& imageView() const { return m_image; }

    void prepareForReuse() override
    {
        ui::CollectionViewCell::prepareForReuse();
        // Clears the previous photo's thumbnail and note so a reused cell shows neither until
        // cellForItemAtIndexPath calls show for its new index.
        show(nullptr, false);
    }

    void layoutSubviews() override
    {
        ui::CollectionViewCell::layoutSubviews();
        // Both subviews cover the whole content view, so the note is centred over the image area.
        m_image->setFrame(contentView()->bounds());
        m_note->setFrame(contentView()->bounds());
    }

protected:
    PhotoCell() = default;
    friend class ui::View;
    // The image is added before the note, so the note draws on top of it.
    void didCreate() override
    {
        ui::CollectionViewCell::didCreate();
        contentView()->setBackgroundColor(gfx::Color::fromWhite(0.9, 1));
        m_image = ui::ImageView::create(contentView()->bounds());
        // Aspect fill plus clipping crops a non-square thumbnail to fill the square cell.
        m_image->setContentMode(ui::ContentMode::ScaleAspectFill);
        m_image->setClipsToBounds(true);
        contentView()->addSubview(m_image);
        m_note = ui::Label::create(contentView()->bounds());
        m_note->setTextAlignment(gfx::TextAlignment::Center);
        m_note->setFont(gfx::Font::systemFontOfSize(12));
        m_note->setTextColor(gfx::Color::fromWhite(0.4, 1));
        m_note->setHidden(true);
        contentView()->addSubview(m_note);
    }

private:
    std::shared_ptr<ui::ImageView> m_image;
    std::shared_ptr<ui::Label> m_note;
};

}

// The default cancel dismisses the picker; a delegate that overrides it must dismiss the picker
// itself.
void ImagePickerControllerDelegate::imagePickerControllerDidCancel(ImagePickerController& picker)
{
    picker.dismissViewController(true);
}

void ImagePickerControllerDelegate::imagePickerControllerDidRefusePhoto(ImagePickerController& picker)
{
    picker.showRefusal();
}

std::shared_ptr<ImagePickerController> ImagePickerController::create()
{
    // The constructor is protected, so std::make_shared cannot reach it and plain new is used.
    return std::shared_ptr<ImagePickerController>(new ImagePickerController);
}

ImagePickerController::~ImagePickerController()
{
    // Stops the camera timer and device if they are still running when the controller is destroyed
    // without disappearing first.
    stopCapture();
}

// Only the camera depends on hardware; every other source is reported available.
bool ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType type)
{
    if (type == ImagePickerSourceType::Camera)
        return CaptureDevice::video().isAvailable();
    return true;
}

void ImagePickerController::setSourceType(ImagePickerSourceType type)
{
    m_sourceType = type;
}

void ImagePickerController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(m_sourceType == ImagePickerSourceType::Camera ? gfx::Color::black() : gfx::Color::white());
    m_bar = ui::NavigationBar::create({ 0, 0, view()->bounds().width(), BarHeight });
    m_bar->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    auto item = ui::NavigationItem::create(m_sourceType == ImagePickerSourceType::Camera ? "拍照" : "照片");
    // A weak capture keeps the button, owned through the view tree, from keeping the controller
    // alive.
    std::weak_ptr<ImagePickerController> weak = std::static_pointer_cast<ImagePickerController>(shared_from_this());
    item->setRightBarButtonItem(ui::BarButtonItem::create("取消", ui::BarButtonItemStyle::Plain, [weak](ui::BarButtonItem&) {
        if (auto self = weak.lock())
            self->cancel();
    }));
    m_bar->pushNavigationItem(item, false);
    if (m_sourceType == ImagePickerSourceType::Camera)
        buildCamera();
    else
        buildLibrary();
    // Added after the grid or preview so the bar draws above them.
    view()->addSubview(m_bar);
}

void ImagePickerController::viewWillLayoutSubviews()
{
    ui::ViewController::viewWillLayoutSubviews();
    // Camera mode has no grid to size.
    if (!m_collectionView)
        return;
    auto layout = std::dynamic_pointer_cast<ui::CollectionViewFlowLayout>(m_collectionView->collectionViewLayout());
    // With width 320, Spacing 2 and Columns 4 this gives floor((320 - 6) / 4) = 78, so four cells
    // and three gaps take 318 and never overflow the row.
    double side = std::floor((view()->bounds().width() - Spacing * (Columns - 1)) / Columns);
    // Sets the size only when it changed, so an unchanged width does not touch the layout on every
    // pass.
    if (layout && layout->itemSize().width != side)
        layout->setItemSize({ side, side });
}

void ImagePickerController::buildLibrary()
{
    // The photo list is read once; every index below, in the caches and the closures alike, is a
    // position in this vector.
    m_photos = PhotoLibrary::shared().photos();
    const auto bounds = view()->bounds();
    auto layout = ui::CollectionViewFlowLayout::create();
    double side = std::floor((bounds.width() - Spacing * (Columns - 1)) / Columns);
    layout->setItemSize({ side, side });
    layout->setMinimumLineSpacing(Spacing);
    layout->setMinimumInteritemSpacing(Spacing);
    m_collectionView = ui::CollectionView::create({ 0, BarHeight, bounds.width(), bounds.height() - BarHeight }, layout);
    m_collectionView->setBackgroundColor(gfx::Color::white());
    m_collectionView->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    // Every dequeued cell is a PhotoCell, which the static_pointer_cast in cellForItemAtIndexPath
    // relies on.
    m_collectionView->registerClassForCellWithReuseIdentifier([](const std::string&) { return PhotoCell::create(); }, CellIdentifier);
    auto self = std::static_pointer_cast<ImagePickerController>(shared_from_this());
    // The controller acts as both the grid's data source and its delegate.
    m_collectionView->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
    m_collectionView->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(self));
    view()->addSubview(m_collectionView);

    m_emptyLabel = ui::Label::create({ 0, BarHeight, bounds.width(), bounds.height() - BarHeight });
    m_emptyLabel->setText("没有照片");
    m_emptyLabel->setTextAlignment(gfx::TextAlignment::Center);
    m_emptyLabel->setTextColor(gfx::Color::fromWhite(0.6, 1));
    m_emptyLabel->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    // The label shows only when the snapshot taken above is empty.
    m_emptyLabel->setHidden(!m_photos.empty());
    view()->addSubview(m_emptyLabel);
}

void ImagePickerController::buildCamera()
{
    const auto bounds = view()->bounds();
    // The preview stops 100 points above the bottom, leaving a strip for the shutter.
    m_previewView = ui::ImageView::create(gfx::Rect { 0, BarHeight, bounds.width(), bounds.height() - BarHeight - 100 });
    m_previewView->setContentMode(ui::ContentMode::ScaleAspectFit);
    m_previewView->setBackgroundColor(gfx::Color::black());
    m_previewView->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    view()->addSubview(m_previewView);

    // The 66-point shutter is centred horizontally with its top 83 points above the bottom, so 17
    // points remain below it; a corner radius of half its side makes it round.
    m_shutterButton = ui::Button::create(ui::ButtonType::Custom, { (bounds.width() - 66) / 2, bounds.height() - 83, 66, 66 });
    m_shutterButton->setBackgroundColor(gfx::Color::white());
    m_shutterButton->layer()->setCornerRadius(33);
    m_shutterButton->layer()->setBorderWidth(5);
    m_shutterButton->layer()->setBorderColor(gfx::Color::fromWhite(0.75, 1));
    m_shutterButton->setAutoresizingMask(ui::AutoresizingFlexibleTopMargin | ui::AutoresizingFlexibleLeftMargin | ui::AutoresizingFlexibleRightMargin);
    // A weak capture, as with the cancel button, so the shutter's handler does not own the
    // controller.
    std::weak_ptr<ImagePickerController> weak = std::static_pointer_cast<ImagePickerController>(shared_from_this());
    m_shutterButton->addTarget(weak, [weak](ui::Control&) {
        if (auto self = weak.lock())
            self->takePicture();
    }, ui::ControlEventTouchUpInside);
    view()->addSubview(m_shutterButton);
}

void ImagePickerController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    // Capture starts only in camera mode; viewDidDisappear stops it unconditionally, which does
    // nothing when no timer runs.
    if (m_sourceType == ImagePickerSourceType::Camera)
        startCapture();
}

void ImagePickerController::viewDidDisappear(bool animated)
{
    ui::ViewController::viewDidDisappear(animated);
    stopCapture();
}

// Photo library

std::shared_ptr<gfx::Image> ImagePickerController::thumbnailAtIndex(std::size_t index) const
{
    // Returns null while a thumbnail is undecoded, refused or evicted.
    auto it = m_thumbnails.find(index);
    return it == m_thumbnails.end() ? nullptr : it->second;
}

std::ptrdiff_t ImagePickerController::numberOfItemsInSection(ui::CollectionView&, std::ptrdiff_t)
{
    return std::ptrdiff_t(m_photos.size());
}

std::shared_ptr<ui::CollectionViewCell> ImagePickerController::cellForItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath)
{
    auto cell = std::static_pointer_cast<PhotoCell>(collectionView.dequeueReusableCellWithReuseIdentifier(CellIdentifier, indexPath));
    auto index = std::size_t(indexPath.item());
    // Shows what is known now; a missing thumbnail is requested below and filled in later through
    // updateCell.
    cell->show(thumbnailAtIndex(index), isRefusedAtIndex(index));
    // Refused indexes are never asked for again, but an evicted thumbnail is requested again when
    // its cell comes back.
    if (!m_thumbnails.count(index) && !m_refused.count(index))
        requestThumbnail(index);
    return cell;
}

void ImagePickerController::requestThumbnail(std::size_t index)
{
    // An index already decoding or already queued is not added twice.
    if (m_inFlight.count(index) || std::find(m_waiting.begin(), m_waiting.end(), index) != m_waiting.end())
        return;
    m_waiting.push_back(index);
    // Let the cells of this pass ask first, then start: a fast scroll leaves cells behind that
    // are no longer worth decoding.
    std::weak_ptr<ImagePickerController> weak = std::static_pointer_cast<ImagePickerController>(shared_from_this());
    // Posting defers startWaitingLoads until after the current pass, so every cell of that pass
    // has queued its index first.
    dispatch::RunLoop::main().post([weak] {
        if (auto self = weak.lock())
            self->startWaitingLoads();
    });
}

void ImagePickerController::startWaitingLoads()
{
    // Nothing starts while all slots are busy; the next thumbnailArrived calls this again.
    if (m_waiting.empty() || m_inFlight.size() >= MaxLoadsInFlight || !m_collectionView)
        return;
    std::set<std::size_t> visible;
    for (auto& path : m_collectionView->indexPathsForVisibleItems())
        visible.insert(std::size_t(path.item()));
    // Drops waiting indexes whose cells scrolled away; they are requested again if their cells
    // reappear. The remaining ones keep their order of request.
    std::erase_if(m_waiting, [&](std::size_t index) { return !visible.count(index); });

    std::weak_ptr<ImagePickerController> weak = std::static_pointer_cast<ImagePickerController>(shared_from_this());
    // With MaxLoadsInFlight 4, one load running and five visible indexes waiting, three start here
    // and two wait for the next arrival.
    while (!m_waiting.empty() && m_inFlight.size() < MaxLoadsInFlight) {
        std::size_t index = m_waiting.front();
        m_waiting.erase(m_waiting.begin());
        m_inFlight.insert(index);
        // The photo is copied into the closure, so the background task never reads m_photos.
        PhotoLibrary::Photo photo = m_photos[index];
        dispatch::Queue::global().post([weak, index, photo] {
            // A refused photo is not decoded at all.
            bool refused = PhotoLibrary::isRefused(photo);
            auto image = refused ? nullptr : PhotoLibrary::loadThumbnail(photo, ThumbnailPixels);
            // The result comes back to the main run loop, where all the caches are changed.
            dispatch::RunLoop::main().post([weak, index, image, refused] {
                if (auto self = weak.lock())
                    self->thumbnailArrived(index, image, refused);
            });
        });
    }
}

void ImagePickerController::thumbnailArrived(std::size_t index, std::shared_ptr<gfx::Image> image, bool refused)
{
    m_inFlight.erase(index);
    if (refused)
        m_refused.insert(index);
    else if (image)
        m_thumbnails[index] = std::move(image);
    else
        m_refused.insert(index); // damaged: nothing to show or pick
    // The map is ordered by index, so eviction removes the lowest off-screen indexes first. With
    // 301 entries, the first one not visible is erased and the loop stops at 300. If every entry
    // is visible, none is erased.
    if (m_thumbnails.size() > MaxCachedThumbnails) {
        std::set<std::size_t> visible;
        for (auto& path : m_collectionView->indexPathsForVisibleItems())
            visible.insert(std::size_t(path.item()));
        for (auto it = m_thumbnails.begin(); it != m_thumbnails.end() && m_thumbnails.size() > MaxCachedThumbnails;) {
            if (visible.count(it->first))
                ++it;
            else
                it = m_thumbnails.erase(it);
        }
    }
    // Refreshes the cell for this index, then fills the slot this load just freed.
    updateCell(index);
    startWaitingLoads();
}

void ImagePickerController::updateCell(std::size_t index)
{
    if (!m_collectionView)
        return;
    // Updates only when the grid returns a PhotoCell for the index; otherwise
    // cellForItemAtIndexPath shows the cached state when the cell is next made.
    if (auto cell = std::dynamic_pointer_cast<PhotoCell>(m_collectionView->cellForItemAtIndexPath(ui::IndexPath::forItem(std::ptrdiff_t(index), 0))))
        cell->show(thumbnailAtIndex(index), isRefusedAtIndex(index));
}

void ImagePickerController::didSelectItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath)
{
    // Deselects at once so no selection highlight stays on the tapped cell.
    collectionView.deselectItemAtIndexPath(indexPath, false);
    pickPhotoAtIndex(std::size_t(indexPath.item()));
}

void ImagePickerController::pickPhotoAtIndex(std::size_t index)
{
    // m_picking ignores further taps while an original is decoding; an out-of-range index is
    // ignored too.
    if (index >= m_photos.size() || m_picking)
        return;
    // A photo already known to be refused skips decoding and goes straight to the refusal.
    if (m_refused.count(index)) {
        refuse();
        return;
    }
    m_picking = true;
    std::weak_ptr<ImagePickerController> weak = std::static_pointer_cast<ImagePickerController>(shared_from_this());
    PhotoLibrary::Photo photo = m_photos[index];
    dispatch::Queue::global().post([weak, index, photo] {
        auto image = PhotoLibrary::loadOriginal(photo);
        dispatch::RunLoop::main().post([weak, index, image] {
            auto self = weak.lock();
            if (!self)
                return;
            // Cleared before delivering or refusing, so the user can pick again afterwards.
            self->m_picking = false;
            // A failed decode marks the photo refused, which shows the note on its cell and makes
            // later taps skip decoding.
            if (!image) {
                self->m_refused.insert(index);
                self->updateCell(index);
                self->refuse();
                return;
            }
            self->deliver(image);
        });
    });
}

void ImagePickerController::refuse()
{
    // The strong reference keeps the controller alive while the delegate runs, even if the
    // delegate dismisses it.
    auto self = std::static_pointer_cast<ImagePickerController>(shared_from_this());
    if (auto d = delegate())
        d->imagePickerControllerDidRefusePhoto(*this);
    else
        showRefusal();
}

void ImagePickerController::showRefusal()
{
    // The alert is presented over the picker, which stays open.
    auto alert = ui::AlertController::create("无法使用这张照片", "照片过大或已损坏，请换一张", ui::AlertControllerStyle::Alert);
    alert->addAction(ui::AlertAction::create("确定", ui::AlertActionStyle::Default));
    presentViewController(alert, true);
}

// Camera

void ImagePickerController::startCapture()
{
    // An existing timer means capture is already running, so the device is not started twice.
    if (m_frameTimer)
        return;
    CaptureDevice::video().startRunning();
    // Shows a frame at once instead of waiting one FrameInterval.
    showFrame();
    std::weak_ptr<ImagePickerController> weak = std::static_pointer_cast<ImagePickerController>(shared_from_this());
    m_frameTimer = dispatch::RunLoop::main().scheduleRepeating(FrameInterval, [weak] {
        if (auto self = weak.lock())
            self->showFrame();
    });
}

void ImagePickerController::stopCapture()
{
    if (!m_frameTimer)
        return;
    dispatch::RunLoop::main().cancel(m_frameTimer);
    // Zero marks that no timer is running; isCapturing and the guard in startCapture both read it.
    m_frameTimer = 0;
    CaptureDevice::video().stopRunning();
}

void ImagePickerController::showFrame()
{
    if (!m_previewView)
        return;
    auto frame = CaptureDevice::video().currentFrame();
    // Sets the image only when the device returned a different frame object.
    if (frame != m_previewView->image())
        m_previewView->setImage(frame);
}

void ImagePickerController::takePicture()
{
    auto frame = CaptureDevice::video().currentFrame();
    // Without a frame yet, nothing is delivered and the picker stays open.
    if (!frame)
        return;
    deliver(frame);
}

void ImagePickerController::deliver(const std::shared_ptr<gfx::Image>& image)
{
    // Held for the same reason as in refuse, since the delegate may dismiss the picker.
    auto self = std::static_pointer_cast<ImagePickerController>(shared_from_this());
    // Without a delegate the picture is dropped; the picker never dismisses itself after a pick.
    if (auto d = delegate())
        d->didFinishPickingMediaWithInfo(*this, { { ImagePickerControllerOriginalImage, image } });
}

void ImagePickerController::cancel()
{
    auto self = std::static_pointer_cast<ImagePickerController>(shared_from_this());
    // Without a delegate, cancelling falls back to dismissing the picker.
    if (auto d = delegate())
        d->imagePickerControllerDidCancel(*this);
    else
        dismissViewController(true);
}

}
