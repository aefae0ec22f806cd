#include "high/High.h"
#include "../low/Low.h"
#include "../../outside.h"
#include "nowhere/Thing.h"
