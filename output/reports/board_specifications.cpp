// The board specifications report.
#include "output/reports/board_specifications.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/extents.h"
#include "model/settings_records.h"
#include "model/units.h"
#include "output/reports/report_format.h"
#include "output/reports/report_text.h"
#include "output/statistics/board_statistics.h"
#include "services/number_text.h"
#include "services/services.h"
#include "services/texts.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace {

// Writes the board's size and density, then tables of primitives by layer, vias by layer pair and
// holes by size, as quoted CSV or padded columns. Figures are gathered from the current board as
// each section is written, and each table keeps its own totals. The board's unit setting decides
// between imperial and metric figures. All lines go into one report text, whose Commit at the end
// gives the result.
constexpr int LabelWidth = 32;

// A length without its unit: at most Decimals decimals, trailing zeros and point removed.
std::string Plain(double Value, int Decimals)
{
    std::string Text = FormatFixedReal(Value, 0, Decimals);
    // Zeros are removed only after a point, or 100 would shrink to 1. 2.500 becomes 2.5, and 3.000
    // becomes 3 once the bare point is gone too.
    if (Text.find('.') != std::string::npos) {
        while (Text.back() == '0')
            Text.pop_back();
        if (Text.back() == '.')
            Text.pop_back();
    }
    return Text;
}

// Pairs the report with the chosen layout. It holds only a reference, so the report must outlive
// it.
struct TTable {
    TReportText& R;
    bool Csv;
    void Summary(const std::string& Label, const std::string& Rest)
    {
        R.Line(Csv ? CsvField(Label) + "," + CsvField(Rest) : PadRight(Label, LabelWidth) + Rest);
    }
    void Underline(int N) { R.Line(" " + std::string(static_cast<std::size_t>(N), '-')); }
};

std::string Quoted(const std::vector<std::string>& Fields)
{
    std::string Line;
    for (std::size_t I = 0; I < Fields.size(); ++I)
        Line += (I ? "," : "") + CsvField(Fields[I]);
    return Line;
}

} // namespace

// Gives inches on an imperial board and otherwise millimetres rounded to steps of 0.025: 1001 mil
// is 25.4254 mm and becomes 25.425.
double BoardDimensionForDensity(std::int32_t Mils)
{
    if (IsBoardImperialUnits())
        return Mils * 0.001;
    return std::round(Mils * 0.0254 / 0.025) * 0.025;
}

std::string RouteDirectionText(int Width, int Layer, bool Csv)
{
    // Only signal layers have a route direction; the others get a dash. The test also keeps the
    // array index below within range.
    if (Layer < 1 || Layer > LastSignalLayer) {
        return Csv ? std::string("-") : PadRight("-", 4);
    }
    // Without a board or router setup the direction is 0, which reads as Not used.
    const int Direction = CurrentBoard && CurrentBoard->RouterSetup
        ? CurrentBoard->RouterSetup->LayerDirection[static_cast<std::size_t>(Layer)]
        : 0;
    static const char* const Texts[] = { "Not used", "Horizontal", "Vertical", "Single" };
    // A direction outside 0 to 3 gives an empty text instead of reading past the table.
    std::string Text = Direction >= 0 && Direction <= 3 ? Texts[Direction] : "";
    // Two characters of the column stay free in the padded layout, so at width 10 Horizontal is
    // cut to Horizont. The lower limit of 0 covers widths under 2.
    return Csv ? Text : Text.substr(0, static_cast<std::size_t>(std::max(Width - 2, 0)));
}

bool WriteBoardSpecifications(const std::string& FileName, bool Csv)
{
    if (!CurrentBoard)
        return false;
    const bool Mil = IsBoardImperialUnits();
    TReportText R(FileName);
    TTable T { R, Csv };
    R.Header("Specifications for ", Csv);
    R.Line();
    // The extents are worked out anew before they are read, so the size follows the board as it is
    // now.
    RecalcBoardExtents();
    // Each edge is turned into whole mils before subtracting, so the size is a whole number of
    // mils as well.
    const std::int32_t W = UnitsToWholeMil(GetBoardExtentX2()) - UnitsToWholeMil(GetBoardExtentX1());
    const std::int32_t H = UnitsToWholeMil(GetBoardExtentY2()) - UnitsToWholeMil(GetBoardExtentY1());
    // The factors turn mils into inches or metres: 1000 mils print as 1 or as 0.0254.
    auto Size = [&](std::int32_t Mils) { return Mil ? Plain(Mils * 0.001, 3) : Plain(Mils * 0.0000254, 5); };
    T.Summary("Size of board ", Size(W) + " x " + Size(H) + (Mil ? " sq in" : " sq m"));
    const std::int32_t Pins = CountPadsOnLayer(MultiLayer, false) + CountPadsOnLayer(BottomLayer, false)
        + CountPadsOnLayer(TopLayer, false);
    // This is the board area available for every 14 pins: 2 by 3 inches with 84 pins gives 6 * 14
    // / 84, or 1. A board without pins reports 0 and avoids the division.
    const double Density = Pins > 0 ? BoardDimensionForDensity(W) * BoardDimensionForDensity(H) * 14.0 / Pins : 0.0;
    T.Summary("Equivalent 14 pin components ",
        FormatFixedReal(Density, 0, 3) + (Mil ? " sq in" : " sq mm") + "/" + "14 pin component");
    T.Summary("Components on board ", std::to_string(CountComponents()));
    R.Line();

    // Layers.
    if (Csv) {
        R.Line(Quoted({ "Layer", "Route", "Pads", "Tracks", "Fills", "Arcs", "Text" }));
        R.Line();
    } else {
        R.Line(" " + PadRight("Layer", 20) + PadWithBlanks("Route", 10) + PadWithBlanks("Pads", 8)
            + PadWithBlanks("Tracks", 8) + PadWithBlanks("Fills", 8) + PadWithBlanks("Arcs", 8)
            + PadWithBlanks("Text", 8));
        T.Underline(72);
    }
    std::int32_t Totals[5] = {};
    for (int Layer = FirstLayer; Layer <= LastLayer; ++Layer) {
        const std::int32_t Counts[5] = { CountPadsOnLayer(Layer, true) + CountPadsOnLayer(Layer, false),
            CountTracksOnLayer(Layer, true) + CountTracksOnLayer(Layer, false),
            CountFillsOnLayer(Layer, true) + CountFillsOnLayer(Layer, false),
            CountArcsOnLayer(Layer, true) + CountArcsOnLayer(Layer, false),
            CountStringsOnLayer(Layer, true) + CountStringsOnLayer(Layer, false) };
        // Layers with nothing on them get no row; their counts are zero, so the totals lose
        // nothing.
        if (!Counts[0] && !Counts[1] && !Counts[2] && !Counts[3] && !Counts[4])
            continue;
        std::vector<std::string> Fields { GetLayerName(Layer), RouteDirectionText(10, Layer, Csv) };
        // The five counts follow the order of the headings from Pads to Text, and Totals uses the
        // same indexes.
        for (int I = 0; I < 5; ++I) {
            Totals[I] += Counts[I];
            Fields.push_back(std::to_string(Counts[I]));
        }
        if (Csv)
            R.Line(Quoted(Fields));
        else
            R.Line(" " + PadRight(Fields[0].substr(0, 18), 20) + PadWithBlanks(Fields[1], 10)
                + PadWithBlanks(Fields[2], 8) + PadWithBlanks(Fields[3], 8) + PadWithBlanks(Fields[4], 8)
                + PadWithBlanks(Fields[5], 8) + PadWithBlanks(Fields[6], 8));
    }
    if (Csv) {
        R.Line();
        // An empty route field is written as nothing between its commas.
        std::vector<std::string> Counts;
        for (std::int32_t N : Totals)
            Counts.push_back(std::to_string(N));
        // The total has no route, so its field is left empty to keep the sums under their
        // headings.
        R.Line(CsvField("Total") + ",," + Quoted(Counts));
    } else {
        T.Underline(72);
        std::string Line = " " + PadRight("Total", 20) + std::string(10, ' ');
        for (std::int32_t N : Totals)
            Line += PadWithBlanks(std::to_string(N), 8);
        R.Line(Line);
    }
    R.Line();
    R.Line();

    // Layer pairs.
    if (Csv) {
        R.Line(Quoted({ "Layer Pair", "Vias" }));
        R.Line();
    } else {
        R.Line(" " + PadRight("Layer Pair", 30) + PadWithBlanks("Vias", 8));
        T.Underline(40);
    }
    std::int32_t ViaTotal = 0;
    // Code 0 is the pair of top and bottom layer. The others are neighbouring layers 2 * Code - 1
    // and 2 * Code, so code 3 stands for layers 5 and 6.
    for (int Code = 0; Code <= 8; ++Code) {
        const std::int32_t Vias = CountViasOfLayerPair(Code, true) + CountViasOfLayerPair(Code, false);
        ViaTotal += Vias;
        if (!Vias)
            continue;
        std::string First = GetLayerName(Code == 0 ? TopLayer : 2 * Code - 1);
        std::string Last = GetLayerName(Code == 0 ? BottomLayer : 2 * Code);
        std::string Name = First + " - " + Last;
        if (!Csv && Name.size() >= 26)
            Name = First.substr(0, 15) + " - " + Last.substr(0, 15);
        R.Line(Csv ? Quoted({ Name, std::to_string(Vias) })
                   : " " + PadRight(Name, 30) + PadWithBlanks(std::to_string(Vias), 8));
    }
    if (Csv) {
        R.Line();
        R.Line(Quoted({ "Total", std::to_string(ViaTotal) }));
    } else {
        T.Underline(40);
        R.Line(" " + PadRight("Total", 30) + PadWithBlanks(std::to_string(ViaTotal), 8));
    }
    R.Line();
    R.Line();

    // Hole sizes, smallest first; pads without a hole make the size-0 row.
    std::map<TCoord, std::pair<std::int32_t, std::int32_t>> Holes;
    // AbortRequested is cleared for the walks and put back after them, so an abort that is already
    // pending does not show during the count and is not lost either.
    const bool Aborted = AbortRequested;
    AbortRequested = false;
    // A size met for the first time starts with both counts at zero. The first number of the pair
    // counts pads, the second vias.
    ForEachPad([&](TPad* P) { ++Holes[P->HoleSize].first; });
    ForEachVia([&](TVia* V) { ++Holes[V->HoleSize].second; });
    ForEachComponent([&](TComponent* C) {
        // Pads and vias held in a component's own lists are added to the same rows.
        for (TPad* P = C->PadList; P; P = static_cast<TPad*>(P->Next))
            ++Holes[P->HoleSize].first;
        for (TVia* V = C->ViaList; V; V = static_cast<TVia*>(V->Next))
            ++Holes[V->HoleSize].second;
    });
    AbortRequested = Aborted;
    if (Csv) {
        R.Line(Quoted({ "Hole Size", "Pads", "Vias" }));
        R.Line();
    } else {
        R.Line(" " + PadRight("Hole Size", 22) + PadWithBlanks("Pads", 8) + PadWithBlanks("Vias", 8));
        T.Underline(40);
    }
    std::int32_t PadTotal = 0, HoleViaTotal = 0;
    for (const auto& [Size, Count] : Holes) {
        PadTotal += Count.first;
        HoleViaTotal += Count.second;
        // The size is given in the board's unit first, with the other unit in brackets.
        const std::string Text = FormatCoordIn(Size, Mil) + " (" + FormatCoordIn(Size, !Mil) + ")";
        R.Line(Csv ? Quoted({ Text, std::to_string(Count.first), std::to_string(Count.second) })
                   : " " + PadRight(Text, 22) + PadWithBlanks(std::to_string(Count.first), 8)
                    + PadWithBlanks(std::to_string(Count.second), 8));
    }
    if (Csv) {
        R.Line();
        R.Line(Quoted({ "Total", std::to_string(PadTotal), std::to_string(HoleViaTotal) }));
    } else {
        T.Underline(40);
        R.Line(" " + PadRight("Total", 22) + PadWithBlanks(std::to_string(PadTotal), 8)
            + PadWithBlanks(std::to_string(HoleViaTotal), 8));
    }
    // The result is that of the commit, so a caller learns here whether the report was written.
    return R.Commit();
}
