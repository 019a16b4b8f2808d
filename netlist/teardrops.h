// Teardrops: fans of tracks of the joining track's width that widen each track's joint with the selected
// pads and vias, each fan passing the clearance check (a shorter one is tried when it does not), and
// their removal.
#pragma once

// Convert Selected > Add Teardrops (4): one undo group.
void AddTeardrops();
// Convert Selected > Remove Teardrops (261): the teardrop tracks at the selected pads and vias that share
// an end with another teardrop track there.
void RemoveTeardrops();
