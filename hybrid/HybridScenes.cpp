#include "hybrid/HybridScenes.h"

#include "hybrid/QVActivityMsgListController.h"
#include "hybrid/QVMsgListController.h"
#include "hybrid/QVWebViewController.h"
#include "platform/foundation/ClassRegistry.h"
#include "platform/ui/Storyboard.h"

void registerHybridScenes()
{
    ui::Storyboard::registerScene("Common", "QVWebViewController", [] { return QVWebViewController::create(); });
    auto& classes = fnd::ClassRegistry::shared();
    classes.registerClass<QVWebViewController>();
    classes.registerClass<QVMsgListController>();
    classes.registerClass<QVActivityMsgListController>();
}
