// The Pad Types dialog: edits the pad-type list in place, loads, saves, merges and clears pad-type files,
// sets the placement names of new pads and, on Close, makes the selected entry current.
#pragma once

void RunPadLibraryDialog();
