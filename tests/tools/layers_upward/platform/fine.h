// A platform header that stays in its layer.
#pragma once

#include "platform/db/object.h"
