// Inside the platform only: the toolkit objects behind handles, for the other
// platform files (menus, dialogs, controls). Nothing outside platform/ includes it.
#pragma once

#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QWidget>

#include "platform/handles.h"
#include "platform/messages.h"

class QMainWindow;
class QMdiArea;
class QMdiSubWindow;
class Window;

// The outermost widget of a window (the sub-window for an MDI child, the main
// window for a frame), and the widget its children and drawing live in.
QWidget* NativeWidget(HWindow h);
QWidget* NativeClientWidget(HWindow h);
QMainWindow* NativeMainWindow(HWindow frame);
QMdiArea* NativeMdiArea(HWindow client);
QMdiSubWindow* NativeMdiSubWindow(HWindow child);
// The window a widget belongs to (the widget or its nearest registered parent).
HWindow HandleFromWidget(const QWidget* w);

// A handle for a toolkit widget that has no window object (dialog controls):
// the window functions (show, enable, text, focus, move, id) work on it, and it
// goes away with the widget. parent is the window the control lives in.
HWindow RegisterControl(QWidget* widget, HWindow parent, int id);
// Converts the widget's mouse, key and focus events into messages for window h.
void InstallInputConversion(QWidget* widget, HWindow h);

QImage* NativeBackBuffer(HWindow h);
// A bitmap object holding a copy of the image (RGB32), and the image of a bitmap object.
HGdiObj NativeCreateBitmap(const QImage& image);
QImage* NativeBitmapImage(HGdiObj bitmap);
// Whether small one-pixel arcs are drawn from kept pixel patterns (the default) or each afresh.
void NativeKeepArcPatterns(bool on);
// Whether small polygons filled in copy mode are drawn from kept pixels (the default) or each afresh.
void NativeKeepPolygonMasks(bool on);
QCursor NativeCursor(HCursor c);
QIcon NativeIcon(HIcon icon);

// Appends a message in arrival order (the toolkit's input, notifications).
void PostNativeMessage(HWindow h, std::uint32_t id, WParam wparam, LParam lparam);
