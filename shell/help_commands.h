// The Help menu: the contents and the six topics of the program's help, the viewer's own help and the
// help of the external router interface, all shown in the help viewer; and the version text.
#pragma once

#include <string>

constexpr const char* VersionText = "Version 2.5.4";
void GetVersionText(std::string& Text);

// The help "files" of the menu and the pages that stand for them.
constexpr const char* ProgramHelpFile = "KDX.HLP";
constexpr const char* ViewerHelpFile = "WINHELP.HLP";
constexpr const char* RouterHelpFile = "VUDIROD.HLP";

// The viewer commands of the table: contents (3), help on help (4), a numbered topic (1), quit (2).
enum : int { HELP_CONTEXT = 1, HELP_QUIT = 2, HELP_CONTENTS = 3, HELP_HELPONHELP = 4 };
// Shows the page of File for the viewer command and topic; a help file without pages falls back to
// the viewer's own help, as a missing help file did. False when nothing could be shown.
bool RunHelp(const std::string& File, int Command, int Topic);
// The page that stands for a help file's contents or one of its topics ("" when none).
std::string HelpPageFor(const std::string& File, int Command, int Topic);

void HelpIndex(); // 124
void HelpUsingHelp(); // 123
void HelpBasicConcepts(); // 121
void HelpCommands(); // 122
void HelpPrinting(); // 126
void HelpManagingFiles(); // 125
void HelpScreenRegions(); // 129
void HelpReference(); // 127
void HelpShapeRouter(); // 128
// The frame's shutdown.
void CloseHelp();
// Help > About (120): the start-up picture with the version text, until OK.
void AboutCommand();

void RegisterHelpCommands();
