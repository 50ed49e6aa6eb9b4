// A generator header that uses the finishing step...
#pragma once

#include "generators/finish.h"
