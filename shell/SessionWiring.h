#pragma once

#include "core/QVGlobalData.h"

#include <memory>

// Connects the session to the pieces that sit above it, once at start-up: the update check asks
// the store API server (QVHostService::versionChecking) and shows its alert on the top-most
// controller (QVInstallUpdateAlert). Main thread only.
void wireSession(const std::shared_ptr<QVGlobalData>& data = QVGlobalData::sharedObj());
