// The program's images from resources/icons, resources/cursors and resources/bitmaps, by name.
#pragma once

#include <string>

#include "platform/handles.h"

// A named icon or cursor of the resources; 0 when the resources have none of that name.
HIcon LoadIconResource(const std::string& name);
HCursor LoadCursorResource(const std::string& name);
// A bitmap of resources/bitmaps as a GDI bitmap (select it into a memory context); 0 when missing.
HGdiObj LoadBitmapResource(const std::string& name);
// The size in pixels of a bitmap of the resources; 0 x 0 when missing.
Size GetBitmapResourceSize(const std::string& name);

// The start-up picture: a frameless window with the bitmap, centred on the
// screen and above the program's windows, until it is hidden.
bool ShowSplashBitmap(const std::string& name);
void HideSplashBitmap();
bool IsSplashBitmapShown();
