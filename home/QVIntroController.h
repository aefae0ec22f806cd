#pragma once

#include "ui/QVPlaceholderController.h"

#include "platform/ui/Button.h"

#include <memory>

// The intro shown on the first launch. For now one page with its title and a start button;
// finishing (or skipping) makes the router's first root the window's root.
class QVIntroController : public QVPlaceholderController {
    CM_PROPERTIES(QVIntroController, QVPlaceholderController);

public:
    static std::shared_ptr<QVIntroController> create() { return std::shared_ptr<QVIntroController>(new QVIntroController); }

    const std::shared_ptr<ui::Button>& skipButton() const { return m_skipButton; }
    void viewDidLoad() override;
    // Sets the window's root to QVMainRouter's bootstrap controller and shows the window.
    void finishIntro();

protected:
    QVIntroController() : QVPlaceholderController("欢迎使用 Cratemill") { }

private:
    std::shared_ptr<ui::Button> m_skipButton;
};
