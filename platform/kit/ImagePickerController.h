#pragma once

#include "platform/kit/PhotoLibrary.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegate.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ViewController.h"

#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace gfx {
class Image;
}

namespace kit {

// The key of the picked picture, unedited, in the media info.
inline constexpr const char* ImagePickerControllerOriginalImage = "UIImagePickerControllerOriginalImage";

enum class ImagePickerSourceType { PhotoLibrary, Camera };
using ImagePickerMediaInfo = std::map<std::string, std::shared_ptr<gfx::Image>>;

class ImagePickerController;

// Hears the picked picture or the cancel. The picker does not close itself: the delegate
// dismisses it (the default cancel does).
class ImagePickerControllerDelegate {
public:
    virtual ~ImagePickerControllerDelegate() = default;
    virtual void didFinishPickingMediaWithInfo(ImagePickerController&, const ImagePickerMediaInfo&) = 0;
    virtual void imagePickerControllerDidCancel(ImagePickerController&);
    // A photo that is too large, unreadable or damaged was tapped; the default tells the user in
    // an alert over the picker, which stays.
    virtual void imagePickerControllerDidRefusePhoto(ImagePickerController&);
};

// Picks one picture, presented modally. The photo-library source lists the Pictures folder
// (PhotoLibrary) newest first in a grid whose thumbnails are decoded off the main thread, only
// for the cells on screen; files too large to decode safely are shown as such and cannot be
// picked. The camera source shows the camera's live frames (CaptureDevice) while the picker is on
// screen, with a shutter that takes the current frame; it exists only when a camera does.
// Main thread only.
class ImagePickerController : public ui::ViewController, public ui::CollectionViewDataSource, public ui::CollectionViewDelegate {
public:
    static constexpr const char* CellIdentifier = "ImagePickerPhotoCell";
    static constexpr int Columns = 4;
    static constexpr double Spacing = 2;
    // Pixels of a thumbnail's longer side.
    static constexpr int ThumbnailPixels = 200;
    // Thumbnails decoded at the same time.
    static constexpr std::size_t MaxLoadsInFlight = 4;
    // Seconds between two frames of the live view.
    static constexpr double FrameInterval = 1.0 / 15;

    static std::shared_ptr<ImagePickerController> create();
    ~ImagePickerController() override;

    static bool isSourceTypeAvailable(ImagePickerSourceType);

    ImagePickerSourceType sourceType() const { return m_sourceType; }
    void setSourceType(ImagePickerSourceType);
    bool allowsEditing() const { return m_allowsEditing; }
    void setAllowsEditing(bool v) { m_allowsEditing = v; }
    std::shared_ptr<ImagePickerControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ImagePickerControllerDelegate> d) { m_delegate = std::move(d); }

    std::shared_ptr<ui::NavigationBar> navigationBar() const { return m_bar; }

    // Photo library: the listed photos, the grid, the thumbnail decoded for a photo (null until
    // then) and whether a photo is refused.
    const std::vector<PhotoLibrary::Photo>& photos() const { return m_photos; }
    std::shared_ptr<ui::CollectionView> collectionView() const { return m_collectionView; }
    std::shared_ptr<ui::Label> emptyLabel() const { return m_emptyLabel; }
    std::shared_ptr<gfx::Image> thumbnailAtIndex(std::size_t index) const;
    bool isRefusedAtIndex(std::size_t index) const { return m_refused.count(index) > 0; }
    // Thumbnails asked for and not yet back, decoding or waiting.
    std::size_t pendingThumbnailCount() const { return m_inFlight.size() + m_waiting.size(); }
    // What a tap on a photo does: decodes the original off the main thread and hands it to the
    // delegate; a refused or unreadable photo shows an alert instead.
    void pickPhotoAtIndex(std::size_t index);

    // Camera: the live view and the shutter.
    std::shared_ptr<ui::ImageView> previewView() const { return m_previewView; }
    std::shared_ptr<ui::Button> shutterButton() const { return m_shutterButton; }
    bool isCapturing() const { return m_frameTimer != 0; }
    // Hands the current frame to the delegate; nothing without a frame.
    void takePicture();

    // The cancel button.
    void cancel();
    // The alert about a photo that cannot be used.
    void showRefusal();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewWillLayoutSubviews() override;

    std::ptrdiff_t numberOfItemsInSection(ui::CollectionView&, std::ptrdiff_t section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;
    void didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;

protected:
    ImagePickerController() = default;

private:
    void buildLibrary();
    void buildCamera();
    void requestThumbnail(std::size_t index);
    void startWaitingLoads();
    void thumbnailArrived(std::size_t index, std::shared_ptr<gfx::Image>, bool refused);
    void updateCell(std::size_t index);
    void startCapture();
    void stopCapture();
    void showFrame();
    void deliver(const std::shared_ptr<gfx::Image>& image);
    void refuse();

    ImagePickerSourceType m_sourceType { ImagePickerSourceType::PhotoLibrary };
    bool m_allowsEditing { false };
    std::weak_ptr<ImagePickerControllerDelegate> m_delegate;
    std::shared_ptr<ui::NavigationBar> m_bar;

    std::vector<PhotoLibrary::Photo> m_photos;
    std::shared_ptr<ui::CollectionView> m_collectionView;
    std::shared_ptr<ui::Label> m_emptyLabel;
    std::map<std::size_t, std::shared_ptr<gfx::Image>> m_thumbnails;
    std::set<std::size_t> m_refused;
    std::set<std::size_t> m_inFlight;
    std::vector<std::size_t> m_waiting;
    bool m_picking { false };

    std::shared_ptr<ui::ImageView> m_previewView;
    std::shared_ptr<ui::Button> m_shutterButton;
    std::uint64_t m_frameTimer { 0 };
};

}
