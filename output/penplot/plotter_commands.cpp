// HP-GL and DMPL command text.
#include "output/penplot/plotter_commands.h"

#include "model/settings_records.h"
#include "model/units.h"
#include "output/penplot/plot_output.h"
#include "services/rounding.h"

#include <cmath>
#include <string>

namespace {

// Turns pen operations into HP-GL or DMPL text and hands it to WritePlotOutput. Language picks the
// syntax, while Down, AtX and AtY follow what the plotter was last told, so PlotterArc can skip
// moves and lifts. Choose the language before PlotterInit, which sends that language's opening
// text and resets the remembered state.
std::uint8_t Language = pl_Hpgl;
bool Down = false;
TCoord AtX = PlotterNowhere, AtY = PlotterNowhere;

bool Hpgl()
{
    return Language != pl_Dmpl;
}

// Plotter units: 0.025 mm in HP-GL, 0.001 inch in DMPL.
std::string Coord(TCoord V)
{
    const double Mil = UnitsToMil(V);
    // One mil is 0.0254 mm, or 1.016 units of 0.025 mm, so 1000 mil is sent as 1016 in HP-GL and
    // as 1000 in DMPL.
    return std::to_string(static_cast<long long>(std::llround(Hpgl() ? Mil * 1.016 : Mil)));
}

void Send(const std::string& Text)
{
    WritePlotOutput(Text);
}

void ArcCommand(TCoord CX, TCoord CY, int Sweep)
{
    if (Hpgl())
        Send("AA" + Coord(CX) + "," + Coord(CY) + "," + std::to_string(Sweep) + ";");
    else
        Send("CA " + Coord(CX) + "," + Coord(CY) + " " + std::to_string(Sweep) + " ");
}

} // namespace

void SetPlotterLanguage(std::uint8_t L)
{
    Language = L;
}
std::uint8_t GetPlotterLanguage()
{
    return Language;
}
bool IsPenDown()
{
    return Down;
}
TCoord GetPlotterX()
{
    return AtX;
}
TCoord GetPlotterY()
{
    return AtY;
}

void PlotterInit()
{
    if (Hpgl()) {
        std::string Text = "IN;";
        if (PlotHandshakeIsXonXoff())
            Text += "\x1b.P1:";
        Send(Text);
    } else {
        Send(";: EC1 H ");
    }
    AtX = AtY = PlotterNowhere;
    Down = false;
}

void PenDown()
{
    Send(Hpgl() ? "PD;" : "D ");
    Down = true;
}

void PenUp()
{
    Send(Hpgl() ? "PU;" : "U ");
    Down = false;
}

void LiftPen()
{
    if (Down)
        PenUp();
}

void SelectPlotterPen(int N)
{
    Send(Hpgl() ? "SP" + std::to_string(N) + ";" : "P" + std::to_string(N) + " ");
}

void SetPenVelocity(int V)
{
    // HP-GL takes centimetres per second: 10 inches per second becomes VS25.
    Send(Hpgl() ? "VS" + std::to_string(Round(V * 2.54)) + " " : "V" + std::to_string(V) + " ");
}

void PlotTo(TCoord X, TCoord Y)
{
    Send(Hpgl() ? "PA" + Coord(X) + "," + Coord(Y) + ";" : "A " + Coord(X) + "," + Coord(Y) + "  ");
    AtX = X;
    AtY = Y;
}

void PlotterArcAbout(TCoord CX, TCoord CY, int Sweep)
{
    ArcCommand(CX, CY, Sweep);
}

void PlotterArc(TCoord CX, TCoord CY, TCoord SX, TCoord SY, TCoord EX, TCoord EY, int Sweep)
{
    const double DS = std::hypot(double(SX) - AtX, double(SY) - AtY);
    const double DE = std::hypot(double(EX) - AtX, double(EY) - AtY);
    // Swapping the ends needs the sweep negated to trace the same arc: 90 degrees from start to
    // end is -90 from end to start.
    if (DE < DS) {
        std::swap(SX, EX);
        std::swap(SY, EY);
        Sweep = -Sweep;
    }
    // An arc that starts where the pen already stands is joined on without a lift or a move.
    if (AtX != SX || AtY != SY) {
        PenUp();
        PlotTo(SX, SY);
    }
    if (!Down)
        PenDown();
    ArcCommand(CX, CY, Sweep);
    // ArcCommand does not track the pen, so the position is set here for the next nearest-end
    // choice.
    AtX = EX;
    AtY = EY;
}

void PlotterCircle(TCoord CX, TCoord CY, TCoord R)
{
    PlotterArc(CX, CY, CX + R, CY, CX + R, CY, 360);
}

void PlotterEnd()
{
    SelectPlotterPen(0);
    if (Hpgl() && GetPrintPlotOptions()->PlotWaitBetweenSheets)
        Send("PG;");
}

double SweepAngle(double Start, double End)
{
    if (End > Start)
        return End - Start;
    // Crosses zero: from 270 to 90 gives 360 - 270 + 90 = 180.
    if (End < Start)
        return 360 - Start + End;
    return 360;
}
