// The options block's field order, record by record.
#include "files/board_options_layout.h"

namespace {

// Visits entries 1 to Count and leaves entry 0 alone, so a table needs at least Count + 1
// elements; the index is not checked here. V.Byte takes its field by reference, so the same walk
// can fill the table or read it out.
template <class T, std::size_t N>
void Bytes(TOptionsVisitor& V, std::array<T, N>& Table, std::size_t Count)
{
    for (std::size_t I = 1; I <= Count; ++I)
        V.Byte(Table[I]);
}

// Here, as in the seven functions after it, the order of the calls is the order of the fields in
// the block. Moving, adding or dropping a call shifts everything behind it for readers and writers
// alike.
void Artwork(TArtworkOptions& R, TOptionsVisitor& V)
{
    V.Long(R.DrillGuideSize);
    V.Long(R.DrillSymbolSize);
    V.Byte(R.DrillSymbolKind);
    V.Byte(R.IncludeMech1);
    V.Byte(R.IncludeMech2);
    V.Byte(R.IncludeMech3);
    V.Byte(R.IncludeMech4);
    V.Byte(R.IncludeUnconnectedPads);
    V.Byte(R.ViasInSolderMask);
    // Both layer tables run over 1 to 51, whereas the print and plot layer tables of the next
    // record stop at 42.
    Bytes(V, R.FlipLayers, 51);
    Bytes(V, R.PlotLayers, 51);
}

void PrintPlot(TPrintPlotOptions& R, TOptionsVisitor& V)
{
    // The second argument is the longest text the file field holds. FindOverlongOptionText tests
    // the strings against these same numbers, so a changed width is followed there without further
    // work.
    V.Text(R.PrintDevice, 80);
    V.Text(R.PrintDriver, 80);
    V.Text(R.PrintOutput, 80);
    V.Byte(R.PrintShowHoles);
    V.Byte(R.PrintScaleToFit);
    V.Byte(R.PrintPrinterFonts);
    V.Byte(R.PrintSoftwareArcs);
    V.Byte(R.PrintBatchType);
    V.Byte(R.PrintCompositeType);
    V.Long(R.PrintBorder);
    V.Real(R.PrintScale);
    V.Real(R.PrintXCorrect);
    V.Real(R.PrintYCorrect);
    Bytes(V, R.PlotModes, 6);
    V.Byte(R.PlotPadNetName);
    V.Byte(R.PlotPadName);
    for (std::size_t I = 1; I <= 42; ++I)
        V.Color(R.MonochromeLayerColors[I]);
    for (std::size_t I = 1; I <= 42; ++I)
        V.Color(R.ColorLayerColors[I]);
    Bytes(V, R.CompositePrintLayers, 42);
    // These entries are words, while CompositePrintLayers just above holds bytes, so the Bytes
    // helper does not fit and the loop is written out.
    for (std::size_t I = 1; I <= 42; ++I)
        V.Word(R.CompositePlotLayers[I]);
    V.Real(R.PlotScale);
    V.Real(R.PlotXCorrect);
    V.Real(R.PlotYCorrect);
    V.Long(R.PlotXOffset);
    V.Long(R.PlotYOffset);
    V.Byte(R.PlotShowHoles);
    V.Byte(R.PlotSoftwareArcs);
    V.Byte(R.PlotWaitBetweenSheets);
    V.Byte(R.PlotOutputPort);
    V.Byte(R.PlotLanguage);
    // Speed and width alternate pen by pen: speed 1, width 1, speed 2, width 2, up to pen 8. Two
    // separate loops would give a different layout.
    for (std::size_t I = 1; I <= 8; ++I) {
        V.Word(R.Pens[I].PenSpeed);
        V.Long(R.Pens[I].PenWidth);
    }
}

void Gerber(TGerberOptions& R, TOptionsVisitor& V)
{
    V.Byte(R.VectorPlot);
    V.Byte(R.SoftwareArcs);
    V.Byte(R.Panelize);
    V.Byte(R.UseG54);
    V.Byte(R.ReliefShapesAllowed);
    V.Byte(R.EmbeddedApertures);
    V.Long(R.TolerancePlus);
    V.Long(R.ToleranceMinus);
    V.Long(R.FilmSizeX);
    V.Long(R.FilmSizeY);
    V.Long(R.BorderSize);
    V.Word(R.DecimalDigits);
    V.Word(R.ScaleFactor);
    V.Long(R.MaxGeneratedAperture);
    V.Byte(R.FlashPadsOnly);
    V.Text(R.ApertureFileName, 80);
}

void Router(TRouterSetup& R, TOptionsVisitor& V)
{
    V.Long(R.TrackWidth);
    V.Long(R.ViaSize);
    V.Long(R.ViaHole);
    V.Long(R.MiterRadius);
    V.Byte(R.FixedRadius);
    V.Byte(R.UseArcs);
    V.Word(R.MazePasses);
    V.Word(R.SmoothPasses);
    V.Real(R.RoutingGrid);
    // The order inside the braces is the file order. The list holds pointers so that the visitor
    // reaches the record's own fields and not copies of them.
    for (std::uint8_t* F : { &R.PreRouter, &R.SmdStringer, &R.MemoryPass, &R.LineProbe, &R.MazePass, &R.SmoothPass,
             &R.MiterCorners, &R.AddArcs, &R.SmdFanOut })
        V.Byte(*F);
    Bytes(V, R.LayerDirection, 16);
    V.Byte(R.BlindBuriedVias);
    V.Byte(R.SmoothAny);
    V.Byte(R.HuggingBefore);
    V.Byte(R.HuggingAfter);
    V.Byte(R.ViaMode);
    V.Text(R.LogFileName, 80);
    V.Text(R.OutputFileName, 80);
}

void Placement(TPlacementSetup& R, TOptionsVisitor& V)
{
    V.Long(R.PlacementGrid);
    V.Long(R.LargeComponentClearance);
    V.Long(R.SmallComponentClearance);
    V.Byte(R.UseRotation);
    V.Byte(R.UseLayerSwap);
    V.Byte(R.UseGlobalPlacement);
    V.Byte(R.UseGrouping);
    // The two net texts may be 255 characters long, unlike the file and device names of the other
    // records, which stop at 80.
    V.Text(R.BypassNet1, 255);
    V.Text(R.BypassNet2, 255);
}

void Rules(TDesignRules& R, TOptionsVisitor& V)
{
    // The six clearances are visited as longs, ahead of the fourteen one-byte switches. The
    // sequence in each list is part of the layout, so sorting either one by name would break it.
    for (TCoord* F :
        { &R.ArcClearance, &R.FillClearance, &R.PadClearance, &R.TrackClearance, &R.TextClearance, &R.ViaClearance })
        V.Long(*F);
    for (std::uint8_t* F : { &R.GenerateReportFile, &R.GenerateMarkers, &R.CheckMissingComponents,
             &R.CheckExtraUnnamedPins, &R.CheckMissingPins, &R.CheckExtraPins, &R.CheckSplitNets, &R.CheckClearances,
             &R.CheckExtraNets, &R.CheckExtraComponents, &R.CheckPatterns, &R.CheckComponentClearances,
             &R.SplitNetDetails, &R.CheckValues })
        V.Byte(*F);
}

void Polygon(TPolygonSetup& R, TOptionsVisitor& V)
{
    V.Long(R.GridSize);
    V.Long(R.TrackWidth);
    V.Word(R.Layer);
    V.Long(R.NetNumber);
    for (std::uint8_t* F : { &R.HatchHorizontal, &R.HatchVertical, &R.RemoveDeadCopper, &R.ConnectToNet, &R.UseOctagons,
             &R.UseFills, &R.PourOverSameNet })
        V.Byte(*F);
}

void ShapeRouter(TShapeRouterSetup& R, TOptionsVisitor& V)
{
    V.Long(R.PinSetback);
    V.Long(R.SlantSetback);
    V.Long(R.BendSetback);
    V.Long(R.TJunctionSetback);
    V.Byte(R.PinSetbackOn);
    V.Byte(R.SlantSetbackOn);
    V.Byte(R.BendSetbackOn);
    V.Byte(R.TJunctionSetbackOn);
    V.Byte(R.BusPass);
    V.Byte(R.BusDiagonal);
    V.Byte(R.QuitWhenDone);
    // The two grids go through ExponentReal so that a text writer can give them their own form. A
    // visitor that does not override it receives them through Real.
    V.ExponentReal(R.WireGrid);
    V.ExponentReal(R.ViaGrid);
    V.Byte(R.SeedVias);
    V.Byte(R.RemoveConflicts);
    V.Byte(R.UseDoFile);
    V.Byte(R.ReorderNets);
    V.Byte(R.LockPreRoutes);
    V.Long(R.SeedViaDistance);
    V.Word(R.RoutePasses);
    V.Word(R.CleanPasses);
    V.Word(R.FilterPasses);
    Bytes(V, R.LayerCosts, 16);
    Bytes(V, R.LayerWrongWayCosts, 16);
    for (std::uint8_t* F : { &R.WrongWayCost, &R.CrossoverCost, &R.ViaCost, &R.OffGridCost, &R.OffCenterCost,
             &R.SideExitCost, &R.SqueezeCost })
        V.Byte(*F);
    // The factor tables follow each other whole: sixteen layer factors, then sixteen wrong-way
    // factors, then seven cost factors. They are not interleaved as the pens are.
    for (std::size_t I = 1; I <= 16; ++I)
        V.Real(R.LayerFactors[I]);
    for (std::size_t I = 1; I <= 16; ++I)
        V.Real(R.LayerWrongWayFactors[I]);
    for (std::size_t I = 1; I <= 7; ++I)
        V.Real(R.CostFactors[I]);
    for (std::uint8_t* F : { &R.CriticPass, &R.MiterPass, &R.RecornerPass, &R.FanoutPass, &R.FanoutPowerPins,
             &R.FanoutSignalPins, &R.FanoutIn, &R.FanoutOut, &R.FanoutShareVias, &R.FanoutSharePads })
        V.Byte(*F);
    V.Word(R.FanoutPasses);
    for (std::uint8_t* F :
        { &R.ForceVias, &R.SpreadPass, &R.SortMethod, &R.SortDirection, &R.UseAdv10, &R.UseDfm10, &R.UseHyb10 })
        V.Byte(*F);
    V.Word(R.RouterProgram);
    V.Byte(R.MinimizePins);
}

} // namespace

// Walks the records in one fixed order and hands each field to the visitor by reference. A null
// record produces no calls and the visitor is not told of it, so a reader must have its records in
// place beforehand, and both sides must agree on which records are present or the fields behind
// the gap no longer line up.
void VisitBoardOptions(TBoard& Board, TOptionsVisitor& Visitor)
{
    if (Board.ArtworkOptions)
        Artwork(*Board.ArtworkOptions, Visitor);
    if (Board.PrintPlotOptions)
        PrintPlot(*Board.PrintPlotOptions, Visitor);
    if (Board.GerberOptions)
        Gerber(*Board.GerberOptions, Visitor);
    if (Board.RouterSetup)
        Router(*Board.RouterSetup, Visitor);
    if (Board.PlacementSetup)
        Placement(*Board.PlacementSetup, Visitor);
    if (Board.DesignRules)
        Rules(*Board.DesignRules, Visitor);
    if (Board.PolygonSetup)
        Polygon(*Board.PolygonSetup, Visitor);
    if (Board.ShapeRouterSetup)
        ShapeRouter(*Board.ShapeRouterSetup, Visitor);
}

namespace {

// Finds the first text field longer than the file holds.
class TLengthCheck final : public TOptionsVisitor {
public:
    // Numbers and colours have a fixed width and cannot be too long, so these overrides do
    // nothing. ExponentReal ends up in the empty Real.
    void Byte(std::uint8_t&) override { }
    void Word(std::int16_t&) override { }
    void Long(std::int32_t&) override { }
    void Real(double&) override { }
    void Color(TColorRef&) override { }
    void Text(std::string& Field, std::size_t Max) override
    {
        // Only the first hit is kept, because TooLong is no longer null afterwards. A text of
        // exactly Max characters passes: with a limit of 80, length 80 is accepted and length 81
        // is recorded.
        if (!TooLong && Field.size() > Max) {
            TooLong = &Field;
            Limit = Max;
        }
    }
    // Points at the string inside the board, not at a copy; the address later identifies which
    // field it was.
    const std::string* TooLong = nullptr;
    std::size_t Limit = 0;
};

} // namespace

// Runs the length check over the same walk that readers and writers use, then turns the address it
// found into a readable name. When nothing is too long it returns false and leaves FieldName and
// Limit untouched.
bool FindOverlongOptionText(TBoard& Board, std::string& FieldName, std::size_t& Limit)
{
    TLengthCheck Check;
    VisitBoardOptions(Board, Check);
    if (!Check.TooLong)
        return false;
    Limit = Check.Limit;
    // A missing record gives a null entry, which cannot match because TooLong is known to be set
    // by now.
    const std::pair<const std::string*, const char*> Names[] = {
        { Board.PrintPlotOptions ? &Board.PrintPlotOptions->PrintDevice : nullptr, "Print Device" },
        { Board.PrintPlotOptions ? &Board.PrintPlotOptions->PrintDriver : nullptr, "Print Driver" },
        { Board.PrintPlotOptions ? &Board.PrintPlotOptions->PrintOutput : nullptr, "Print Output File" },
        { Board.GerberOptions ? &Board.GerberOptions->ApertureFileName : nullptr, "Aperture File" },
        { Board.RouterSetup ? &Board.RouterSetup->LogFileName : nullptr, "Router Log File" },
        { Board.RouterSetup ? &Board.RouterSetup->OutputFileName : nullptr, "Router Output File" },
        { Board.PlacementSetup ? &Board.PlacementSetup->BypassNet1 : nullptr, "Bypass Net 1" },
        { Board.PlacementSetup ? &Board.PlacementSetup->BypassNet2 : nullptr, "Bypass Net 2" },
    };
    // Stays as the answer only if a text field is visited that has no row in the table. The eight
    // Text calls above all have one; a new text field needs a row here too.
    FieldName = "Setting";
    // Compares addresses, not contents, so two fields holding the same text are still told apart.
    for (const auto& [Field, Name] : Names)
        if (Field == Check.TooLong)
            FieldName = Name;
    return true;
}
