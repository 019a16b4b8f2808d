// The process-wide state of the engines (the globals the system names and the hook tables below the
// shell) put back as start-up leaves it, in one place, so that tests and the fuzz targets start each
// run alike whatever ran before.
#pragma once

// Clears the abort flag, the pending I/O result, injected file faults, the status text, the current
// board and the open-boards list (the boards themselves belong to their owners), empties the model's
// hook tables, and starts the data model afresh (default records, templates, session settings, factory
// defaults). The service hooks are left to whoever installed them. False when memory ran out.
bool ResetProcessState();
