// Printers over Qt's print support (CUPS queues and PDF files) and a PostScript file writer of our own,
// so that a PostScript target gets the job's own PostScript as it is.
#include "platform/printer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPdfWriter>
#include <QtPrintSupport/QPrinter>
#include <QtPrintSupport/QPrinterInfo>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

namespace {

// Turns drawing calls in logical units into outlines in device pixels and prints them through Qt's
// painter or as PostScript text. Open picks one of two devices for an entry, and its constructor
// reads the paper, orientation and gray choice kept for that entry's name. The drawing methods map
// coordinates, flatten curves to line segments and hand a Shape to the device's Emit. A job runs
// StartDoc, StartPage, drawing, EndPage and EndDoc, with AbortDoc as the way out. A file target
// needs OutputFile set before StartDoc.
constexpr double Pi = 3.14159265358979323846;
// Pixels per inch of the PDF and PostScript pages. The reported resolution, the PDF writer and the
// conversion to points all use it, so they agree: 600 pixels are 72 points.
constexpr int FileDpi = 600;

// Sizes are for portrait; the device constructors swap width and height for landscape.
struct TPaper {
    const char* Name;
    double WidthMm, HeightMm;
    QPageSize::PageSizeId Id;
};
// PrinterSetup::Paper is an index into this table and PrinterPaperNames lists it in the same
// order, so reordering the rows changes what a stored index means.
const TPaper Papers[] = {
    { "Letter", 215.9, 279.4, QPageSize::Letter },
    { "Legal", 215.9, 355.6, QPageSize::Legal },
    { "Tabloid", 279.4, 431.8, QPageSize::Tabloid },
    { "A4", 210.0, 297.0, QPageSize::A4 },
    { "A3", 297.0, 420.0, QPageSize::A3 },
};

std::map<std::string, PrinterSetup>& Setups()
{
    static std::map<std::string, PrinterSetup> S;
    return S;
}

// An index outside the table falls back to the first row, Letter.
const TPaper& PaperOf(const PrinterSetup& S)
{
    const int N = static_cast<int>(std::size(Papers));
    return Papers[S.Paper >= 0 && S.Paper < N ? S.Paper : 0];
}

// Weighted brightness from 0 to 255. The weights add up to 100 and the 50 rounds to nearest, so
// white gives (25500 + 50) / 100 = 255.
int Gray(ColorRef C)
{
    return (GetRValue(C) * 30 + GetGValue(C) * 59 + GetBValue(C) * 11 + 50) / 100;
}

// Enough segments that the flattened curve stays within a quarter pixel of the true one.
int SegmentsFor(double Radius, double SweepDeg)
{
    // A radius below one pixel counts as one, which keeps the division and the arc cosine in
    // range.
    const double R = std::max(Radius, 1.0);
    // A chord spanning angle s strays from its circle by R * (1 - cos(s / 2)); setting that to
    // 0.25 and solving for s gives the step. For R = 100 the step is about 0.141 radians, so a
    // full circle takes 45 segments and a quarter 12.
    const double Step = 2.0 * std::acos(std::max(-1.0, 1.0 - 0.25 / R));
    const int N = static_cast<int>(std::ceil(std::abs(SweepDeg) * Pi / 180.0 / std::max(Step, 1e-3)));
    return std::clamp(N, 8, 2048);
}

using TContour = std::vector<std::pair<double, double>>;

// An ellipse arc in device pixels; angles counter-clockwise as seen on the page.
TContour EllipseArc(double CX, double CY, double RX, double RY, double StartDeg, double SweepDeg)
{
    // Holds N + 1 points, both ends included, so a full turn repeats its first point at the end.
    // The sine is subtracted because device Y grows downwards: 0 degrees is the right side and 90
    // the top.
    TContour C;
    const int N = SegmentsFor(std::max(RX, RY), SweepDeg);
    for (int I = 0; I <= N; ++I) {
        const double A = (StartDeg + SweepDeg * I / N) * Pi / 180.0;
        C.emplace_back(CX + RX * std::cos(A), CY - RY * std::sin(A));
    }
    return C;
}

// A painter on a QPagedPaintDevice: CUPS queues through QPrinter, PDF files through QPdfWriter.
class TPainterPrinter : public PrinterDevice {
public:
    // Takes its settings over once, so a later change to the setup does not reach a device already
    // open. The QPrinter is made here because its resolution and margins are needed for the page
    // size; the PDF writer waits for StartDoc, when the file name is known.
    TPainterPrinter(const PrinterEntry& E, bool Pdf)
        : Entry(E)
        , IsPdf(Pdf)
    {
        const PrinterSetup& S = PrinterSetupFor(E.Device);
        const TPaper& P = PaperOf(S);
        WidthMm = S.Landscape ? P.HeightMm : P.WidthMm;
        HeightMm = S.Landscape ? P.WidthMm : P.HeightMm;
        GrayDevice = S.Gray;
        if (!IsPdf) {
            Printer = std::make_unique<QPrinter>(
                QPrinterInfo::printerInfo(QString::fromStdString(E.Port)), QPrinter::HighResolution);
            Printer->setPageSize(QPageSize(P.Id));
            Printer->setPageOrientation(S.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
            Printer->setColorMode(S.Gray ? QPrinter::GrayScale : QPrinter::Color);
            // A queue reports only the area inside the printer's margins, in pixels and in
            // millimetres alike, whereas a PDF page below has no margins and reports the whole
            // sheet.
            const QRect R = Printer->pageLayout().paintRectPixels(Printer->resolution());
            Res = { R.width(), R.height() };
            const QRectF Mm = Printer->pageLayout().paintRect(QPageLayout::Millimeter);
            SizeMm = { int(std::lround(Mm.width())), int(std::lround(Mm.height())) };
        } else {
            // A4 portrait gives 210 / 25.4 * 600 = 4961 by 7016 pixels.
            Res = { int(std::lround(WidthMm / 25.4 * FileDpi)), int(std::lround(HeightMm / 25.4 * FileDpi)) };
            SizeMm = { int(std::lround(WidthMm)), int(std::lround(HeightMm)) };
        }
    }
    // The painter has to let go of its device before the printer or writer is destroyed.
    ~TPainterPrinter() override
    {
        if (Painter.isActive())
            Painter.end();
    }
    int HorzRes() const override { return Res.first; }
    int VertRes() const override { return Res.second; }
    int HorzSizeMm() const override { return SizeMm.first; }
    int VertSizeMm() const override { return SizeMm.second; }
    int NumColors() const override { return GrayDevice ? 2 : 1 << 24; }
    std::string Technology() const override { return {}; }

    bool StartDoc(const std::string& Name) override
    {
        QPagedPaintDevice* Device = nullptr;
        if (IsPdf) {
            if (OutputFile.empty())
                return false;
            Writer = std::make_unique<QPdfWriter>(QString::fromStdString(OutputFile));
            Writer->setResolution(FileDpi);
            Writer->setTitle(QString::fromStdString(Name));
            // The size is already swapped for landscape, so no orientation is set on the writer.
            Writer->setPageSize(QPageSize(QSizeF(WidthMm, HeightMm), QPageSize::Millimeter));
            Writer->setPageMargins(QMarginsF(0, 0, 0, 0));
            Device = Writer.get();
        } else {
            Printer->setDocName(QString::fromStdString(Name));
            Device = Printer.get();
        }
        // Beginning the painter also opens the first page, which is why StartPage asks for a new
        // one only from the second page on.
        if (!Painter.begin(Device))
            return false;
        Painter.setRenderHint(QPainter::Antialiasing, false);
        Pages = 0;
        return true;
    }
    bool StartPage() override
    {
        if (!Painter.isActive())
            return false;
        if (Pages > 0) {
            QPagedPaintDevice* Device = IsPdf ? static_cast<QPagedPaintDevice*>(Writer.get()) : Printer.get();
            if (!Device->newPage())
                return false;
        }
        ++Pages;
        return true;
    }
    bool EndPage() override { return Painter.isActive(); }
    bool EndDoc() override
    {
        if (!Painter.isActive())
            return false;
        return Painter.end();
    }
    // The order matters: the printer is told to abort before the painter ends, since ending it
    // normally would finish the job. The writer goes after the painter that draws on it, and the
    // file is deleted once the writer has released it.
    void AbortDoc() override
    {
        if (!IsPdf && Printer)
            Printer->abort();
        if (Painter.isActive())
            Painter.end();
        Writer.reset();
        if (IsPdf && !OutputFile.empty()) {
            std::error_code Ignored;
            std::filesystem::remove(OutputFile, Ignored);
        }
    }
    // Raw PostScript has no meaning to a painter, so it is dropped.
    void PassThrough(const std::string&) override { }

protected:
    void Emit(const Shape& S) override
    {
        if (!Painter.isActive())
            return;
        // All contours share one path under the nonzero winding rule, the same rule as
        // PostScript's fill operator, so both devices fill overlapping contours alike.
        QPainterPath Path;
        Path.setFillRule(Qt::WindingFill);
        for (const TContour& C : S.Contours) {
            if (C.empty())
                continue;
            Path.moveTo(C[0].first, C[0].second);
            for (std::size_t I = 1; I < C.size(); ++I)
                Path.lineTo(C[I].first, C[I].second);
            if (S.Closed)
                Path.closeSubpath();
        }
        if (S.Fill)
            Painter.fillPath(Path, QColor(Rgb(S.FillColor)));
        // Stroked after the fill so that the outline lies on top, and never thinner than one
        // device pixel.
        if (S.Stroke) {
            QPen Pen(
                QColor(Rgb(S.StrokeColor)), std::max(S.StrokeWidth, 1.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            Painter.strokePath(Path, Pen);
        }
    }

private:
    QRgb Rgb(ColorRef C) const
    {
        if (GrayDevice) {
            const int G = Gray(C);
            return qRgb(G, G, G);
        }
        return qRgb(GetRValue(C), GetGValue(C), GetBValue(C));
    }
    PrinterEntry Entry;
    bool IsPdf;
    bool GrayDevice = false;
    double WidthMm = 0, HeightMm = 0;
    std::pair<int, int> Res, SizeMm;
    std::unique_ptr<QPrinter> Printer;
    std::unique_ptr<QPdfWriter> Writer;
    QPainter Painter;
    int Pages = 0;
};

// Plain PostScript, written page by page to a temporary file that becomes the output at the end, or
// that goes to a CUPS queue as it is (raw) when the entry names one.
class TPostScriptPrinter : public PrinterDevice {
public:
    TPostScriptPrinter(const PrinterEntry& E, bool ToQueue)
    {
        if (ToQueue) {
            // A queue job is first written to a file in the temporary directory; the process id in
            // its name keeps two running processes from writing to the same one.
            Queue = E.Port;
            OutputFile
                = (QDir::tempPath() + "/kdx-print-" + QString::number(QCoreApplication::applicationPid()) + ".ps")
                      .toStdString();
        }
        const PrinterSetup& S = PrinterSetupFor(E.Device);
        const TPaper& P = PaperOf(S);
        WidthMm = S.Landscape ? P.HeightMm : P.WidthMm;
        HeightMm = S.Landscape ? P.WidthMm : P.HeightMm;
        GrayDevice = S.Gray;
        Res = { int(std::lround(WidthMm / 25.4 * FileDpi)), int(std::lround(HeightMm / 25.4 * FileDpi)) };
    }
    // An open stream here means that EndDoc was not reached, so the partial file is removed.
    ~TPostScriptPrinter() override
    {
        if (Out.is_open())
            AbortDoc();
    }
    int HorzRes() const override { return Res.first; }
    int VertRes() const override { return Res.second; }
    int HorzSizeMm() const override { return int(std::lround(WidthMm)); }
    int VertSizeMm() const override { return int(std::lround(HeightMm)); }
    int NumColors() const override { return GrayDevice ? 2 : 1 << 24; }
    std::string Technology() const override { return "PostScript"; }

    bool StartDoc(const std::string& Name) override
    {
        if (OutputFile.empty())
            return false;
        // The job grows in a side file, so an existing output file stays as it is until EndDoc has
        // a complete one to put in its place.
        Temp = OutputFile + ".tmp";
        Out.open(Temp, std::ios::binary | std::ios::trunc);
        if (!Out)
            return false;
        // Page size in points, 72 to the inch: A4 portrait becomes 595 by 842.
        const int W = int(std::lround(WidthMm / 25.4 * 72)), H = int(std::lround(HeightMm / 25.4 * 72));
        // Parentheses and backslashes delimit and escape PostScript strings and a line break would
        // end the comment line, so they are left out: "Plot (1)" becomes "Plot 1".
        std::string Title;
        for (char C : Name)
            if (C >= ' ' && C != '(' && C != ')' && C != '\\')
                Title += C;
        // The page count is not known yet; "(atend)" defers it to the trailer that EndDoc writes.
        Out << "%!PS-Adobe-3.0\n%%Title: (" << Title << ")\n%%Creator: KDX\n%%BoundingBox: 0 0 " << W << ' ' << H
            << "\n%%Pages: (atend)\n%%EndComments\n";
        Out << "<< /PageSize [" << W << ' ' << H << "] >> setpagedevice\n";
        Pages = 0;
        InPage = false;
        return bool(Out);
    }
    bool StartPage() override
    {
        if (!Out.is_open())
            return false;
        // A page left open is finished first, so each gsave gets its grestore and showpage.
        if (InPage)
            EndPage();
        ++Pages;
        Out << "%%Page: " << Pages << ' ' << Pages << "\ngsave\n";
        InPage = true;
        return bool(Out);
    }
    bool EndPage() override
    {
        if (!Out.is_open())
            return false;
        // Restoring the state saved by StartPage keeps colours, line widths and passed-through
        // settings from leaking into the next page.
        if (InPage)
            Out << "grestore\nshowpage\n";
        InPage = false;
        return bool(Out);
    }
    bool EndDoc() override
    {
        if (!Out.is_open())
            return false;
        if (InPage)
            EndPage();
        Out << "%%Trailer\n%%Pages: " << Pages << "\n%%EOF\n";
        Out.close();
        // Stream errors stick, so this one test after closing covers every earlier write as well
        // as the final flush, for instance on a full disk.
        const bool Good = !Out.fail();
        std::error_code Error;
        if (Good)
            std::filesystem::rename(Temp, OutputFile, Error);
        if (!Good || Error) {
            std::filesystem::remove(Temp, Error);
            return false;
        }
        // For a file target the renamed file is the result. For a queue it is only a carrier: it
        // is handed to lp, deleted whatever the outcome, and the job counts as done only if lp
        // exits with 0.
        if (Queue.empty())
            return true;
        // The spooler takes the PostScript unchanged; the program gets its arguments one by one.
        const int Result = QProcess::execute(
            "lp", QStringList { "-d", QString::fromStdString(Queue), "-o", "raw", QString::fromStdString(OutputFile) });
        std::filesystem::remove(OutputFile, Error);
        return Result == 0;
    }
    // Closes the stream before deleting the side file. Temp is empty if StartDoc never got as far
    // as naming it, and a file that is already gone is no error.
    void AbortDoc() override
    {
        if (Out.is_open())
            Out.close();
        std::error_code Ignored;
        if (!Temp.empty())
            std::filesystem::remove(Temp, Ignored);
    }
    // Text outside a page is dropped; inside one it lands between gsave and grestore, in order
    // with the drawn shapes.
    void PassThrough(const std::string& Text) override
    {
        if (Out.is_open() && InPage)
            Out << Text << '\n';
    }

protected:
    void Emit(const Shape& S) override
    {
        if (!Out.is_open() || !InPage)
            return;
        // The path is kept as text because fill and stroke each use up the current path; a shape
        // with both writes it twice.
        std::string Path = "newpath\n";
        for (const TContour& C : S.Contours) {
            for (std::size_t I = 0; I < C.size(); ++I)
                Path += Xy(C[I]) + (I == 0 ? " moveto\n" : " lineto\n");
            if (S.Closed && !C.empty())
                Path += "closepath\n";
        }
        if (S.Fill)
            Out << Path << ColorText(S.FillColor) << " fill\n";
        if (S.Stroke)
            Out << Path << ColorText(S.StrokeColor) << ' ' << Num(std::max(S.StrokeWidth, 1.0) * 72.0 / FileDpi)
                << " setlinewidth stroke\n";
    }

private:
    // PostScript needs a decimal point, and snprintf follows the C locale's number form;
    // InitPlatform sets LC_NUMERIC to "C" after Qt starts, which keeps a comma out of the output.
    static std::string Num(double V)
    {
        char B[32];
        std::snprintf(B, sizeof B, "%.3f", V);
        return B;
    }
    // Pixels to points, turned over because PostScript measures Y up from the bottom edge. On A4
    // portrait, pixel (600, 600) becomes "72.000 769.890".
    std::string Xy(std::pair<double, double> P) const
    {
        const double H = HeightMm / 25.4 * 72;
        return Num(P.first * 72.0 / FileDpi) + ' ' + Num(H - P.second * 72.0 / FileDpi);
    }
    std::string ColorText(ColorRef C) const
    {
        if (GrayDevice)
            return Num(Gray(C) / 255.0) + " setgray";
        return Num(GetRValue(C) / 255.0) + ' ' + Num(GetGValue(C) / 255.0) + ' ' + Num(GetBValue(C) / 255.0)
            + " setrgbcolor";
    }
    double WidthMm = 0, HeightMm = 0;
    bool GrayDevice = false;
    std::pair<int, int> Res;
    std::ofstream Out;
    std::string Temp;
    std::string Queue;
    int Pages = 0;
    bool InPage = false;
};

} // namespace

// Each queue appears twice, under its own name and with " PostScript" added. The port holds the
// real queue name in both, while the differing device names give each entry its own setup.
std::vector<PrinterEntry> InstalledPrinters()
{
    std::vector<PrinterEntry> List;
    for (const QPrinterInfo& P : QPrinterInfo::availablePrinters()) {
        const std::string Name = P.printerName().toStdString();
        List.push_back({ Name, "CUPS", Name });
        // The same queue taking the job's own PostScript as it is.
        List.push_back({ Name + " PostScript", "PSCRIPT", Name });
    }
    List.push_back({ "PDF File", "PDF", "FILE:" });
    List.push_back({ "PostScript File", "PSCRIPT", "FILE:" });
    return List;
}

bool PrintsToFile(const PrinterEntry& Printer)
{
    return Printer.Port == "FILE:";
}

const std::vector<std::string>& PrinterPaperNames()
{
    static const std::vector<std::string> Names = [] {
        std::vector<std::string> N;
        for (const TPaper& P : Papers)
            N.emplace_back(P.Name);
        return N;
    }();
    return Names;
}

// Creates a default setup on first use. The reference stays valid while other devices are added,
// because map entries do not move.
PrinterSetup& PrinterSetupFor(const std::string& Device)
{
    return Setups()[Device];
}

// Answers null for an unknown entry and for a queue the system no longer knows, so the caller must
// check.
std::unique_ptr<PrinterDevice> PrinterDevice::Open(const PrinterEntry& Printer)
{
    if (Printer.Driver == "PDF" && Printer.Device == "PDF File")
        return std::make_unique<TPainterPrinter>(Printer, true);
    if (Printer.Driver == "PSCRIPT" && Printer.Device == "PostScript File")
        return std::make_unique<TPostScriptPrinter>(Printer, false);
    if (Printer.Driver == "PSCRIPT" && !PrintsToFile(Printer)
        && !QPrinterInfo::printerInfo(QString::fromStdString(Printer.Port)).isNull())
        return std::make_unique<TPostScriptPrinter>(Printer, true);
    if (Printer.Driver == "CUPS" && !QPrinterInfo::printerInfo(QString::fromStdString(Printer.Port)).isNull())
        return std::make_unique<TPainterPrinter>(Printer, false);
    return nullptr;
}

// Device = logical * viewport extent / window extent + origin. With extents 1000 and 5000 and
// origin 100, logical 200 maps to 1100. A zero window extent gives scale 1 instead of a division
// by zero, and extents of opposite sign flip the axis.
void PrinterDevice::SetMapping(
    int WindowExtX, int WindowExtY, int ViewportExtX, int ViewportExtY, int ViewportOrgX, int ViewportOrgY)
{
    ScaleX = WindowExtX ? double(ViewportExtX) / WindowExtX : 1.0;
    ScaleY = WindowExtY ? double(ViewportExtY) / WindowExtY : 1.0;
    OriginX = ViewportOrgX;
    OriginY = ViewportOrgY;
}

double PrinterDevice::MapX(double X) const
{
    return X * ScaleX + OriginX;
}

double PrinterDevice::MapY(double Y) const
{
    return Y * ScaleY + OriginY;
}

// Pen width in device pixels, scaled by the X factor alone. Width 3 at scale 5 gives 15; width 0,
// or anything that scales below one pixel, gives 1.
double PrinterDevice::PenDevice() const
{
    return PenWidth <= 0 ? 1.0 : std::max(1.0, PenWidth * std::abs(ScaleX));
}

void PrinterDevice::SelectPen(ColorRef Color, int Width)
{
    PenOn = true;
    PenColor = Color;
    PenWidth = Width;
}

// Only the flag changes, colour and width stay. RoundRect and Ellipse rely on this when they
// switch the pen or brush off for one pass and back on.
void PrinterDevice::SelectNullPen()
{
    PenOn = false;
}

void PrinterDevice::SelectBrush(ColorRef Color)
{
    BrushOn = true;
    BrushColor = Color;
}

void PrinterDevice::SelectNullBrush()
{
    BrushOn = false;
}

Point PrinterDevice::MoveTo(int X, int Y)
{
    const Point Was = Position;
    Position = { X, Y };
    return Was;
}

// The position moves even without a pen, so a following line starts in the right place. It is kept
// in logical units and mapped only when drawn.
void PrinterDevice::LineTo(int X, int Y)
{
    if (PenOn) {
        Shape S;
        S.Contours.push_back({ { MapX(Position.x), MapY(Position.y) }, { MapX(X), MapY(Y) } });
        S.Stroke = true;
        S.StrokeColor = PenColor;
        S.StrokeWidth = PenDevice();
        Emit(S);
    }
    Position = { X, Y };
}

// A closed shape: filled with the brush over its whole area, outlined with the pen inside it.
void PrinterDevice::Closed(const std::vector<std::pair<double, double>>& Outline)
{
    Shape S;
    S.Contours.push_back(Outline);
    S.Closed = true;
    if (BrushOn) {
        S.Fill = true;
        S.FillColor = BrushColor;
    }
    // The stroke is centred on Outline. RoundRect and Ellipse therefore shrink their outline by
    // half the pen beforehand, while Polygon passes its points as they are.
    if (PenOn) {
        S.Stroke = true;
        S.StrokeColor = PenColor;
        S.StrokeWidth = PenDevice();
    }
    if (S.Fill || S.Stroke)
        Emit(S);
}

namespace {

struct TBox {
    double L, T, R, B;
};

// Puts the corners in order after mapping, since a flipped axis or swapped arguments can reverse
// them; Shrunk and RoundRectOutline need sides that are not negative.
TBox Ordered(double X1, double Y1, double X2, double Y2)
{
    return { std::min(X1, X2), std::min(Y1, Y2), std::max(X1, X2), std::max(Y1, Y2) };
}

// Moves each side inwards by at most half the box, so a box narrower than the pen collapses to its
// centre line instead of turning inside out: width 6 with By = 5 moves each side by 3.
TBox Shrunk(TBox B, double By)
{
    const double HX = std::min(By, (B.R - B.L) / 2), HY = std::min(By, (B.B - B.T) / 2);
    return { B.L + HX, B.T + HY, B.R - HX, B.B - HY };
}

// The four corner arcs run counter-clockwise from the right side: top right, top left, bottom
// left, bottom right. The straight edges come from joining one arc's end to the next arc's start,
// and closing the contour adds the last. Without a radius in both directions it is a plain
// four-point box.
TContour RoundRectOutline(TBox B, double RX, double RY)
{
    RX = std::clamp(RX, 0.0, (B.R - B.L) / 2);
    RY = std::clamp(RY, 0.0, (B.B - B.T) / 2);
    if (RX <= 0 || RY <= 0)
        return { { B.L, B.T }, { B.R, B.T }, { B.R, B.B }, { B.L, B.B } };
    TContour C;
    auto Add = [&C](const TContour& Part) { C.insert(C.end(), Part.begin(), Part.end()); };
    Add(EllipseArc(B.R - RX, B.T + RY, RX, RY, 0, 90));
    Add(EllipseArc(B.L + RX, B.T + RY, RX, RY, 90, 90));
    Add(EllipseArc(B.L + RX, B.B - RY, RX, RY, 180, 90));
    Add(EllipseArc(B.R - RX, B.B - RY, RX, RY, 270, 90));
    return C;
}

} // namespace

// Inside-frame: a pen of width W keeps within the box, so the outline runs W/2 inside it, and a
// brush without a pen fills the whole box.
void PrinterDevice::Rectangle(int X1, int Y1, int X2, int Y2)
{
    RoundRect(X1, Y1, X2, Y2, 0, 0);
}

void PrinterDevice::RoundRect(int X1, int Y1, int X2, int Y2, int CornerW, int CornerH)
{
    const TBox Box = Ordered(MapX(X1), MapY(Y1), MapX(X2), MapY(Y2));
    const double RX = std::abs(CornerW * ScaleX) / 2, RY = std::abs(CornerH * ScaleY) / 2;
    // Fill and outline need different boxes, so each gets its own Closed call with the other tool
    // switched off and restored afterwards. For a box from 0 to 100 and a pen of 10, the fill
    // covers 0 to 100 and the outline runs from 5 to 95, its ink just reaching the edges.
    if (BrushOn) {
        const bool Pen = PenOn;
        PenOn = false;
        Closed(RoundRectOutline(Box, RX, RY));
        PenOn = Pen;
    }
    if (PenOn) {
        const bool Brush = BrushOn;
        BrushOn = false;
        const double H = PenDevice() / 2;
        // The radii shrink by half the pen as well, so the outer edge of the ink keeps the
        // requested rounding.
        Closed(RoundRectOutline(Shrunk(Box, H), std::max(0.0, RX - H), std::max(0.0, RY - H)));
        BrushOn = Brush;
    }
}

// Works in the same two passes as RoundRect: the fill takes the full box, the outline a box shrunk
// by half the pen.
void PrinterDevice::Ellipse(int X1, int Y1, int X2, int Y2)
{
    const TBox Box = Ordered(MapX(X1), MapY(Y1), MapX(X2), MapY(Y2));
    auto Outline
        = [](TBox B) { return EllipseArc((B.L + B.R) / 2, (B.T + B.B) / 2, (B.R - B.L) / 2, (B.B - B.T) / 2, 0, 360); };
    if (BrushOn) {
        const bool Pen = PenOn;
        PenOn = false;
        Closed(Outline(Box));
        PenOn = Pen;
    }
    if (PenOn) {
        const bool Brush = BrushOn;
        BrushOn = false;
        Closed(Outline(Shrunk(Box, PenDevice() / 2)));
        BrushOn = Brush;
    }
}

void PrinterDevice::Polygon(const std::vector<Point>& Points)
{
    TContour C;
    for (const Point& P : Points)
        C.emplace_back(MapX(P.x), MapY(P.y));
    // A single point draws nothing; two points give a line there and back.
    if (C.size() >= 2)
        Closed(C);
}

void PrinterDevice::Polyline(const std::vector<Point>& Points)
{
    if (!PenOn || Points.size() < 2)
        return;
    Shape S;
    TContour C;
    for (const Point& P : Points)
        C.emplace_back(MapX(P.x), MapY(P.y));
    S.Contours.push_back(std::move(C));
    S.Stroke = true;
    S.StrokeColor = PenColor;
    S.StrokeWidth = PenDevice();
    Emit(S);
    Position = Points.back();
}

void PrinterDevice::Arc(int X, int Y, int R, double Start, double End)
{
    if (!PenOn)
        return;
    // Brings the sweep into the range above 0 up to 360: from 350 to 10 is -340, which becomes 20,
    // and equal angles give a full circle.
    double Sweep = std::fmod(End - Start, 360.0);
    if (Sweep <= 0)
        Sweep += 360.0;
    const double W = PenDevice();
    // Half the pen comes off each radius so that the ink stays within R; a pen wider than the
    // circle leaves radius 0 rather than a negative one.
    const double RX = std::max(0.0, std::abs(R * ScaleX) - W / 2), RY = std::max(0.0, std::abs(R * ScaleY) - W / 2);
    // Logical Y runs up when the mapping flips it, so the page's counter-clockwise is the logical one.
    const bool Flipped = ScaleY < 0;
    Shape S;
    // EllipseArc counts counter-clockwise on the page. With Y running down the angles are negated,
    // so in both cases they turn from logical X towards logical Y: 0 to 90 ends at the point with
    // the larger logical Y.
    S.Contours.push_back(EllipseArc(MapX(X), MapY(Y), RX, RY, Flipped ? Start : -Start, Flipped ? Sweep : -Sweep));
    S.Stroke = true;
    S.StrokeColor = PenColor;
    S.StrokeWidth = W;
    Emit(S);
}
