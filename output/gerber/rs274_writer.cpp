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

// Blocks are made in a small staging area and go to Text a few kilobytes at a time, so a block costs
// a few stores instead of a string append.
constexpr std::size_t StageSize = 16 * 1024;
constexpr std::size_t MaxBlock = 128; // the most one block of a move, draw or arc takes
char Stage[StageSize];
char* At = Stage;

void FlushStage()
{
    Text.append(Stage, static_cast<std::size_t>(At - Stage));
    At = Stage;
}

// Room for one block at At.
char* Room()
{
    if (At > Stage + StageSize - MaxBlock)
        FlushStage();
    return At;
}

void Put(std::string_view S)
{
    if (S.size() > MaxBlock) {
        FlushStage();
        Text += S;
        return;
    }
    std::memcpy(Room(), S.data(), S.size());
    At += S.size();
}

void Line(std::string_view L)
{
    Put(L);
    Put("\r\n");
}

template <std::size_t N>
char* PutText(char* To, const char (&S)[N])
{
    std::memcpy(To, S, N - 1);
    return To + N - 1;
}

// PlotX and PlotY as they stand for the call being written, taken once per call instead of for every
// coordinate.
struct TPlotMap {
    bool Mirror = false;
    std::int64_t MirrorSum = 0;
    std::uint32_t OffX = 0, OffY = 0;
    TCoord X(TCoord V) const
    {
        if (Mirror)
            V = static_cast<TCoord>(MirrorSum - static_cast<std::int64_t>(V));
        return static_cast<TCoord>(static_cast<std::uint32_t>(V) + OffX);
    }
    TCoord Y(TCoord V) const { return static_cast<TCoord>(static_cast<std::uint32_t>(V) + OffY); }
};
TPlotMap Map;

void SyncMap()
{
    Map.Mirror = PlotMirrorActive && CurrentBoard;
    Map.MirrorSum = Map.Mirror ? static_cast<std::int64_t>(CurrentBoard->ExtentX1) + CurrentBoard->ExtentX2 : 0;
    Map.OffX = static_cast<std::uint32_t>(PlotOffsetX);
    Map.OffY = static_cast<std::uint32_t>(PlotOffsetY);
}

bool SameOutputPoint(TCoord X, TCoord Y)
{
    return Map.X(X) == Map.X(GerberWriter.PenX) && Map.Y(Y) == Map.Y(GerberWriter.PenY);
}

// The 2:3 inch format at scale 1, as the header found it: most numbers are then the whole mils of
// the units, worked out here instead of through the general conversion.
bool WholeMils = false;

std::int32_t Coordinate(TCoord V)
{
    if (std::int32_t G = 0; WholeMils && NearestWholeMil(V, G))
        return G;
    return GerberCoordinate(V);
}

// Axis and the number at To; the end of what was written. The digits go straight into place two at a
// time, with the common sizes (up to six digits) laid out without a loop.
inline char* PutNumber(char* To, char Axis, std::int32_t V)
{
    static constexpr char Pairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                    "8081828384858687888990919293949596979899";
    auto Pair = [](char* At, std::uint32_t N) { std::memcpy(At, Pairs + 2 * N, 2); };
    *To++ = Axis;
    std::uint32_t U = static_cast<std::uint32_t>(V);
    if (V < 0) {
        U = 0u - U;
        *To++ = '-';
    }
    if (U < 100) {
        if (U < 10) {
            *To = static_cast<char>('0' + U);
            return To + 1;
        }
        Pair(To, U);
        return To + 2;
    }
    if (U < 10000) {
        const std::uint32_t Hi = U / 100, Lo = U % 100;
        if (Hi < 10) {
            *To = static_cast<char>('0' + Hi);
            Pair(To + 1, Lo);
            return To + 3;
        }
        Pair(To, Hi);
        Pair(To + 2, Lo);
        return To + 4;
    }
    if (U < 1000000) {
        const std::uint32_t Top = U / 10000, Rest = U % 10000;
        if (Top < 10) {
            *To++ = static_cast<char>('0' + Top);
        } else {
            Pair(To, Top);
            To += 2;
        }
        Pair(To, Rest / 100);
        Pair(To + 2, Rest % 100);
        return To + 4;
    }
    const int Digits = U < 10000000 ? 7 : U < 100000000 ? 8 : U < 1000000000 ? 9 : 10;
    char* const End = To + Digits;
    char* P = End;
    while (U >= 100) {
        Pair(P - 2, U % 100);
        U /= 100;
        P -= 2;
    }
    if (U >= 10)
        Pair(P - 2, U);
    else
        P[-1] = static_cast<char>('0' + U);
    return End;
}

// X and Y of the plotted point (OX, OY) as far as they differ from the pen, at To.
char* PutEndPoint(char* To, TCoord OX, TCoord OY)
{
    if (OX != Map.X(GerberWriter.PenX))
        To = PutNumber(To, 'X', Coordinate(OX));
    if (OY != Map.Y(GerberWriter.PenY))
        To = PutNumber(To, 'Y', Coordinate(OY));
    return To;
}

// The selection of CurrentDCode, asked before every block and almost always in force already.
inline void SelectCurrentAperture()
{
    if (CurrentDCode != GerberWriter.SelectedDCode)
        SelectAperture(CurrentDCode);
}

// Circular interpolation stays in force until G01: a straight stroke after an arc must say so.
void LeaveCircular()
{
    if (GerberWriter.Circular) {
        Line("G01*");
        GerberWriter.Circular = false;
    }
}

// One straight move or draw to (X, Y), ending with the D-operation's block; the map is in step.
template <std::size_t N>
void WriteXY(TCoord X, TCoord Y, const char (&Operation)[N])
{
    LeaveCircular();
    char* To = PutEndPoint(Room(), Map.X(X), Map.Y(Y));
    At = PutText(To, Operation);
    GerberWriter.PenX = X;
    GerberWriter.PenY = Y;
}

double Distance(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    return std::hypot(static_cast<double>(X1) - X2, static_cast<double>(Y1) - Y2);
}

} // namespace

bool IsFartherFromPointByDistance(TCoord PX, TCoord PY, TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    return Distance(PX, PY, X1, Y1) > Distance(PX, PY, X2, Y2);
}

namespace {

// A move (D02) or a draw (D01) to a point, none when the pen is there already.
template <std::size_t N>
void PenTo(TCoord X, TCoord Y, const char (&Block)[N], int DOperation)
{
    SelectCurrentAperture();
    if (SameOutputPoint(X, Y))
        return;
    WriteXY(X, Y, Block);
    GerberWriter.LastDOperation = DOperation;
}

void MoveTo(TCoord X, TCoord Y)
{
    PenTo(X, Y, "D02*\r\n", 2);
}

void DrawTo(TCoord X, TCoord Y)
{
    PenTo(X, Y, "D01*\r\n", 1);
}

void PlotArc(const char (&G)[5], TCoord SX, TCoord SY, TCoord EX, TCoord EY, TCoord I, TCoord J)
{
    SyncMap();
    MoveTo(SX, SY);
    SelectCurrentAperture();
    if (!GerberWriter.MultiQuadrant) {
        Line("G75*");
        GerberWriter.MultiQuadrant = true;
    }
    char* To = PutText(Room(), G);
    To = PutEndPoint(To, Map.X(EX), Map.Y(EY));
    if (I != 0)
        To = PutNumber(To, 'I', GerberCoordinate(PlotMirrorActive ? -I : I));
    if (J != 0)
        To = PutNumber(To, 'J', GerberCoordinate(J));
    At = PutText(To, "D01*\r\n");
    GerberWriter.PenX = EX;
    GerberWriter.PenY = EY;
    GerberWriter.Circular = true;
    GerberWriter.LastDOperation = 1;
}

} // namespace

bool OpenGerberOutput(const std::string& Name, TSafeFileBatch* InBatch)
{
    Text.clear();
    At = Stage;
    WholeMils = false;
    // Most plots run to some hundred kilobytes: room for them from the start (the room of earlier
    // files is kept).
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
    FlushStage();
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
        Put(EmbeddedApertureText());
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
    SyncMap();
    MoveTo(X, Y);
}

void PlotDrawTo(TCoord X, TCoord Y)
{
    SyncMap();
    DrawTo(X, Y);
}

void PlotFlash(TCoord X, TCoord Y)
{
    SyncMap();
    SelectCurrentAperture();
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
    SyncMap();
    MoveTo(XY[0], XY[1]);
    // The selection is in force now, and the pen's place is carried along and stored at the end. The
    // state the loop reads is copied into locals: every digit stored through a char pointer could
    // otherwise change it, as far as the compiler can tell.
    const TPlotMap M = Map;
    const bool Whole = WholeMils;
    auto Coord = [Whole](TCoord V) {
        if (std::int32_t G = 0; Whole && NearestWholeMil(V, G))
            return G;
        return GerberCoordinate(V);
    };
    TCoord PX = M.X(GerberWriter.PenX), PY = M.Y(GerberWriter.PenY);
    TCoord LastX = GerberWriter.PenX, LastY = GerberWriter.PenY;
    bool Drawn = false;
    char* To = At;
    for (std::size_t I = 1; I < Points; ++I) {
        const TCoord X = XY[2 * I], Y = XY[2 * I + 1];
        const TCoord OX = M.X(X), OY = M.Y(Y);
        if (OX == PX && OY == PY)
            continue;
        if (!Drawn) {
            LeaveCircular();
            To = At;
            Drawn = true;
        }
        if (To > Stage + StageSize - MaxBlock) {
            At = To;
            FlushStage();
            To = At;
        }
        if (OX != PX)
            To = PutNumber(To, 'X', Coord(OX));
        if (OY != PY)
            To = PutNumber(To, 'Y', Coord(OY));
        To = PutText(To, "D01*\r\n");
        LastX = X;
        LastY = Y;
        PX = OX;
        PY = OY;
    }
    if (Drawn) {
        At = To;
        GerberWriter.PenX = LastX;
        GerberWriter.PenY = LastY;
        GerberWriter.LastDOperation = 1;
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
    if (SecondAtPen || (!FirstAtPen && IsFartherFromPoint(PX, PY, X1, Y1, X2, Y2))) {
        std::swap(X1, X2);
        std::swap(Y1, Y2);
    }
    SyncMap();
    MoveTo(X1, Y1);
    if (X1 == X2 && Y1 == Y2)
        X2 += Round(10000.0 / GetGerberCoordinateScale());
    DrawTo(X2, Y2);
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
    FlushStage();
    if (Batch) {
        // The batch gets a copy of just the file's size; the text's own room stays for the next file,
        // so files after the first are written into memory already in use instead of fresh pages.
        Batch->Add(FileName, std::string(Text));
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
    At = Stage;
    Batch = nullptr;
    if (File)
        File->Abandon();
    File.reset();
}
