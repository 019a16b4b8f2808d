// File > Export > Selection: the selected components and free primitives as a board file of their own.
#pragma once

// With nothing selected: "Nothing Has Been Selected"; otherwise asks for the file name and writes it.
void ExportSelectionCommand();

// Installs File > Export > Selection... (47).
void RegisterExportSelectionCommand();
