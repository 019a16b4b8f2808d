// The text catalogue lives in services/texts.h; this name stays while callers move over.
#pragma once

#include "services/texts.h"
