// The help viewer: a window that shows the program's HTML help pages (compiled in below
// resources/help/) and follows the links between them.
#pragma once

#include <string>

// Shows Page ("index.html", "topic1.html" ...) in the viewer, opening it when needed, and brings it to
// the front. False, with nothing shown, when there is no such page.
bool ShowHelpPage(const std::string& Page);
bool HasHelpPage(const std::string& Page);
// Closes the viewer (the program's end).
void CloseHelpViewer();
bool IsHelpViewerShown();
// The page the viewer shows ("" when it is closed), and its window title.
std::string GetHelpViewerPage();
std::string GetHelpViewerTitle();
// Follows a link of the shown page as a click would; false when there is no such link target.
bool FollowHelpLink(const std::string& Target);
