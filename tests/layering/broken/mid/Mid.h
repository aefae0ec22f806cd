#pragma once

#include "tests/support/Fixture.h"
