// The settings file KDX.INI: the reader restores every setting and reopens the listed boards, the
// writer records them with the list of open boards.
#pragma once

class TMainFrame;

void ReadSettingsFile(TMainFrame* Frame);
void WriteSettingsFile();
