// The service hooks' state and their headless defaults.
#include "model/services.h"

bool AbortRequested = false;
