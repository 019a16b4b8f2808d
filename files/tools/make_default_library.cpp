// Writes the default component library KDX.LIB through the production library writer, from the
// footprint dimensions of a data file: make_default_library <footprints.txt> <output file>.
#include "files/component_library.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "model/units.h"
#include "services/services.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

// Reads one footprint per text line, draws it as a component on a scratch board and saves it under
// its name in a freshly written library. main splits a line into name, kind and key=value numbers,
// Build picks the shape procedure for the kind, and that procedure places pads and overlay lines
// through TBuilder. Shape procedures work in mils with Y upwards; TBuilder converts to internal
// units. A missing number comes back as an exception, which main reports with its line number
// before ending the run.
constexpr double OutlineWidth = 10;

TCoord U(double Mil)
{
    return MilToUnits(Mil);
}

// Component has to point at the component under construction before a method is called, since each
// finished primitive is inserted into it. A method starts from the session defaults, so fields it
// does not set keep those values.
struct TBuilder {
    TComponent* Component = nullptr;

    void Pad(double X, double Y, double SizeX, double SizeY, double Hole, std::int16_t Shape, int Number)
    {
        TPad P;
        CopyPadDefaults(&P);
        // A hole makes a through pad on MultiLayer. A hole of 0, as So, Qfp, Sot23 and Chip pass,
        // makes a surface pad on the top layer.
        P.Layer = Hole > 0 ? MultiLayer : TopLayer;
        P.X = U(X);
        P.Y = U(Y);
        P.TopXSize = P.MidXSize = P.BottomXSize = U(SizeX);
        P.TopYSize = P.MidYSize = P.BottomYSize = U(SizeY);
        P.HoleSize = U(Hole);
        P.TopShape = P.MidShape = P.BottomShape = Shape;
        P.Designator = std::to_string(Number);
        InsertComponentPad(NewPad(P), Component);
    }
    void Line(double X1, double Y1, double X2, double Y2)
    {
        TTrack T;
        CopyTrackDefaults(&T);
        T.Layer = TopOverlayLayer;
        T.X1 = U(X1);
        T.Y1 = U(Y1);
        T.X2 = U(X2);
        T.Y2 = U(Y2);
        T.Width = U(OutlineWidth);
        InsertComponentTrack(NewTrack(T), Component);
    }
    void Box(double X1, double Y1, double X2, double Y2)
    {
        // The lines run round from (X1, Y1) and end there again, so two opposite corners may be
        // given in either order.
        Line(X1, Y1, X2, Y1);
        Line(X2, Y1, X2, Y2);
        Line(X2, Y2, X1, Y2);
        Line(X1, Y2, X1, Y1);
    }
    void Arc(double CX, double CY, double R, double Start, double End)
    {
        TArc A;
        CopyArcDefaults(&A);
        A.Layer = TopOverlayLayer;
        A.CenterX = U(CX);
        A.CenterY = U(CY);
        A.Radius = U(R);
        // Angles are in degrees and go in as given; only lengths pass through U.
        A.StartAngle = Start;
        A.EndAngle = End;
        A.Width = U(OutlineWidth);
        InsertComponentArc(NewArc(A), Component);
    }
};

using TParams = std::map<std::string, double>;

// Throws instead of assuming a value, so a key left out of the data file stops the run in main and
// no pattern is built from a guessed dimension.
double Get(const TParams& P, const char* Key)
{
    auto It = P.find(Key);
    if (It == P.end())
        throw std::runtime_error(std::string("missing ") + Key);
    return It->second;
}

// Pin 1 top left, counting down the left column and up the right; the notch at the top.
void Dip(TBuilder& B, const TParams& P)
{
    int Pins = static_cast<int>(Get(P, "pins"));
    double Pitch = Get(P, "pitch"), Row = Get(P, "row"), Pad = Get(P, "pad"), Hole = Get(P, "hole");
    int Half = Pins / 2;
    for (int I = 0; I < Half; ++I) {
        B.Pad(0, -I * Pitch, Pad, Pad, Hole, I == 0 ? ShapeRectangle : ShapeRound, I + 1);
        B.Pad(Row, -I * Pitch, Pad, Pad, Hole, ShapeRound, Pins - I);
    }
    // With pitch 100, row 300, pad 60 and 8 pins, Top is 70, Bottom -370, Left 50 and Right 250,
    // so the sides run 20 mils inside the pad edges.
    double Top = Pitch / 2 + 20, Bottom = -(Half - 1) * Pitch - Pitch / 2 - 20;
    double Left = Pad / 2 + 20, Right = Row - Pad / 2 - 20;
    B.Line(Left, Top, Row / 2 - 25, Top);
    B.Line(Row / 2 + 25, Top, Right, Top);
    // The half circle of radius 25 bridges the 50 mil gap that the two top lines leave around the
    // middle of the row.
    B.Arc(Row / 2, Top, 25, 180, 360);
    B.Line(Right, Top, Right, Bottom);
    B.Line(Right, Bottom, Left, Bottom);
    B.Line(Left, Bottom, Left, Top);
}

// Rows must be 1 or 2, because for a value other than 1 the pins are paired off by I / 2 and I %
// 2. The kind "sip" comes here with 1, the kind "header" with its own "rows" number.
void Header(TBuilder& B, const TParams& P, int Rows)
{
    int Pins = static_cast<int>(Get(P, "pins"));
    double Pitch = Get(P, "pitch"), Pad = Get(P, "pad"), Hole = Get(P, "hole");
    int PerRow = Pins / Rows;
    for (int I = 0; I < Pins; ++I) {
        // Two-row headers number across the rows: 1 2 / 3 4 / ...
        int Column = Rows == 1 ? I : I / 2;
        double Y = Rows == 1 ? 0 : -(I % 2) * Pitch;
        B.Pad(Column * Pitch, Y, Pad, Pad, Hole, I == 0 ? ShapeRectangle : ShapeRound, I + 1);
    }
    double Half = Pitch / 2;
    // The box lies half a pitch outside the outer pad centres. Ten pins in two rows at pitch 100
    // give PerRow 5 and a box from (-50, 50) to (450, -150).
    B.Box(-Half, Half, (PerRow - 1) * Pitch + Half, -(Rows - 1) * Pitch - Half);
}

void So(TBuilder& B, const TParams& P)
{
    int Pins = static_cast<int>(Get(P, "pins"));
    double Pitch = Get(P, "pitch"), Row = Get(P, "row"), PadX = Get(P, "padx"), PadY = Get(P, "pady");
    int Half = Pins / 2;
    for (int I = 0; I < Half; ++I) {
        B.Pad(0, -I * Pitch, PadX, PadY, 0, ShapeRectangle, I + 1);
        B.Pad(Row, -I * Pitch, PadX, PadY, 0, ShapeRectangle, Pins - I);
    }
    // The body is drawn between the two pad columns, 15 mils clear of their inner edges: padx 60
    // and row 200 give Left 45 and Right 155.
    double Left = PadX / 2 + 15, Right = Row - PadX / 2 - 15;
    double Top = PadY / 2 + 25, Bottom = -(Half - 1) * Pitch - PadY / 2 - 25;
    B.Box(Left, Top, Right, Bottom);
    // A small full circle in the top left corner of the body marks the pin 1 end.
    B.Arc(Left + 25, Top - 25, 8, 0, 360);
}

void Qfp(TBuilder& B, const TParams& P)
{
    int Pins = static_cast<int>(Get(P, "pins"));
    double Pitch = Get(P, "pitch"), Span = Get(P, "span"), PadX = Get(P, "padx"), PadY = Get(P, "pady");
    int Side = Pins / 4;
    // The origin is the centre of the package, and First is the lowest pad position along a side.
    // With 44 pins at pitch 50, Side is 11 and First is -250, so a side spans -250 to 250. Pins
    // has to be a multiple of 4.
    double First = -(Side - 1) * Pitch / 2, Half = Span / 2;
    int N = 1;
    // Anticlockwise from pin 1 at the top of the left side.
    for (int I = 0; I < Side; ++I)
        B.Pad(-Half, -First - I * Pitch, PadX, PadY, 0, ShapeRectangle, N++);
    // On the bottom and top sides PadX and PadY change places, so the pads keep the same dimension
    // pointing outwards. N runs on from loop to loop, so the order of the four loops is the pin
    // numbering.
    for (int I = 0; I < Side; ++I)
        B.Pad(First + I * Pitch, -Half, PadY, PadX, 0, ShapeRectangle, N++);
    for (int I = 0; I < Side; ++I)
        B.Pad(Half, First + I * Pitch, PadX, PadY, 0, ShapeRectangle, N++);
    for (int I = 0; I < Side; ++I)
        B.Pad(-First - I * Pitch, Half, PadY, PadX, 0, ShapeRectangle, N++);
    // Half the body size, 15 mils inside the inner pad edges: span 600 and padx 80 give 300 - 40 -
    // 15 = 245.
    double Body = Half - PadX / 2 - 15;
    B.Box(-Body, Body, Body, -Body);
    B.Arc(-Body + 30, Body - 30, 10, 0, 360);
}

// Fixed dimensions, so the data line needs no numbers. The box runs from 25 to 65 because the
// lower pads end at 20 and the upper one starts at 70, which leaves just the half width of a 10
// mil line on either side.
void Sot23(TBuilder& B)
{
    B.Pad(-37.5, 0, 35, 40, 0, ShapeRectangle, 1);
    B.Pad(37.5, 0, 35, 40, 0, ShapeRectangle, 2);
    B.Pad(0, 90, 35, 40, 0, ShapeRectangle, 3);
    B.Box(-65, 65, 65, 25);
}

// Also of fixed size. The origin is pin 1, and the box from -100 to 300 is centred on the middle
// pin at 100.
void To220(TBuilder& B)
{
    for (int I = 0; I < 3; ++I)
        B.Pad(I * 100, 0, 80, 80, 45, I == 0 ? ShapeRectangle : ShapeRound, I + 1);
    B.Box(-100, 70, 300, -110);
    B.Line(-100, 30, 300, 30);
}

void Chip(TBuilder& B, const TParams& P)
{
    double Length = Get(P, "length"), PadX = Get(P, "padx"), PadY = Get(P, "pady");
    B.Pad(0, 0, PadX, PadY, 0, ShapeRectangle, 1);
    B.Pad(Length, 0, PadX, PadY, 0, ShapeRectangle, 2);
    // The two outline lines keep 15 mils above and below the pads and the ends stay open. With
    // length 120, padx 50 and pady 60 they run from 35 to 85 at Y 45 and -45.
    double Gap = PadY / 2 + 15;
    B.Line(PadX / 2 + 10, Gap, Length - PadX / 2 - 10, Gap);
    B.Line(PadX / 2 + 10, -Gap, Length - PadX / 2 - 10, -Gap);
}

void Axial(TBuilder& B, const TParams& P)
{
    double Span = Get(P, "span"), Pad = Get(P, "pad"), Hole = Get(P, "hole");
    double Body = Get(P, "body"), Width = Get(P, "width");
    B.Pad(0, 0, Pad, Pad, Hole, ShapeRound, 1);
    B.Pad(Span, 0, Pad, Pad, Hole, ShapeRound, 2);
    // The body is centred between the pads: span 400 and body 250 give Left 75 and Right 325. The
    // lead lines then fill the space from 10 mils outside each pad to the body.
    double Left = (Span - Body) / 2, Right = (Span + Body) / 2;
    B.Box(Left, Width / 2, Right, -Width / 2);
    B.Line(Pad / 2 + 10, 0, Left, 0);
    B.Line(Right, 0, Span - Pad / 2 - 10, 0);
}

void Radial(TBuilder& B, const TParams& P)
{
    double Span = Get(P, "span"), Pad = Get(P, "pad"), Hole = Get(P, "hole"), Body = Get(P, "body");
    B.Pad(0, 0, Pad, Pad, Hole, ShapeRectangle, 1);
    B.Pad(Span, 0, Pad, Pad, Hole, ShapeRound, 2);
    B.Arc(Span / 2, 0, Body / 2, 0, 360);
    // The positive lead's mark.
    B.Line(-Pad / 2 - 40, Pad / 2 + 30, -Pad / 2 - 10, Pad / 2 + 30);
    // The upright bar crosses the flat one at its middle, so the two 30 mil lines form a plus sign
    // above and left of pad 1.
    B.Line(-Pad / 2 - 25, Pad / 2 + 15, -Pad / 2 - 25, Pad / 2 + 45);
}

// False means the kind is unknown, which main turns into an error. Keys that a kind does not read
// are ignored without a message.
bool Build(TBuilder& B, const std::string& Kind, const TParams& P)
{
    if (Kind == "dip")
        Dip(B, P);
    else if (Kind == "sip")
        Header(B, P, 1);
    else if (Kind == "header")
        Header(B, P, static_cast<int>(Get(P, "rows")));
    else if (Kind == "so")
        So(B, P);
    else if (Kind == "qfp")
        Qfp(B, P);
    else if (Kind == "sot23")
        Sot23(B);
    else if (Kind == "to220")
        To220(B);
    else if (Kind == "chip")
        Chip(B, P);
    else if (Kind == "axial")
        Axial(B, P);
    else if (Kind == "radial")
        Radial(B, P);
    else
        return false;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_default_library <footprints.txt> <output file>\n");
        return 2;
    }
    InitBoardDataUnit();
    InitPrimitiveFactory();
    InitSessionSettings();
    ResetSettingsToDefaults();
    std::ifstream In(argv[1]);
    if (!In) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    // The result is not looked at, since there may be no earlier file to remove. An earlier
    // library is gone from here on, even if a later step fails.
    std::remove(argv[2]);
    if (!WriteNewLibraryFile(argv[2])) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    TComponentLibrary* Library = OpenComponentLibrary(argv[2]);
    if (!Library) {
        std::fprintf(stderr, "cannot open %s\n", argv[2]);
        return 1;
    }
    TBoard* Board = NewBoard();
    std::string Line;
    int LineNumber = 0, Written = 0;
    while (std::getline(In, Line)) {
        ++LineNumber;
        std::istringstream Words(Line);
        std::string Name, Kind;
        // Passes over blank lines, lines starting with '#' and lines holding only a name. Name[0]
        // is read only after a word was extracted, so Name is not empty there.
        if (!(Words >> Name) || Name[0] == '#' || !(Words >> Kind))
            continue;
        TParams Params;
        // "pitch=100" becomes Params["pitch"] = 100. A word without '=' is ignored, and a repeated
        // key keeps its last value.
        for (std::string Word; Words >> Word;) {
            std::size_t Eq = Word.find('=');
            if (Eq != std::string::npos)
                Params[Word.substr(0, Eq)] = std::stod(Word.substr(Eq + 1));
        }
        TComponent C;
        CopyComponentDefaults(&C);
        C.Layer = TopLayer;
        C.Pattern = Name;
        TBuilder B { AddComponent(C) };
        try {
            // The null test comes first, so Build never runs without a component to insert into.
            if (!B.Component || !Build(B, Kind, Params))
                throw std::runtime_error("unknown kind " + Kind);
        } catch (const std::exception& E) {
            std::fprintf(stderr, "%s:%d: %s\n", argv[1], LineNumber, E.what());
            return 1;
        }
        if (!WriteComponentToLibrary(Library, B.Component, Name)) {
            std::fprintf(stderr, "%s: the pattern %s was not written\n", argv[2], Name.c_str());
            return 1;
        }
        ++Written;
    }
    DisposeBoard(Board);
    std::printf("%s: %d patterns\n", argv[2], Written);
    return 0;
}
