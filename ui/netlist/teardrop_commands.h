// Edit > Convert Selected > Add Teardrops and Remove Teardrops.
#pragma once

void RegisterTeardropCommands();
