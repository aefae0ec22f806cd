#pragma once

#include "ui/QVPlaceholderController.h"

#include <memory>
#include <string>

class ScanBarController;

// What the scanner reports to the screen that opened it.
class ScanBarControllerDelegate {
public:
    virtual ~ScanBarControllerDelegate() = default;
    virtual void onScanBarControllerRecognizeCode(const std::string& code) = 0;
    virtual void onScanBarControllerCancel() { }
};

// The barcode scanner screen, made with its plain initialiser and presented modally. For now a
// placeholder that shows its title (there is no camera here by default).
class ScanBarController : public QVPlaceholderController {
    CM_PROPERTIES(ScanBarController, QVPlaceholderController,
        (accessor, std::shared_ptr<ui::ViewController>, delegateController, setDelegateController));

public:
    static std::shared_ptr<ScanBarController> create() { return std::shared_ptr<ScanBarController>(new ScanBarController); }

    std::shared_ptr<ScanBarControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ScanBarControllerDelegate> delegate) { m_delegate = std::move(delegate); }
    // The delegate as a controller, so that code that knows the scanner only by name (QVHelper)
    // can set it by key; a controller that is no ScanBarControllerDelegate clears it.
    std::shared_ptr<ui::ViewController> delegateController() const { return std::dynamic_pointer_cast<ui::ViewController>(delegate()); }
    void setDelegateController(std::shared_ptr<ui::ViewController> controller)
    {
        m_delegate = std::dynamic_pointer_cast<ScanBarControllerDelegate>(controller);
    }

protected:
    ScanBarController() : QVPlaceholderController("条码扫描") { }

private:
    std::weak_ptr<ScanBarControllerDelegate> m_delegate;
};
