// The options block of a binary board file, field by field: a block written item by item in the format's
// order with a value of its own in every field, read into the board's eight settings records.
#include "files/binary_board_reader.h"
#include "tests/files/binary_fixtures.h"
#include "tests/files/files_fixture.h"

#include <map>

namespace {

// Writes the items of the block and keeps, by field name, the value each one should read back as.
class TOptionsStream {
public:
    // Keeps a reference to the stream and not a copy, so the stream must outlive this object. In
    // S(S) the outer name is the member and the inner one the parameter.
    explicit TOptionsStream(TWordStream& S)
        : S(S)
    {
    }
    // Byte fields keep the low byte only, so their values stay below 256 (and differ from their
    // neighbours).
    void Byte(const std::string& Name)
    {
        // Gives 1 to 250 and never 0, so a field left at zero can't pass for one that was read.
        // Items next to each other differ, also where the count wraps from 250 back to 1.
        const int V = 1 + Next++ % 250;
        // A byte field still takes up a whole word in the stream.
        S.Word(V);
        Numbers[Name] = V;
    }
    // Names the entries from 1, as the Table helper in ReadBack does, so that both sides build the
    // same keys.
    void Bytes(const std::string& Name, int Count)
    {
        for (int I = 1; I <= Count; ++I)
            Byte(Name + "[" + std::to_string(I) + "]");
    }
    void Word(const std::string& Name)
    {
        // Starts above 255, so a reader that kept just the low byte would return a different
        // number.
        const int V = 1000 + Next++;
        S.Word(V);
        Numbers[Name] = V;
    }
    void Long(const std::string& Name)
    {
        // Too large for 16 bits, so losing the high word would show. The step of 13 keeps
        // neighbours apart; the first two items of the block are 7'000'013 and 7'000'026.
        const std::int32_t V = 7'000'000 + 13 * Next++;
        S.Long(V);
        Numbers[Name] = V;
    }
    void Real(const std::string& Name)
    {
        // A quarter has an exact binary form, so the value can be compared for equality after the
        // read, and its fraction would expose a reader that took it for a whole number.
        const double V = 0.25 + Next++;
        S.Real(V);
        Numbers[Name] = V;
    }
    void Text(const std::string& Name)
    {
        // Holds both the position and the field's name, so a misplaced string tells where it came
        // from. The first one, after 111 items, is T112.PrintDevice.
        const std::string V = "T" + std::to_string(Next++) + "." + Name;
        S.Str(V);
        Texts[Name] = V;
    }
    void Color(const std::string& Name)
    {
        // Takes three steps of the counter, one for each component. Declarators are evaluated from
        // left to right, so the order of R, G and B is fixed.
        const int R = 1 + Next++ % 250, G = 1 + Next++ % 250, B = 1 + Next++ % 250;
        S.Word(R).Word(G).Word(B);
        // The three words read back as one packed number with red lowest. The first colour is 134,
        // 135, 136, which gives 134 + 256 * 135 + 65536 * 136 = 8'947'590.
        Numbers[Name] = R + 256.0 * G + 65536.0 * B;
    }

    // A double holds each of the bytes, words, longs, colours and reals written here exactly, so
    // one map serves them all.
    std::map<std::string, double> Numbers;
    std::map<std::string, std::string> Texts;

private:
    // The caller's stream: the test writes the header before the block and the end mark after it
    // to this same object.
    TWordStream& S;
    // One counter for every kind of item, never reset, so a value tells the item's place in the
    // block. Adding an item changes the values of all that follow.
    int Next = 1;
};

// The block in the order of the file format, line by line.
void WriteOptionsBlock(TOptionsStream& O)
{
    // The numeric items carry no names in the stream, so place and width alone tell the reader
    // what they are. One item added, dropped or written with the wrong kind shifts everything
    // after it.
    for (const char* F : { "DrillGuideSize", "DrillSymbolSize" })
        O.Long(F);
    for (const char* F : { "DrillSymbolKind", "IncludeMech1", "IncludeMech2", "IncludeMech3", "IncludeMech4",
             "IncludeUnconnectedPads", "ViasInSolderMask" })
        O.Byte(F);
    // These two layer tables have 51 entries, while the print and plot tables further down have
    // 42.
    O.Bytes("FlipLayers", 51);
    O.Bytes("PlotLayers", 51);

    // The strings stand between numeric items here but are read back by ReadBackTexts, not
    // ReadBack.
    for (const char* F : { "PrintDevice", "PrintDriver", "PrintOutput" })
        O.Text(F);
    for (const char* F : { "PrintShowHoles", "PrintScaleToFit", "PrintPrinterFonts", "PrintSoftwareArcs",
             "PrintBatchType", "PrintCompositeType" })
        O.Byte(F);
    O.Long("PrintBorder");
    for (const char* F : { "PrintScale", "PrintXCorrect", "PrintYCorrect" })
        O.Real(F);
    O.Bytes("PlotModes", 6);
    O.Byte("PlotPadNetName");
    O.Byte("PlotPadName");
    // Each colour is three words, so this table takes up 126 words and the next one as many again.
    for (int I = 1; I <= 42; ++I)
        O.Color("MonochromeLayerColors[" + std::to_string(I) + "]");
    for (int I = 1; I <= 42; ++I)
        O.Color("ColorLayerColors[" + std::to_string(I) + "]");
    O.Bytes("CompositePrintLayers", 42);
    // Words, although the print layers just above are bytes; the two tables have the same length
    // but not the same item size.
    for (int I = 1; I <= 42; ++I)
        O.Word("CompositePlotLayers[" + std::to_string(I) + "]");
    for (const char* F : { "PlotScale", "PlotXCorrect", "PlotYCorrect" })
        O.Real(F);
    O.Long("PlotXOffset");
    O.Long("PlotYOffset");
    for (const char* F :
        { "PlotShowHoles", "PlotSoftwareArcs", "PlotWaitBetweenSheets", "PlotOutputPort", "PlotLanguage" })
        O.Byte(F);
    // Speed and width alternate pen by pen, a word and then a long. Written as two separate tables
    // they would be read into the wrong fields.
    for (int I = 1; I <= 8; ++I) {
        O.Word("PenSpeed[" + std::to_string(I) + "]");
        O.Long("PenWidth[" + std::to_string(I) + "]");
    }

    for (const char* F :
        { "VectorPlot", "SoftwareArcs", "Panelize", "UseG54", "ReliefShapesAllowed", "EmbeddedApertures" })
        O.Byte(F);
    for (const char* F : { "TolerancePlus", "ToleranceMinus", "FilmSizeX", "FilmSizeY", "BorderSize" })
        O.Long(F);
    // Two words between longs: the items go by the size of each field, not by its group.
    O.Word("DecimalDigits");
    O.Word("ScaleFactor");
    O.Long("MaxGeneratedAperture");
    O.Byte("FlashPadsOnly");
    O.Text("ApertureFileName");

    // TrackWidth is also a polygon field. Without the prefix the second one would replace the
    // first in the map and one field would go unchecked.
    for (const char* F : { "Router.TrackWidth", "ViaSize", "ViaHole", "MiterRadius" })
        O.Long(F);
    O.Byte("FixedRadius");
    O.Byte("UseArcs");
    O.Word("MazePasses");
    O.Word("SmoothPasses");
    O.Real("RoutingGrid");
    for (const char* F : { "PreRouter", "SmdStringer", "MemoryPass", "LineProbe", "MazePass", "SmoothPass",
             "MiterCorners", "AddArcs", "SmdFanOut" })
        O.Byte(F);
    O.Bytes("LayerDirection", 16);
    for (const char* F : { "BlindBuriedVias", "SmoothAny", "HuggingBefore", "HuggingAfter", "ViaMode" })
        O.Byte(F);
    // The router's two file names come after all its numbers, whereas the print strings come
    // before theirs.
    O.Text("LogFileName");
    O.Text("OutputFileName");

    for (const char* F : { "PlacementGrid", "LargeComponentClearance", "SmallComponentClearance" })
        O.Long(F);
    for (const char* F : { "UseRotation", "UseLayerSwap", "UseGlobalPlacement", "UseGrouping" })
        O.Byte(F);
    O.Text("BypassNet1");
    O.Text("BypassNet2");

    for (const char* F :
        { "ArcClearance", "FillClearance", "PadClearance", "TrackClearance", "TextClearance", "ViaClearance" })
        O.Long(F);
    for (const char* F : { "GenerateReportFile", "GenerateMarkers", "CheckMissingComponents", "CheckExtraUnnamedPins",
             "CheckMissingPins", "CheckExtraPins", "CheckSplitNets", "CheckClearances", "CheckExtraNets",
             "CheckExtraComponents", "CheckPatterns", "CheckComponentClearances", "SplitNetDetails", "CheckValues" })
        O.Byte(F);

    // The prefix keeps these apart from fields of the same name in other records; ReadBack has to
    // use the very same keys.
    O.Long("Polygon.GridSize");
    O.Long("Polygon.TrackWidth");
    // The layer is a word, with longs on both sides of it.
    O.Word("Polygon.Layer");
    O.Long("Polygon.NetNumber");
    for (const char* F : { "HatchHorizontal", "HatchVertical", "RemoveDeadCopper", "ConnectToNet", "UseOctagons",
             "UseFills", "PourOverSameNet" })
        O.Byte(F);

    for (const char* F : { "PinSetback", "SlantSetback", "BendSetback", "TJunctionSetback" })
        O.Long(F);
    for (const char* F : { "PinSetbackOn", "SlantSetbackOn", "BendSetbackOn", "TJunctionSetbackOn", "BusPass",
             "BusDiagonal", "QuitWhenDone" })
        O.Byte(F);
    O.Real("WireGrid");
    O.Real("ViaGrid");
    for (const char* F : { "SeedVias", "RemoveConflicts", "UseDoFile", "ReorderNets", "LockPreRoutes" })
        O.Byte(F);
    // A single long between a run of bytes and a run of words.
    O.Long("SeedViaDistance");
    for (const char* F : { "RoutePasses", "CleanPasses", "FilterPasses" })
        O.Word(F);
    // The costs are bytes here; the factors with similar names come later as reals and are fields
    // of their own.
    O.Bytes("LayerCosts", 16);
    O.Bytes("LayerWrongWayCosts", 16);
    for (const char* F :
        { "WrongWayCost", "CrossoverCost", "ViaCost", "OffGridCost", "OffCenterCost", "SideExitCost", "SqueezeCost" })
        O.Byte(F);
    for (int I = 1; I <= 16; ++I)
        O.Real("LayerFactors[" + std::to_string(I) + "]");
    for (int I = 1; I <= 16; ++I)
        O.Real("LayerWrongWayFactors[" + std::to_string(I) + "]");
    // Seven reals, numbered from 1 like the two layer tables before them.
    for (int I = 1; I <= 7; ++I)
        O.Real("CostFactors[" + std::to_string(I) + "]");
    for (const char* F : { "CriticPass", "MiterPass", "RecornerPass", "FanoutPass", "FanoutPowerPins",
             "FanoutSignalPins", "FanoutIn", "FanoutOut", "FanoutShareVias", "FanoutSharePads" })
        O.Byte(F);
    O.Word("FanoutPasses");
    for (const char* F :
        { "ForceVias", "SpreadPass", "SortMethod", "SortDirection", "UseAdv10", "UseDfm10", "UseHyb10" })
        O.Byte(F);
    O.Word("RouterProgram");
    // The last item of the block. The caller writes the closing mark straight after it, so a block
    // that is too long or too short would put that mark out of step.
    O.Byte("MinimizePins");
}

// Every field of the eight records as it stands, by the names above.
std::map<std::string, double> ReadBack(const TBoard& B)
{
    // Filled by hand from the records, independently of the writer. A field added to
    // WriteOptionsBlock needs its line here too, or the size check in the test fails.
    std::map<std::string, double> M;
    // Taking the table as auto lets one helper serve element types of different sizes. It reads
    // entries 1 to Count and leaves entry 0 alone, so the arrays need Count + 1 elements.
    auto Table = [&](const std::string& Name, const auto& A, int Count) {
        for (int I = 1; I <= Count; ++I)
            M[Name + "[" + std::to_string(I) + "]"] = double(A[static_cast<std::size_t>(I)]);
    };
    // The records are reached through pointers and followed without a check, so the board must
    // already have all eight of them.
    const TArtworkOptions& A = *B.ArtworkOptions;
    M["DrillGuideSize"] = A.DrillGuideSize;
    M["DrillSymbolSize"] = A.DrillSymbolSize;
    M["DrillSymbolKind"] = A.DrillSymbolKind;
    // Even on and off settings must return the full number: IncludeMech1 is written as 5 and has
    // to read back as 5, not as 1.
    M["IncludeMech1"] = A.IncludeMech1;
    M["IncludeMech2"] = A.IncludeMech2;
    M["IncludeMech3"] = A.IncludeMech3;
    M["IncludeMech4"] = A.IncludeMech4;
    M["IncludeUnconnectedPads"] = A.IncludeUnconnectedPads;
    M["ViasInSolderMask"] = A.ViasInSolderMask;
    Table("FlipLayers", A.FlipLayers, 51);
    Table("PlotLayers", A.PlotLayers, 51);

    // The three print strings are left out, since this map holds numbers and its size is compared
    // with that of the numeric items alone.
    const TPrintPlotOptions& P = *B.PrintPlotOptions;
    M["PrintShowHoles"] = P.PrintShowHoles;
    M["PrintScaleToFit"] = P.PrintScaleToFit;
    M["PrintPrinterFonts"] = P.PrintPrinterFonts;
    M["PrintSoftwareArcs"] = P.PrintSoftwareArcs;
    M["PrintBatchType"] = P.PrintBatchType;
    M["PrintCompositeType"] = P.PrintCompositeType;
    M["PrintBorder"] = P.PrintBorder;
    M["PrintScale"] = P.PrintScale;
    M["PrintXCorrect"] = P.PrintXCorrect;
    M["PrintYCorrect"] = P.PrintYCorrect;
    Table("PlotModes", P.PlotModes, 6);
    M["PlotPadNetName"] = P.PlotPadNetName;
    M["PlotPadName"] = P.PlotPadName;
    // Each entry is one packed colour, compared with the number that Color works out from its
    // three words.
    Table("MonochromeLayerColors", P.MonochromeLayerColors, 42);
    Table("ColorLayerColors", P.ColorLayerColors, 42);
    Table("CompositePrintLayers", P.CompositePrintLayers, 42);
    Table("CompositePlotLayers", P.CompositePlotLayers, 42);
    M["PlotScale"] = P.PlotScale;
    M["PlotXCorrect"] = P.PlotXCorrect;
    M["PlotYCorrect"] = P.PlotYCorrect;
    M["PlotXOffset"] = P.PlotXOffset;
    M["PlotYOffset"] = P.PlotYOffset;
    M["PlotShowHoles"] = P.PlotShowHoles;
    M["PlotSoftwareArcs"] = P.PlotSoftwareArcs;
    M["PlotWaitBetweenSheets"] = P.PlotWaitBetweenSheets;
    M["PlotOutputPort"] = P.PlotOutputPort;
    M["PlotLanguage"] = P.PlotLanguage;
    // The pens are an array of records counted from 1. The keys name speed and width separately,
    // to match the alternating items in the stream.
    for (int I = 1; I <= 8; ++I) {
        M["PenSpeed[" + std::to_string(I) + "]"] = P.Pens[static_cast<std::size_t>(I)].PenSpeed;
        M["PenWidth[" + std::to_string(I) + "]"] = P.Pens[static_cast<std::size_t>(I)].PenWidth;
    }

    const TGerberOptions& G = *B.GerberOptions;
    M["VectorPlot"] = G.VectorPlot;
    M["SoftwareArcs"] = G.SoftwareArcs;
    M["Panelize"] = G.Panelize;
    M["UseG54"] = G.UseG54;
    M["ReliefShapesAllowed"] = G.ReliefShapesAllowed;
    M["EmbeddedApertures"] = G.EmbeddedApertures;
    M["TolerancePlus"] = G.TolerancePlus;
    M["ToleranceMinus"] = G.ToleranceMinus;
    M["FilmSizeX"] = G.FilmSizeX;
    M["FilmSizeY"] = G.FilmSizeY;
    M["BorderSize"] = G.BorderSize;
    M["DecimalDigits"] = G.DecimalDigits;
    M["ScaleFactor"] = G.ScaleFactor;
    M["MaxGeneratedAperture"] = G.MaxGeneratedAperture;
    M["FlashPadsOnly"] = G.FlashPadsOnly;

    const TRouterSetup& R = *B.RouterSetup;
    // The key carries the Router prefix that the writer uses, though the field itself is plain
    // TrackWidth.
    M["Router.TrackWidth"] = R.TrackWidth;
    M["ViaSize"] = R.ViaSize;
    M["ViaHole"] = R.ViaHole;
    M["MiterRadius"] = R.MiterRadius;
    M["FixedRadius"] = R.FixedRadius;
    M["UseArcs"] = R.UseArcs;
    M["MazePasses"] = R.MazePasses;
    M["SmoothPasses"] = R.SmoothPasses;
    M["RoutingGrid"] = R.RoutingGrid;
    M["PreRouter"] = R.PreRouter;
    M["SmdStringer"] = R.SmdStringer;
    M["MemoryPass"] = R.MemoryPass;
    M["LineProbe"] = R.LineProbe;
    M["MazePass"] = R.MazePass;
    M["SmoothPass"] = R.SmoothPass;
    M["MiterCorners"] = R.MiterCorners;
    M["AddArcs"] = R.AddArcs;
    M["SmdFanOut"] = R.SmdFanOut;
    Table("LayerDirection", R.LayerDirection, 16);
    M["BlindBuriedVias"] = R.BlindBuriedVias;
    M["SmoothAny"] = R.SmoothAny;
    M["HuggingBefore"] = R.HuggingBefore;
    M["HuggingAfter"] = R.HuggingAfter;
    M["ViaMode"] = R.ViaMode;

    const TPlacementSetup& L = *B.PlacementSetup;
    M["PlacementGrid"] = L.PlacementGrid;
    M["LargeComponentClearance"] = L.LargeComponentClearance;
    M["SmallComponentClearance"] = L.SmallComponentClearance;
    M["UseRotation"] = L.UseRotation;
    M["UseLayerSwap"] = L.UseLayerSwap;
    M["UseGlobalPlacement"] = L.UseGlobalPlacement;
    M["UseGrouping"] = L.UseGrouping;

    // Six longs followed by flags. An item lost among the longs would throw every later flag off,
    // so the first name to fail points to the place.
    const TDesignRules& D = *B.DesignRules;
    M["ArcClearance"] = D.ArcClearance;
    M["FillClearance"] = D.FillClearance;
    M["PadClearance"] = D.PadClearance;
    M["TrackClearance"] = D.TrackClearance;
    M["TextClearance"] = D.TextClearance;
    M["ViaClearance"] = D.ViaClearance;
    M["GenerateReportFile"] = D.GenerateReportFile;
    M["GenerateMarkers"] = D.GenerateMarkers;
    M["CheckMissingComponents"] = D.CheckMissingComponents;
    M["CheckExtraUnnamedPins"] = D.CheckExtraUnnamedPins;
    M["CheckMissingPins"] = D.CheckMissingPins;
    M["CheckExtraPins"] = D.CheckExtraPins;
    M["CheckSplitNets"] = D.CheckSplitNets;
    M["CheckClearances"] = D.CheckClearances;
    M["CheckExtraNets"] = D.CheckExtraNets;
    M["CheckExtraComponents"] = D.CheckExtraComponents;
    M["CheckPatterns"] = D.CheckPatterns;
    M["CheckComponentClearances"] = D.CheckComponentClearances;
    M["SplitNetDetails"] = D.SplitNetDetails;
    M["CheckValues"] = D.CheckValues;

    // Four keys are prefixed here, while the flags after them have names no other record uses.
    const TPolygonSetup& Y = *B.PolygonSetup;
    M["Polygon.GridSize"] = Y.GridSize;
    M["Polygon.TrackWidth"] = Y.TrackWidth;
    M["Polygon.Layer"] = Y.Layer;
    M["Polygon.NetNumber"] = Y.NetNumber;
    M["HatchHorizontal"] = Y.HatchHorizontal;
    M["HatchVertical"] = Y.HatchVertical;
    M["RemoveDeadCopper"] = Y.RemoveDeadCopper;
    M["ConnectToNet"] = Y.ConnectToNet;
    M["UseOctagons"] = Y.UseOctagons;
    M["UseFills"] = Y.UseFills;
    M["PourOverSameNet"] = Y.PourOverSameNet;

    // The last record in the block, so its fields also show whether everything before them was
    // read at the right length.
    const TShapeRouterSetup& S = *B.ShapeRouterSetup;
    M["PinSetback"] = S.PinSetback;
    M["SlantSetback"] = S.SlantSetback;
    M["BendSetback"] = S.BendSetback;
    M["TJunctionSetback"] = S.TJunctionSetback;
    M["PinSetbackOn"] = S.PinSetbackOn;
    M["SlantSetbackOn"] = S.SlantSetbackOn;
    M["BendSetbackOn"] = S.BendSetbackOn;
    M["TJunctionSetbackOn"] = S.TJunctionSetbackOn;
    M["BusPass"] = S.BusPass;
    M["BusDiagonal"] = S.BusDiagonal;
    M["QuitWhenDone"] = S.QuitWhenDone;
    M["WireGrid"] = S.WireGrid;
    M["ViaGrid"] = S.ViaGrid;
    M["SeedVias"] = S.SeedVias;
    M["RemoveConflicts"] = S.RemoveConflicts;
    M["UseDoFile"] = S.UseDoFile;
    M["ReorderNets"] = S.ReorderNets;
    M["LockPreRoutes"] = S.LockPreRoutes;
    M["SeedViaDistance"] = S.SeedViaDistance;
    M["RoutePasses"] = S.RoutePasses;
    M["CleanPasses"] = S.CleanPasses;
    M["FilterPasses"] = S.FilterPasses;
    Table("LayerCosts", S.LayerCosts, 16);
    Table("LayerWrongWayCosts", S.LayerWrongWayCosts, 16);
    M["WrongWayCost"] = S.WrongWayCost;
    M["CrossoverCost"] = S.CrossoverCost;
    M["ViaCost"] = S.ViaCost;
    M["OffGridCost"] = S.OffGridCost;
    M["OffCenterCost"] = S.OffCenterCost;
    M["SideExitCost"] = S.SideExitCost;
    M["SqueezeCost"] = S.SqueezeCost;
    // Read from the real-valued tables, not from the byte costs of the same layers above.
    Table("LayerFactors", S.LayerFactors, 16);
    Table("LayerWrongWayFactors", S.LayerWrongWayFactors, 16);
    Table("CostFactors", S.CostFactors, 7);
    M["CriticPass"] = S.CriticPass;
    M["MiterPass"] = S.MiterPass;
    M["RecornerPass"] = S.RecornerPass;
    M["FanoutPass"] = S.FanoutPass;
    M["FanoutPowerPins"] = S.FanoutPowerPins;
    M["FanoutSignalPins"] = S.FanoutSignalPins;
    M["FanoutIn"] = S.FanoutIn;
    M["FanoutOut"] = S.FanoutOut;
    M["FanoutShareVias"] = S.FanoutShareVias;
    M["FanoutSharePads"] = S.FanoutSharePads;
    M["FanoutPasses"] = S.FanoutPasses;
    M["ForceVias"] = S.ForceVias;
    M["SpreadPass"] = S.SpreadPass;
    M["SortMethod"] = S.SortMethod;
    M["SortDirection"] = S.SortDirection;
    M["UseAdv10"] = S.UseAdv10;
    M["UseDfm10"] = S.UseDfm10;
    M["UseHyb10"] = S.UseHyb10;
    M["RouterProgram"] = S.RouterProgram;
    M["MinimizePins"] = S.MinimizePins;
    return M;
}

// The strings have a map of their own because their values can't go into the numeric one. All
// eight come from four of the records.
std::map<std::string, std::string> ReadBackTexts(const TBoard& B)
{
    return { { "PrintDevice", B.PrintPlotOptions->PrintDevice }, { "PrintDriver", B.PrintPlotOptions->PrintDriver },
        { "PrintOutput", B.PrintPlotOptions->PrintOutput }, { "ApertureFileName", B.GerberOptions->ApertureFileName },
        { "LogFileName", B.RouterSetup->LogFileName }, { "OutputFileName", B.RouterSetup->OutputFileName },
        { "BypassNet1", B.PlacementSetup->BypassNet1 }, { "BypassNet2", B.PlacementSetup->BypassNet2 } };
}

} // namespace

// Builds the file image in memory, reads it into an open board and compares every field with what
// was written. Since neighbouring values differ, two fields swapped by the reader would both fail.
TEST_F(FilesTest, EveryOptionsFieldReadsItsOwnValueInTheFormatsOrder)
{
    TWordStream S(bv_270);
    S.Str(BinaryVersionHeader(bv_270));
    // Written straight to the stream and not through O, so they neither move its counter nor enter
    // the expected values.
    for (int I = 0; I < 10; ++I)
        S.Long(0);
    S.Str("O");
    // Created after the header is written; it goes on at the stream's present position.
    TOptionsStream O(S);
    WriteOptionsBlock(O);
    // Has to follow the whole block, and the stream is ended before its bytes are taken below.
    S.Str("Z").End();

    // The reader is not given a board, so one must be open beforehand; the values turn up in this
    // one.
    TBoard* Board = OpenBoard();
    bool ViewRestored = false;
    // Stops the test at once, as a failed read would otherwise bring hundreds of field failures
    // that hide the message.
    ASSERT_TRUE(ReadBinaryBoardBytes(S.Bytes(), bv_270, "OPTIONS.PCB", ViewRestored))
        << ::testing::PrintToString(Messages());
    const std::map<std::string, double> Actual = ReadBack(*Board);
    // The fixture and the read-back name the same fields: nothing is left out on either side.
    EXPECT_EQ(Actual.size(), O.Numbers.size());
    // The loop finds names missing from the read-back, and the size check above finds extra ones;
    // it takes both to show that the two sets are equal.
    for (const auto& [Name, Value] : O.Numbers) {
        const auto It = Actual.find(Name);
        ASSERT_NE(It, Actual.end()) << Name;
        // Exact equality is right even for the reals, as each value written has an exact binary
        // form.
        EXPECT_EQ(It->second, Value) << Name;
    }
    // Comparing whole maps checks the names and the values together, in both directions.
    EXPECT_EQ(ReadBackTexts(*Board), O.Texts);
}
