// The output commands of the File menu and what the output engines need of the screen: the NC drill
// command, the drill marks on the board and the report viewer's launch.
#pragma once

// Installs the commands into the command table and fills the output hooks.
void RegisterOutputCommands();

// NC Drill... (218): asks for the file name, writes the drill programs and the report, tells what was
// not written, and opens the report.
void NcDrillCommand();
