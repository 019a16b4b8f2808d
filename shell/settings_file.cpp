// Least form of the settings file until its reader and writer land: the factory defaults stay in
// force and nothing is written, so an existing KDX.INI is never touched.
#include "shell/settings_file.h"

void ReadSettingsFile(TMainFrame* Frame) { }

void WriteSettingsFile() { }
