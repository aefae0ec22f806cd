#pragma once

#include "detail/Helper.h"
#include "mid/Mid.h"
