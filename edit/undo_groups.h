// The undo journal's groups live with the recorders in the data model, where the engines reach them.
#pragma once

#include "model/undo_journal.h"
