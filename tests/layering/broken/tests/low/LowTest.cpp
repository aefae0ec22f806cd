#include "low/Low.h"
#include "mid/Mid.h"
#include "tests/support/Fixture.h"
