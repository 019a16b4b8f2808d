// The DXF writer.
#include "exchange/dxf/dxf_export.h"

#include "graphics/pad_outlines.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/geometry.h"
#include "model/primitives.h"
#include "model/session_settings.h"
#include "model/units.h"
#include "services/number_text.h"
#include "services/safe_file.h"
#include "services/services.h"

#include <array>
#include <cmath>
#include <numbers>

namespace {

// Draws the current board as DXF text in memory, which is then returned or passed on to replace a
// file's content. DrawBoard points W at a local writer, writes the layer and style tables, then
// walks the free primitives and after them the components. The Export functions choose the final
// or draft form of pads, vias, arcs and tracks from the session's display modes and call the Write
// functions. These all append through W, so they may run only while DrawBoard has it set.
constexpr std::array<const char*, 34> LayerNames { "TL", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12",
    "13", "14", "BL", "TO", "BO", "TP", "BP", "TS", "BS", "P1", "P2", "P3", "P4", "DG", "KO", "M1", "M2", "M3", "M4",
    "DD", "ML" };

// Longer strings are cut to this many characters in WriteText.
constexpr std::size_t DxfTextMax = 80;

// Collects the lines; the caller sends them to a file or keeps them.
class TDxfWriter {
public:
    std::string Text;

    void Line(std::string_view S)
    {
        Text.append(S);
        Text.append("\r\n");
    }
    // A DXF reader takes lines two at a time, a group code and then its value. One line too many
    // or too few would shift everything after it, so an empty value must still get its line.
    void Pair(std::string_view Code, std::string_view Value)
    {
        Line(Code);
        Line(Value);
    }
    void Real(std::string_view Code, double Value) { Pair(Code, FormatFixedReal(Value, 0, 6)); }
    // A board length in inches, rounded to 0.001 mil as the board's own readouts are.
    void Inches(std::string_view Code, TCoord V) { Real(Code, UnitsToMil(V) / 1000.0); }
    // A length already held as a real number of units, not rounded.
    void InchesOfReal(std::string_view Code, double V) { Real(Code, UnitsToMilExact(V) / 1000.0); }
    void Angle(std::string_view Code, double Degrees) { Pair(Code, FormatFixedReal(Degrees, 0, 3)); }
    // Group 0 starts a new entity and so ends the one before. All pairs of an entity must
    // therefore follow this call and come before the next one. A layer outside 1..34 gives an
    // empty name, but the pair is still written.
    void Entity(std::string_view Type, TLayer L)
    {
        Pair("  0", Type);
        Pair("  8", DxfLayerName(L));
    }
};

// The writer of the export in progress, nil outside DrawBoard. It is one shared pointer, so two
// exports cannot run at the same time.
TDxfWriter* W = nullptr;

bool IsFinal(TDisplayMode Mode)
{
    return Mode == dm_Final;
}

// Points of pads and arcs, in units; a point of an unrotated pad stays whole.
struct TPt {
    double X = 0, Y = 0;
};

void WritePoint(std::string_view XCode, std::string_view YCode, TPt P)
{
    // Whole coordinates go through the rounded readout; the 2e9 bound keeps the casts within 32
    // bits. Both must be whole: a point at 100, 50.5 has both coordinates written unrounded.
    if (P.X == std::floor(P.X) && P.Y == std::floor(P.Y) && std::fabs(P.X) < 2e9 && std::fabs(P.Y) < 2e9) {
        W->Inches(XCode, static_cast<TCoord>(P.X));
        W->Inches(YCode, static_cast<TCoord>(P.Y));
    } else {
        W->InchesOfReal(XCode, P.X);
        W->InchesOfReal(YCode, P.Y);
    }
}

void WriteLine(TPt A, TPt B, TLayer L)
{
    W->Entity("LINE", L);
    WritePoint(" 10", " 20", A);
    WritePoint(" 11", " 21", B);
}

// The width follows the two end points as group 39, the DXF thickness, because a LINE has no group
// for a width in the plane.
void WriteThickLine(TPt A, TPt B, TCoord Width, TLayer L)
{
    WriteLine(A, B, L);
    W->Inches(" 39", Width);
}

void WriteCircle(TPt C, double R, TLayer L)
{
    W->Pair("  0   ", "CIRCLE");
    W->Pair("  8   ", DxfLayerName(L));
    WritePoint(" 10", " 20", C);
    W->InchesOfReal(" 40", R);
}

void WriteArcOrCircle(TPt C, double R, double Start, double End, TLayer L)
{
    // A full turn goes out as a CIRCLE, since an ARC whose ends coincide does not say whether it
    // is full or empty. 0 to 360 takes this branch; 0 to 0 does not.
    if (std::fabs(Start - End) == 360) {
        WriteCircle(C, R, L);
        return;
    }
    W->Entity("ARC", L);
    WritePoint(" 10", " 20", C);
    W->InchesOfReal(" 40", R);
    W->Angle(" 50", Start);
    W->Angle(" 51", End);
}

void WriteSolidRect(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TLayer L)
{
    if (X1 > X2)
        std::swap(X1, X2);
    if (Y1 > Y2)
        std::swap(Y1, Y2);
    // SOLID takes its corners in zigzag order, with the third beside the first and the fourth
    // beside the second. Hence top left, bottom left, top right, bottom right; going round the
    // rectangle instead would draw a bow tie.
    W->Entity("SOLID", L);
    W->Inches(" 10", X1);
    W->Inches(" 20", Y2);
    W->Inches(" 11", X1);
    W->Inches(" 21", Y1);
    W->Inches(" 12", X2);
    W->Inches(" 22", Y2);
    W->Inches(" 13", X2);
    W->Inches(" 23", Y1);
}

// The corners go out in the order given. They are real numbers so that a turned pad keeps the
// fractions of its corners.
void WriteSolidQuad(TPt P1, TPt P2, TPt P3, TPt P4, TLayer L)
{
    W->Entity("SOLID", L);
    WritePoint(" 10", " 20", P1);
    WritePoint(" 11", " 21", P2);
    WritePoint(" 12", " 22", P3);
    WritePoint(" 13", " 23", P4);
}

// Group 66 announces that vertices follow, so each head needs its Vertex calls and then SeqEnd.
// Groups 40 and 41 are the start and end width, equal here so that the line does not taper.
void PolylineHead(TCoord Width, TLayer L)
{
    W->Entity("POLYLINE", L);
    W->Pair(" 66", "     1");
    W->Inches(" 40", Width);
    W->Inches(" 41", Width);
}

// The bulge describes the segment from this vertex to the next one, so the last vertex of a line
// is given an empty one.
void Vertex(TPt P, TLayer L, const std::string& Bulge)
{
    W->Entity("VERTEX", L);
    WritePoint(" 10", " 20", P);
    if (!Bulge.empty())
        W->Pair(" 42", Bulge);
}

void SeqEnd(TLayer L)
{
    W->Entity("SEQEND", L);
}

void WriteRing(TCoord X, TCoord Y, TCoord R, TCoord Width, TLayer L)
{
    PolylineHead(Width, L);
    const TPt Left { static_cast<double>(X) - R, static_cast<double>(Y) };
    const TPt Right { static_cast<double>(X) + R, static_cast<double>(Y) };
    // A bulge of 1.0 is a half circle, the tangent of 180 / 4 = 45 degrees. Two halves, left to
    // right and back to left, make the ring; the third vertex closes it.
    Vertex(Left, L, "1.0");
    Vertex(Right, L, "1.0");
    Vertex(Left, L, "");
    SeqEnd(L);
}

void WriteDisk(TCoord X, TCoord Y, TCoord Q, TLayer L)
{
    // A ring with centre line radius Q / 2 and width Q reaches from the centre out to Q. For Q =
    // 30 the line runs at 15 and covers 0 to 30, a solid disk.
    WriteRing(X, Y, Q / 2, Q, L);
}

void WriteBulgeSegment(TPt A, TPt B, TCoord Width, double Sweep, TLayer L)
{
    PolylineHead(Width, L);
    // The bulge is the tangent of a quarter of the sweep: 90 degrees gives 0.414214 and 180 gives
    // 1. At 360 the tangent has no finite value, so WriteWideArc passes at most 180.
    Vertex(A, L, FormatFixedReal(std::tan(Sweep * std::numbers::pi / 180.0 / 4.0), 0, 6));
    Vertex(B, L, "");
    SeqEnd(L);
}

void WriteWideArc(const TArc* A)
{
    std::array<std::pair<double, double>, 4> Pieces;
    int Count = 0;
    // A span over 180 degrees is cut in two so that neither part has a bulge above 1. Each call
    // adds at most two pieces, so the four places suffice for the two calls below.
    auto Add = [&](double From, double To) {
        if (To - From > 180) {
            Pieces[Count++] = { From, From + 180 };
            Pieces[Count++] = { From + 180, To };
        } else {
            Pieces[Count++] = { From, To };
        }
    };
    // A start above the end means that the arc passes through 0 degrees and is split there. From
    // 350 to 300 gives 350 to 360 and 0 to 300, and the latter is cut again at 180, making three
    // pieces.
    if (A->StartAngle > A->EndAngle) {
        Add(A->StartAngle, 360);
        Add(0, A->EndAngle);
    } else {
        Add(A->StartAngle, A->EndAngle);
    }
    for (int I = 0; I < Count; ++I) {
        // The end points are worked out in a scratch geometry for each piece, so the arc on the
        // board is not changed.
        TArcGeometry G;
        G.CenterX = A->CenterX;
        G.CenterY = A->CenterY;
        G.Radius = A->Radius;
        G.StartAngle = Pieces[I].first;
        G.EndAngle = Pieces[I].second;
        ComputeArcEndPoints(G);
        WriteBulgeSegment(
            { G.StartX, G.StartY }, { G.EndX, G.EndY }, A->Width, Pieces[I].second - Pieces[I].first, A->Layer);
    }
}

void WriteText(const std::string& Text, TCoord X, TCoord Y, TCoord Height, double Rotation, TLayer L, bool Mirrored)
{
    W->Entity("TEXT", L);
    W->Inches(" 10", X);
    W->Inches(" 20", Y);
    // The scaled height may be a fraction of a unit, so it is written without rounding.
    W->InchesOfReal(" 40", 0.9 * Height);
    W->Pair(" 1", Text.substr(0, DxfTextMax));
    if (Rotation != 0)
        W->Angle(" 50", Rotation);
    // Mirrored text names the style "M", which WriteTables defines, and sets group 71 to 2, the
    // DXF flag for backward text. The two style names must stay the same.
    if (Mirrored) {
        W->Pair(" 7", "M");
        W->Pair(" 71", "     2");
    }
}

// A pad's shape in its own frame: offsets from the centre turned by the pad's rotation.
struct TPadFrame {
    TCoord X = 0, Y = 0;
    double Cos = 1, Sin = 0;
    double Rotation = 0;
    TPt At(double DX, double DY) const
    {
        // Skipping the sine and cosine keeps the points of an unrotated pad whole, so WritePoint
        // rounds them like other board coordinates. Otherwise the offset turns anticlockwise: at
        // 90 degrees (10, 0) lands 10 units above the centre.
        if (Rotation == 0)
            return { X + DX, Y + DY };
        return { X + DX * Cos - DY * Sin, Y + DX * Sin + DY * Cos };
    }
};

void WriteOctagon(const TPadFrame& F, TCoord HX, TCoord HY, TLayer L)
{
    const bool Final = IsFinal(SessionSettings->PadDisplayMode);
    const std::array<TOutlinePoint, 8> C = PadOctagonCorners(HX, HY);
    // The corners are computed for an unrotated pad at the origin; the frame then turns them and
    // moves them to the pad.
    auto P = [&](std::size_t I) { return F.At(static_cast<double>(C[I].X), static_cast<double>(C[I].Y)); };
    // Indices into the corners: a wide octagon is a band across its middle and two trapezoids above and
    // below it, a tall one a band up its middle and two beside it; the draft walks the same edges.
    using TQuads = std::array<std::array<std::size_t, 4>, 3>;
    using TLines = std::array<std::array<std::size_t, 2>, 8>;
    static constexpr TQuads WideQuads = { { { 4, 5, 1, 0 }, { 4, 1, 2, 3 }, { 5, 0, 7, 6 } } };
    static constexpr TLines WideLines
        = { { { 3, 2 }, { 6, 7 }, { 5, 4 }, { 0, 1 }, { 1, 2 }, { 4, 3 }, { 0, 7 }, { 5, 6 } } };
    static constexpr TQuads TallQuads = { { { 0, 5, 1, 4 }, { 0, 5, 6, 7 }, { 1, 4, 3, 2 } } };
    static constexpr TLines TallLines
        = { { { 6, 7 }, { 3, 2 }, { 0, 1 }, { 5, 4 }, { 6, 5 }, { 3, 4 }, { 7, 0 }, { 2, 1 } } };
    // Equal half sizes count as wide, so a regular octagon uses the wide tables.
    const bool Wide = HX >= HY;
    if (Final) {
        for (const auto& Q : Wide ? WideQuads : TallQuads)
            WriteSolidQuad(P(Q[0]), P(Q[1]), P(Q[2]), P(Q[3]), L);
        return;
    }
    for (const auto& E : Wide ? WideLines : TallLines)
        WriteLine(P(E[0]), P(E[1]), L);
}

// A round pad is an oblong: two half circles about the ends of its axis, joined by straight sides.
// The final form is one thick line along the axis, the draft form the outline. Equal half sizes
// take the upright branch.
void WriteRoundPad(const TPadFrame& F, TCoord HX, TCoord HY, TLayer L)
{
    const bool Final = IsFinal(SessionSettings->PadDisplayMode);
    auto P = [&](double DX, double DY) { return F.At(DX, DY); };
    // Arc angles are absolute in DXF, so the pad's rotation is added to them, while points are
    // turned by the frame.
    auto Turn = [&](double A) { return NormalizeArcAngle(A + F.Rotation); };
    const TOblongOutline O = OblongOutline(HX, HY);
    const TCoord R = static_cast<TCoord>(O.Radius);
    if (HX > HY) {
        const TCoord D = static_cast<TCoord>(O.AxisEnd.X);
        if (Final) {
            WriteThickLine(P(-D, 0), P(D, 0), 2 * R, L);
        } else {
            // DXF arcs run anticlockwise, so 90 to 270 is the left end and 270 to 90 the right
            // one.
            WriteArcOrCircle(P(-D, 0), R, Turn(90), Turn(270), L);
            WriteArcOrCircle(P(D, 0), R, Turn(270), Turn(90), L);
            WriteLine(P(-D, -R), P(D, -R), L);
            WriteLine(P(-D, R), P(D, R), L);
        }
        return;
    }
    const TCoord D = static_cast<TCoord>(O.AxisEnd.Y);
    if (Final) {
        WriteThickLine(P(0, -D), P(0, D), 2 * R, L);
    } else {
        // For an unrotated pad the end is written as a plain 360 without normalizing; 180 to 360
        // is the lower half circle.
        WriteArcOrCircle(P(0, -D), R, Turn(180), F.Rotation == 0 ? 360 : Turn(360), L);
        WriteArcOrCircle(P(0, D), R, Turn(0), Turn(180), L);
        WriteLine(P(-R, -D), P(-R, D), L);
        WriteLine(P(R, -D), P(R, D), L);
    }
}

void WritePadShape(const TPad* Pad, std::int16_t Shape, TCoord XSize, TCoord YSize, TLayer L)
{
    TPadFrame F;
    F.X = Pad->X;
    F.Y = Pad->Y;
    // Whole turns leave the shape as it is drawn unrotated.
    F.Rotation = std::isfinite(Pad->Rotation) ? std::fmod(Pad->Rotation, 360.0) : 0.0;
    // The remainder keeps the sign of the angle, so -90 becomes 270 here. The result lies from 0
    // up to 360, and a rotation of 360 has already become 0, the unrotated case.
    if (F.Rotation < 0)
        F.Rotation += 360;
    F.Cos = std::cos(F.Rotation * std::numbers::pi / 180.0);
    F.Sin = std::sin(F.Rotation * std::numbers::pi / 180.0);
    const TCoord HX = XSize / 2, HY = YSize / 2;
    switch (Shape) {
    case ShapeRectangle:
        // Rectangles are filled in draft mode as well. The turned corners are passed in the same
        // zigzag order that WriteSolidRect uses.
        if (F.Rotation == 0)
            WriteSolidRect(Pad->X - HX, Pad->Y - HY, Pad->X + HX, Pad->Y + HY, L);
        else
            WriteSolidQuad(F.At(-HX, HY), F.At(-HX, -HY), F.At(HX, HY), F.At(HX, -HY), L);
        break;
    case ShapeOctagon:
        WriteOctagon(F, HX, HY, L);
        break;
    case ShapeRound:
        WriteRoundPad(F, HX, HY, L);
        break;
    // A pad with another shape value draws nothing.
    default:
        break;
    }
}

void ExportPad(TPad* Pad)
{
    // A multi-layer pad is drawn three times: its top shape on layer 1, its middle shape on the
    // multi-layer and its bottom shape on layer 16. Other pads use only the top shape and sizes,
    // on their own layer. Progress advances once either way, as DxfExportStepCount counts it.
    if (Pad->Layer == MultiLayer) {
        WritePadShape(Pad, Pad->TopShape, Pad->TopXSize, Pad->TopYSize, 1);
        WritePadShape(Pad, Pad->MidShape, Pad->MidXSize, Pad->MidYSize, MultiLayer);
        WritePadShape(Pad, Pad->BottomShape, Pad->BottomXSize, Pad->BottomYSize, 16);
    } else {
        WritePadShape(Pad, Pad->TopShape, Pad->TopXSize, Pad->TopYSize, Pad->Layer);
    }
    StepProgress();
}

void ExportVia(TVia* Via)
{
    // WriteDisk takes the outer radius, so a via of diameter 60 passes 30 and is filled out to 30
    // units.
    if (IsFinal(SessionSettings->ViaDisplayMode))
        WriteDisk(Via->X, Via->Y, Via->Diameter / 2, MultiLayer);
    else
        WriteCircle({ static_cast<double>(Via->X), static_cast<double>(Via->Y) }, Via->Diameter / 2, MultiLayer);
    StepProgress();
}

void ExportFill(TFill* Fill)
{
    WriteSolidRect(Fill->X1, Fill->Y1, Fill->X2, Fill->Y2, Fill->Layer);
    StepProgress();
}

void ExportArc(TArc* Arc)
{
    if (IsFinal(SessionSettings->ArcDisplayMode))
        WriteWideArc(Arc);
    else
        WriteArcOrCircle({ static_cast<double>(Arc->CenterX), static_cast<double>(Arc->CenterY) }, Arc->Radius,
            Arc->StartAngle, Arc->EndAngle, Arc->Layer);
    StepProgress();
}

void ExportTrack(TTrack* T)
{
    const TPt A { static_cast<double>(T->X1), static_cast<double>(T->Y1) };
    const TPt B { static_cast<double>(T->X2), static_cast<double>(T->Y2) };
    if (IsFinal(SessionSettings->TrackDisplayMode))
        WriteThickLine(A, B, T->Width, T->Layer);
    else
        WriteLine(A, B, T->Layer);
    StepProgress();
}

void ExportString(TStringPrim* S)
{
    WriteText(S->Text, S->X, S->Y, S->Height, S->Rotation, S->Layer, S->Mirrored != 0);
    StepProgress();
}

void ExportComponent(TComponent* C)
{
    // The designator and comment are drawn only when they are shown and present; the component's
    // own primitives are drawn in either case.
    if (C->DesignatorShown && C->DesignatorString) {
        ExportString(C->DesignatorString);
    }
    if (C->CommentShown && C->CommentString) {
        ExportString(C->CommentString);
    }
    ForEachPrimitiveOfComponent(C, ExportArc, ExportFill, ExportPad, ExportString, ExportTrack, ExportVia);
}

void WriteTables()
{
    W->Pair("  0", "SECTION");
    W->Pair("  2", "TABLES");
    W->Pair("  0", "TABLE");
    W->Pair("  2", "LAYER");
    // The count must agree with the loop below, which writes one entry for each of the 34 names.
    // Entities refer to these entries by name.
    W->Pair(" 70", "     34");
    for (int N = 1; N <= 34; ++N) {
        W->Pair("  0", "LAYER");
        W->Pair("  2", LayerNames[N - 1]);
        W->Pair(" 70", "     0");
        // The layer number also serves as the DXF colour number.
        W->Pair(" 62", "     " + std::to_string(N));
        W->Pair("  6", "CONTINUOUS");
    }
    W->Pair("  0", "ENDTAB");
    W->Pair("  0", "TABLE");
    W->Pair("  2", "STYLE");
    // Two styles follow, the plain one and "M", the backward one for mirrored strings.
    W->Pair(" 70", "     2");
    for (const char* Name : { "STANDARD", "M" }) {
        const bool Mirror = Name[0] == 'M';
        W->Pair("  0", "STYLE");
        W->Pair("  2", Name);
        W->Pair(" 70", Mirror ? "    64" : "     0");
        W->Pair(" 40", "0.0");
        W->Pair(" 41", "1.0");
        W->Pair(" 50", "0.0");
        W->Pair(" 71", Mirror ? "     2" : "     0");
        W->Pair(" 42", "0.2");
        W->Pair("  3", "TXT");
    }
    W->Pair("  0", "ENDTAB");
    W->Pair("  0", "ENDSEC");
}

std::string DrawBoard()
{
    TDxfWriter Writer;
    W = &Writer;
    WriteTables();
    W->Pair("  0", "SECTION");
    W->Pair("  2", "ENTITIES");
    // Without a board the entities section stays empty, but the drawing is still complete.
    if (CurrentBoard) {
        ForEachVia(ExportVia);
        ForEachPad(ExportPad);
        ForEachFill(ExportFill);
        ForEachArc(ExportArc);
        ForEachTrack(ExportTrack);
        ForEachString(ExportString);
        ForEachComponent(ExportComponent);
    }
    // An interrupted export still ends as a well-formed drawing.
    W->Pair("  0", "ENDSEC");
    W->Pair("  0", "EOF");
    // Cleared before the local writer goes out of scope, so that W never points at a dead object.
    W = nullptr;
    // The text is a member of a local object, so a plain return would copy the whole drawing; the
    // move avoids that.
    return std::move(Writer.Text);
}

} // namespace

std::string DxfLayerName(TLayer Layer)
{
    // Layers count from 1 and the names from 0: layer 1 is "TL", 16 is "BL" and 34 is "ML".
    if (Layer < 1 || Layer > 34)
        return "";
    return LayerNames[Layer - 1];
}

std::int32_t DxfExportStepCount()
{
    std::int32_t N = 0;
    if (!CurrentBoard)
        return 0;
    // Mirrors the single StepProgress call that each Export function makes for a primitive.
    auto One = [&](auto*) { ++N; };
    ForEachVia(One);
    ForEachPad(One);
    ForEachFill(One);
    ForEachArc(One);
    ForEachTrack(One);
    ForEachString(One);
    ForEachComponentVia(One);
    ForEachComponentPad(One);
    ForEachComponentFill(One);
    ForEachComponentArc(One);
    ForEachComponentTrack(One);
    ForEachComponentString(One);
    // Two steps for each component stand for its designator and comment. They are counted even
    // when hidden, so the total is an upper bound.
    ForEachComponent([&](TComponent*) { N += 2; });
    return N;
}

std::string DxfTextOfBoard()
{
    return DrawBoard();
}

bool WriteDxfFile(const std::string& FileName)
{
    // The drawing is complete in memory before the file is touched; the result is that of the
    // replacement alone.
    const std::string Text = DrawBoard();
    return ReplaceFileContent(FileName, Text);
}
