// The prompts live in services/value_prompts.h and model/length_prompts.h; this name stays while
// callers move over.
#pragma once

#include "model/length_prompts.h"
#include "services/value_prompts.h"
