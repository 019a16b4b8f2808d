// The print commands: the two printer set-up dialogs and the composite and final-artwork print jobs.
#pragma once

// Also installs the progress window that print and pen-plot jobs share.
void RegisterPrintCommands();
