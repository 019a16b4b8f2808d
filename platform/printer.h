// Printers: the installed CUPS printers (each also as a raw PostScript queue) plus a PDF file and a
// PostScript file, each with a small driver set-up (paper, orientation, colour or gray), and a printer
// device context that draws one page at a time in logical units under an anisotropic mapping, with the
// pen and brush model of the window system (inside-frame pens for boxes and arcs, round caps and joins,
// a null pen or a null brush).
#pragma once

#include "platform/handles.h"

#include <memory>
#include <string>
#include <vector>

struct PrinterEntry {
    std::string Device, Driver, Port;
};

// The printer list: every CUPS queue (driver "CUPS", port its name, and again as "<name> PostScript",
// driver "PSCRIPT", which sends the job's PostScript raw), then "PDF File" (driver "PDF") and
// "PostScript File" (driver "PSCRIPT"), both on the port "FILE:".
std::vector<PrinterEntry> InstalledPrinters();
bool PrintsToFile(const PrinterEntry& Printer);

// The set-up a driver keeps for each device while the program runs.
struct PrinterSetup {
    int Paper = 0; // index into PrinterPaperNames()
    bool Landscape = false;
    bool Gray = false; // the device prints in shades of gray and reports two colours
};
const std::vector<std::string>& PrinterPaperNames(); // "Letter", "Legal", "Tabloid", "A4", "A3"
PrinterSetup& PrinterSetupFor(const std::string& Device);

class PrinterDevice {
public:
    // Nullptr when the entry names no printer that can be opened.
    static std::unique_ptr<PrinterDevice> Open(const PrinterEntry& Printer);
    virtual ~PrinterDevice() = default;

    // The printable area in device pixels and in millimetres.
    virtual int HorzRes() const = 0;
    virtual int VertRes() const = 0;
    virtual int HorzSizeMm() const = 0;
    virtual int VertSizeMm() const = 0;
    // 2 for a gray device, else the number of colours.
    virtual int NumColors() const = 0;
    // "PostScript" for a device that takes PostScript as it is, else empty.
    virtual std::string Technology() const = 0;

    // File targets write here (set before StartDoc).
    void SetOutputFile(const std::string& Path) { OutputFile = Path; }
    const std::string& GetOutputFile() const { return OutputFile; }

    virtual bool StartDoc(const std::string& Name) = 0;
    virtual bool StartPage() = 0;
    virtual bool EndPage() = 0;
    virtual bool EndDoc() = 0;
    // Drops the document: nothing is printed and a file target is removed.
    virtual void AbortDoc() = 0;
    // Raw PostScript into the current page; ignored by other devices.
    virtual void PassThrough(const std::string& Text) = 0;

    // Logical to device: device = (logical - 0) * ViewportExt / WindowExt + ViewportOrg.
    void SetMapping(
        int WindowExtX, int WindowExtY, int ViewportExtX, int ViewportExtY, int ViewportOrgX, int ViewportOrgY);
    // Width in logical units, 0 the thinnest line; Null: no outline.
    void SelectPen(ColorRef Color, int Width);
    void SelectNullPen();
    void SelectBrush(ColorRef Color);
    void SelectNullBrush();

    Point MoveTo(int X, int Y);
    void LineTo(int X, int Y);
    Point CurrentPosition() const { return Position; }
    void Rectangle(int X1, int Y1, int X2, int Y2);
    void Ellipse(int X1, int Y1, int X2, int Y2);
    void RoundRect(int X1, int Y1, int X2, int Y2, int CornerW, int CornerH);
    void Polygon(const std::vector<Point>& Points);
    void Polyline(const std::vector<Point>& Points);
    // The arc of the circle about (X, Y) with radius R, counter-clockwise from Start to End degrees
    // (0 along +X, logical Y upwards); equal angles give the whole circle.
    void Arc(int X, int Y, int R, double Start, double End);

    // One drawn shape in device pixels: the outline as a list of polylines (curves flattened by the
    // backend), whether it is filled and whether it is stroked, and with what.
    struct Shape;

protected:
    virtual void Emit(const Shape& S) = 0;
    std::string OutputFile;

private:
    double MapX(double X) const;
    double MapY(double Y) const;
    double PenDevice() const;
    void Closed(const std::vector<std::pair<double, double>>& Outline);
    double ScaleX = 1, ScaleY = 1, OriginX = 0, OriginY = 0;
    bool PenOn = false, BrushOn = false;
    ColorRef PenColor = 0, BrushColor = 0;
    int PenWidth = 0;
    Point Position;
};

struct PrinterDevice::Shape {
    // Each contour in device pixels (x right, y down).
    std::vector<std::vector<std::pair<double, double>>> Contours;
    bool Closed = false;
    bool Fill = false;
    ColorRef FillColor = 0;
    bool Stroke = false;
    ColorRef StrokeColor = 0;
    double StrokeWidth = 1; // device pixels
};
