#pragma once

#include "ui/QVPlaceholderController.h"

#include "platform/ui/Label.h"

#include <memory>
#include <string>

// The plain web page screen. For now a placeholder: it shows the address it was given in its
// address label (the page itself comes with the web engine).
class QVWebViewController : public QVPlaceholderController {
    CM_PROPERTIES(QVWebViewController, QVPlaceholderController, (accessor, std::string, webUrl, setWebUrl));

public:
    static std::shared_ptr<QVWebViewController> create() { return std::shared_ptr<QVWebViewController>(new QVWebViewController); }

    const std::string& webUrl() const { return m_webUrl; }
    // A different address is shown in the address label.
    void setWebUrl(std::string url);
    std::shared_ptr<ui::Label> addressLabel() const { return m_addressLabel; }

    void viewDidLoad() override;

protected:
    QVWebViewController() : QVPlaceholderController("网页") { }

private:
    std::string m_webUrl;
    std::shared_ptr<ui::Label> m_addressLabel;
};
