#pragma once

#include "core/QVGlobalData.h"

#include <memory>

// Lets the session's update check show its alert: on the top-most controller, titled and worded
// as the check says, with "确认" (opens the store or beta page through the application's URL
// opener) and then "取消" (does nothing). Called once at start-up.
void QVInstallUpdateAlert(const std::shared_ptr<QVGlobalData>& data = QVGlobalData::sharedObj());
