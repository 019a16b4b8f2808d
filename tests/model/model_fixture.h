// The model tests' fixture: the shared engine session (a started model, no board open, the process
// state reset around each test).
#pragma once

#include "model/board.h"
#include "model/factory.h"
#include "model/model_hooks.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "services/services.h"
#include "tests/support/model_session.h"

using ModelTest = ModelSession;
