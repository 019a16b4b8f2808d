// The printer as the print job sees it: a list of (device, driver, port) printers, the driver's own
// set-up, and a device context per document that draws page by page in logical units. The platform's
// printers stand behind these hooks (ui/output fills them); tests put a recording device there.
#pragma once

#include "model/model_types.h"

#include <memory>
#include <string>
#include <vector>

struct TPrinterEntry {
    std::string Device, Driver, Port;
};

struct TDevicePoint {
    int X = 0, Y = 0;
    friend bool operator==(const TDevicePoint&, const TDevicePoint&) = default;
};

class TPrintDevice {
public:
    virtual ~TPrintDevice() = default;
    // Printable area in pixels and in millimetres; colours (2 or fewer: a gray device).
    virtual int HorzRes() = 0;
    virtual int VertRes() = 0;
    virtual int HorzSizeMm() = 0;
    virtual int VertSizeMm() = 0;
    virtual int NumColors() = 0;
    virtual bool IsVectorPlotter() = 0;
    virtual std::string Technology() = 0; // "PostScript" on a PostScript device
    virtual TColorRef NearestColor(TColorRef C) = 0;

    // False when the document is refused (no output file chosen, the queue refuses it).
    virtual bool StartDoc(const std::string& Name) = 0;
    virtual bool StartPage() = 0;
    virtual bool EndPage() = 0;
    virtual void EndDoc() = 0;
    // The job was stopped: what was spooled is dropped.
    virtual void AbortDoc() = 0;
    virtual void PassThrough(const std::string& Text) = 0;

    // Anisotropic mapping: device = logical x ViewportExt / WindowExt + ViewportOrg.
    virtual void SetMapping(
        int WindowExtX, int WindowExtY, int ViewportExtX, int ViewportExtY, int ViewportOrgX, int ViewportOrgY)
        = 0;
    // Inside-frame pen of the width in logical units (0 the thinnest line); a solid brush; the nulls.
    virtual void SelectPen(TColorRef Color, int Width) = 0;
    virtual void SelectBrush(TColorRef Color) = 0;
    virtual void SelectNullPen() = 0;
    virtual void SelectNullBrush() = 0;

    virtual TDevicePoint CurrentPosition() = 0;
    virtual void MoveTo(int X, int Y) = 0;
    virtual void LineTo(int X, int Y) = 0;
    virtual void Rectangle(int X1, int Y1, int X2, int Y2) = 0;
    virtual void Ellipse(int X1, int Y1, int X2, int Y2) = 0;
    virtual void RoundRect(int X1, int Y1, int X2, int Y2, int CornerW, int CornerH) = 0;
    virtual void Polygon(const std::vector<TDevicePoint>& Points) = 0;
    virtual void Polyline(const std::vector<TDevicePoint>& Points) = 0;
    // Counter-clockwise from Start to End degrees about (X, Y); equal angles give the whole circle.
    virtual void Arc(int X, int Y, int R, double Start, double End) = 0;
};

struct TPrintDeviceHooks {
    std::vector<TPrinterEntry> (*ListPrinters)() = nullptr;
    // Null when the printer cannot be opened.
    std::unique_ptr<TPrintDevice> (*Open)(const TPrinterEntry& Printer) = nullptr;
    // The driver's own set-up dialog.
    void (*Configure)(const TPrinterEntry& Printer) = nullptr;
};
extern TPrintDeviceHooks PrintDeviceHooks;

std::vector<TPrinterEntry> ReadPrinterList();
