// Uses every process-wide instance of the application the way a run does, then returns from
// main normally: the process must end with status 0, whatever order the exit takes things down in.
#include "core/QVGlobalData.h"
#include "net/QVHTTPSessionManager.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Value.h"
#include "shell/QVManageViewModel.h"
#include "shell/SessionWiring.h"
#include "ui/QVMainRouter.h"

int main()
{
    auto session = QVGlobalData::sharedObj();
    wireSession(session);
    session->checkUpdateCMD();
    session->setUserName(std::string("exit-probe"));
    QVHTTPSessionManager::defaultManager();
    QVManageViewModel::shareObject();
    QVMainRouter::shareObject();
    dispatch::RunLoop::main().runUntilIdle();
    return 0;
}
