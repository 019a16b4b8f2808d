// The router's debug view on the board window: the cell glyphs and boxes drawn straight onto it, the
// blockers in XOR, its zoom, and the keys that the router's pump hands the view while a run shows its
// status window.
#pragma once

#include "platform/messages.h"

// True when Msg is the key-down of one of the view's keys; the key has then done what it does.
bool HandleDebugKey(const Message& Msg);
// Fills the view's drawing hooks (autoroute/router_debug_view.h) and the routing run's pump.
void InstallRouterDebugView();
