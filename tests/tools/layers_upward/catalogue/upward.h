// A catalogue header that reaches up into the host: the layer check must name it.
#pragma once

#include "catalogue/kaz_series.h"
#include "host/entry.h"
