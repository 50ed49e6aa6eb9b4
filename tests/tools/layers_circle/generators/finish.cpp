// ...whose source uses the generator back: the check must name the circle.
#include "generators/finish.h"

#include "generators/hub.h"
