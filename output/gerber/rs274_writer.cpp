// RS-274 bytes and the file's modal state.
#include "output/gerber/rs274_writer.h"

#include "model/board.h"
#include "model/settings_records.h"
#include "model/units.h"
#include "output/gerber/aperture_table.h"
#include "output/walk/plot_walk.h"
#include "services/rounding.h"
#include "services/safe_file.h"
#include "services/services.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>

std::int32_t CurrentDCode = 0;
TGerberWriterState GerberWriter;

namespace {

std::string Text;
std::unique_ptr<TSafeFile> File;
std::string FileName;
TSafeFileBatch* Batch = nullptr; // the batch that makes the open file

void Line(std::string_view L)
{
    Text += L;
    Text += "\r\n";
}

bool SameOutputPoint(TCoord X, TCoord Y)
{
    return PlotX(X) == PlotX(GerberWriter.PenX) && PlotY(Y) == PlotY(GerberWriter.PenY);
}

// The 2:3 inch format at scale 1, as the header found it: most numbers are then the whole mils of
// the units, worked out here instead of through the general conversion.
bool WholeMils = false;

std::int32_t Coordinate(TCoord V)
{
    if (WholeMils && V % UnitsPerMil > -999 * 10 && V % UnitsPerMil < 999 * 10)
        return V / UnitsPerMil;
    return GerberCoordinate(V);
}

// Axis and the number at To, which has room for 16 bytes; the end of what was written. The digits are
// made from the right, two at a time, in a scratch block and moved over in one fixed-size copy.
char* PutNumber(char* To, char Axis, std::int32_t V)
{
    char Digits[32];
    char* P = Digits + 16;
    std::uint32_t U = V < 0 ? 0u - static_cast<std::uint32_t>(V) : static_cast<std::uint32_t>(V);
    static constexpr char Pairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                    "8081828384858687888990919293949596979899";
    while (U >= 100) {
        const std::uint32_t R = U % 100;
        U /= 100;
        P -= 2;
        std::memcpy(P, Pairs + 2 * R, 2);
    }
    if (U >= 10) {
        P -= 2;
        std::memcpy(P, Pairs + 2 * U, 2);
    } else {
        *--P = static_cast<char>('0' + U);
    }
    if (V < 0)
        *--P = '-';
    *--P = Axis;
    std::memcpy(To, P, 16);
    return To + (Digits + 16 - P);
}

// X and Y as far as they differ from the pen, then Tail, appended to S in one piece.
void AppendEndPoint(std::string& S, TCoord X, TCoord Y, std::string_view Tail = {})
{
    char Block[64];
    char* At = Block;
    const TCoord OX = PlotX(X), OY = PlotY(Y);
    if (OX != PlotX(GerberWriter.PenX))
        At = PutNumber(At, 'X', Coordinate(OX));
    if (OY != PlotY(GerberWriter.PenY))
        At = PutNumber(At, 'Y', Coordinate(OY));
    const std::size_t Room = sizeof Block - static_cast<std::size_t>(At - Block);
    if (Tail.size() <= Room) {
        if (!Tail.empty())
            std::memcpy(At, Tail.data(), Tail.size());
        S.append(Block, static_cast<std::size_t>(At - Block) + Tail.size());
        return;
    }
    S.append(Block, static_cast<std::size_t>(At - Block));
    S.append(Tail);
}

std::string EndPoint(TCoord X, TCoord Y)
{
    std::string S;
    AppendEndPoint(S, X, Y);
    return S;
}

// One straight move or draw to (X, Y), ending with the D-operation's block.
void WriteXY(TCoord X, TCoord Y, const char* Operation)
{
    // Circular interpolation stays in force until G01: a straight stroke after an arc must say so.
    if (GerberWriter.Circular) {
        Line("G01*");
        GerberWriter.Circular = false;
    }
    AppendEndPoint(Text, X, Y, Operation);
    GerberWriter.PenX = X;
    GerberWriter.PenY = Y;
}

double Distance(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    return std::hypot(static_cast<double>(X1) - X2, static_cast<double>(Y1) - Y2);
}

void PlotArc(const char* G, TCoord SX, TCoord SY, TCoord EX, TCoord EY, TCoord I, TCoord J)
{
    PlotMoveTo(SX, SY);
    SelectAperture(CurrentDCode);
    if (!GerberWriter.MultiQuadrant) {
        Line("G75*");
        GerberWriter.MultiQuadrant = true;
    }
    std::string S = std::string(G) + EndPoint(EX, EY);
    if (I != 0)
        S += "I" + std::to_string(GerberCoordinate(PlotMirrorActive ? -I : I));
    if (J != 0)
        S += "J" + std::to_string(GerberCoordinate(J));
    Line(S + "D01*");
    GerberWriter.PenX = EX;
    GerberWriter.PenY = EY;
    GerberWriter.Circular = true;
    GerberWriter.LastDOperation = 1;
}

} // namespace

bool OpenGerberOutput(const std::string& Name, TSafeFileBatch* InBatch)
{
    Text.clear();
    WholeMils = false;
    // Most plots run to some hundred kilobytes: room for them from the start.
    Text.reserve(256 * 1024);
    File.reset();
    FileName = Name;
    Batch = nullptr;
    if (Name.empty())
        return true;
    if (InBatch) {
        if (const int Code = TSafeFileBatch::CheckCreatable(Name)) {
            SetIOResult(Code);
            CheckIOResult();
            return false;
        }
        Batch = InBatch;
        return true;
    }
    File = std::make_unique<TSafeFile>();
    if (!File->Open(Name)) {
        SetIOResult(File->IOCode() ? File->IOCode() : io_AccessDenied);
        File.reset();
        CheckIOResult();
        return false;
    }
    return true;
}

const std::string& GerberOutputText()
{
    return Text;
}

void WriteGerberHeader()
{
    GerberWriter = TGerberWriterState {};
    WholeMils = GetGerberCoordinateScale() == 1 && IsBoardImperialUnits();
    const std::string DD = std::to_string(GetGerberDecimalDigits());
    const TGerberOptions* G = GetGerberOptions();
    const std::string Integer = IsBoardImperialUnits() ? "2" : "5";
    const std::string Unit = IsBoardImperialUnits() ? "IN" : "MM";
    if (G && G->EmbeddedApertures) {
        // A file that carries its apertures is read as RS-274X: the parameters in their own blocks.
        Line("%FSLAX" + Integer + DD + "Y" + Integer + DD + "*%");
        Line("%MO" + Unit + "*%");
        Line("G01*");
        Text += EmbeddedApertureText();
    } else {
        Line("*%FSLX" + Integer + DD + "Y" + Integer + DD + "%*");
        Line("*MO" + Unit + "*");
        Line("G01*");
    }
}

void SelectAperture(std::int32_t D)
{
    if (D == GerberWriter.SelectedDCode)
        return;
    const TGerberOptions* G = GetGerberOptions();
    std::string S = G && G->UseG54 ? "G54D" : "D";
    if (D < 10)
        S += "0";
    Line(S + std::to_string(D) + "*");
    GerberWriter.SelectedDCode = D;
    GerberWriter.LastDOperation = 2;
}

void PlotMoveTo(TCoord X, TCoord Y)
{
    SelectAperture(CurrentDCode);
    if (SameOutputPoint(X, Y))
        return;
    WriteXY(X, Y, "D02*\r\n");
    GerberWriter.LastDOperation = 2;
}

void PlotDrawTo(TCoord X, TCoord Y)
{
    SelectAperture(CurrentDCode);
    if (SameOutputPoint(X, Y))
        return;
    WriteXY(X, Y, "D01*\r\n");
    GerberWriter.LastDOperation = 1;
}

void PlotFlash(TCoord X, TCoord Y)
{
    SelectAperture(CurrentDCode);
    if (SameOutputPoint(X, Y)) {
        Line("D03*");
        return;
    }
    WriteXY(X, Y, "D02*\r\nD03*\r\n");
    GerberWriter.LastDOperation = 2;
}

void PlotPath(const TCoord* XY, std::size_t Points)
{
    if (Points == 0)
        return;
    PlotMoveTo(XY[0], XY[1]);
    // The selection is in force now, and the pen's plotted place is carried along.
    TCoord PX = PlotX(GerberWriter.PenX), PY = PlotY(GerberWriter.PenY);
    for (std::size_t I = 1; I < Points; ++I) {
        const TCoord X = XY[2 * I], Y = XY[2 * I + 1];
        const TCoord OX = PlotX(X), OY = PlotY(Y);
        if (OX == PX && OY == PY)
            continue;
        if (GerberWriter.Circular) {
            Line("G01*");
            GerberWriter.Circular = false;
        }
        char Block[40];
        char* At = Block;
        if (OX != PX)
            At = PutNumber(At, 'X', Coordinate(OX));
        if (OY != PY)
            At = PutNumber(At, 'Y', Coordinate(OY));
        std::memcpy(At, "D01*\r\n", 6);
        Text.append(Block, static_cast<std::size_t>(At - Block) + 6);
        GerberWriter.PenX = X;
        GerberWriter.PenY = Y;
        GerberWriter.LastDOperation = 1;
        PX = OX;
        PY = OY;
    }
}

void PlotArcCCW(TCoord SX, TCoord SY, TCoord EX, TCoord EY, TCoord I, TCoord J)
{
    PlotArc("G03*", SX, SY, EX, EY, I, J);
}

void PlotArcCW(TCoord SX, TCoord SY, TCoord EX, TCoord EY, TCoord I, TCoord J)
{
    PlotArc("G02*", SX, SY, EX, EY, I, J);
}

void PlotLine(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    const TCoord PX = GerberWriter.PenX, PY = GerberWriter.PenY;
    const bool FirstAtPen = X1 == PX && Y1 == PY;
    const bool SecondAtPen = X2 == PX && Y2 == PY;
    if (SecondAtPen || (!FirstAtPen && Distance(PX, PY, X1, Y1) > Distance(PX, PY, X2, Y2))) {
        std::swap(X1, X2);
        std::swap(Y1, Y2);
    }
    PlotMoveTo(X1, Y1);
    if (X1 == X2 && Y1 == Y2)
        X2 += Round(10000.0 / GetGerberCoordinateScale());
    PlotDrawTo(X2, Y2);
}

void EndDrawing()
{
    if (GerberWriter.LastDOperation != 2)
        Line("D02*");
    GerberWriter.LastDOperation = 2;
}

bool EndGerberFile()
{
    EndDrawing();
    Line("M02*");
    if (Batch) {
        Batch->Add(FileName, std::move(Text));
        Text.clear();
        Batch = nullptr;
        return true;
    }
    if (!File)
        return FileName.empty();
    File->Write(Text);
    const bool Ok = File->Commit();
    if (!Ok) {
        SetIOResult(File->IOCode() ? File->IOCode() : io_WriteError);
        CheckIOResult();
    }
    File.reset();
    return Ok;
}

void AbandonGerberOutput()
{
    Batch = nullptr;
    if (File)
        File->Abandon();
    File.reset();
}
