// placeholder until the layer is written
#include "platform/jet/jet.h"
