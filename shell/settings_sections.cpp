// The sections of the router, rule, plane, external-router, placement, print/plot, artwork and
// photoplot records.
#include "shell/settings_sections.h"

#include "extrouter/do_list.h"
#include "model/settings_records.h"
#include "services/file_helpers.h"
#include "services/services.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

// Builds the tables that tie each bracketed section name to a reader and a writer working on the
// shared setup records. Small builders turn a name, a value kind and a member pointer into a
// section. They pass the record's getter rather than a record pointer, so a section holds no
// values itself. Sections whose lines don't fit a plain field list bring their own Read and Write
// functions, and some add a follow-up step that clamps or derives a value. BoardSettingsSections
// hands the tables out by group, and the read-only group maps older names and layouts onto the
// same fields.
void (*ApertureFileLoader)(const std::string& FileName) = nullptr;

namespace {

using K = TValueKind;

// A value above the maximum is replaced by the fallback, not by the maximum itself; see
// ClampClearance.
constexpr std::int32_t MaxClearance = 10'000'000;
constexpr std::int32_t ClearanceFallback = 50'000;
// The maximum bounds the size of a setback on both sides of zero, so negative setbacks down to
// -20,000,000 are valid.
constexpr std::int32_t MaxSetback = 20'000'000;
constexpr std::int32_t SetbackFallback = 10'000'000;

// The final true is the argument that PlaceValue, PrintValue and their like call Converted. It is
// set for lengths that need the conversion for older files.
TSettingsSection RouterLength(const char* Name, TCoord TRouterSetup::*Field)
{
    return OneValue(Name, Member(K::Length, GetRouterSetup, Field, true));
}

// The lambda captures the member pointer and fetches the record when it runs. It clamps the stored
// field in place, because ClampClearance takes a reference.
TSettingsSection Clearance(const char* Name, TCoord TDesignRules::*Field)
{
    return OneValue(
        Name, Member(K::Length, GetDesignRules, Field, true), [Field] { ClampClearance(GetDesignRules()->*Field); });
}

// The field is a byte, so the Flag kind has to be used here; the member pointer's type keeps wider
// fields out.
TSettingsSection RuleFlag(const char* Name, std::uint8_t TDesignRules::*Field)
{
    return OneValue(Name, Member(K::Flag, GetDesignRules, Field));
}

TSettingsSection PlaneFlag(const char* Name, std::uint8_t TPolygonSetup::*Field)
{
    return OneValue(Name, Member(K::Flag, GetPolygonSetup, Field));
}

// Marked Converted like the router lengths, while PlaneFlag leaves that argument at its default
// because a switch has no unit.
TSettingsSection PlaneLength(const char* Name, TCoord TPolygonSetup::*Field)
{
    return OneValue(Name, Member(K::Length, GetPolygonSetup, Field, true));
}

// The template lets one builder serve byte, integer and real fields. Kind is given separately from
// T, so the caller must choose a kind that suits the field's type. There is no Converted argument
// here, so values go through unmarked.
template <class T>
TSettingsSection ShapeValue(const char* Name, K Kind, T TShapeRouterSetup::*Field)
{
    return OneValue(Name, Member(Kind, GetShapeRouterSetup, Field));
}

// The switch and its length share one line, switch first. Only the length is clamped, and this
// happens whether or not the switch is on.
TSettingsSection Setback(const char* Name, std::uint8_t TShapeRouterSetup::*On, TCoord TShapeRouterSetup::*Length)
{
    return MakeSection(Name,
        { TLineSpec { { Member(K::Flag, GetShapeRouterSetup, On), Member(K::Length, GetShapeRouterSetup, Length) } } },
        [Length] { ClampSetback(GetShapeRouterSetup()->*Length); });
}

// The 255 stands in the argument where ApertureFile passes MaxPathText, so it is the text limit
// for the by-pass net names. For flags and lengths it is passed along as well, because one builder
// serves them all.
template <class T>
TSettingsSection PlaceValue(const char* Name, K Kind, T TPlacementSetup::*Field, bool Converted = false)
{
    return OneValue(Name, Member(Kind, GetPlacementSetup, Field, Converted, 255));
}

// Has no argument for a text limit. A text that needs the longer path limit, such as [Print
// Output], must therefore call OneValue and Member directly.
template <class T>
TSettingsSection PrintValue(const char* Name, K Kind, T TPrintPlotOptions::*Field, bool Converted = false)
{
    return OneValue(Name, Member(Kind, GetPrintPlotOptions, Field, Converted));
}

template <class T>
TSettingsSection ArtValue(const char* Name, K Kind, T TArtworkOptions::*Field, bool Converted = false)
{
    return OneValue(Name, Member(Kind, GetArtworkOptions, Field, Converted));
}

// Same pattern as ArtValue, but bound to the photoplot record. Converted defaults to false, so a
// length that needs conversion must ask for it.
template <class T>
TSettingsSection GerberValue(const char* Name, K Kind, T TGerberOptions::*Field, bool Converted = false)
{
    return OneValue(Name, Member(Kind, GetGerberOptions, Field, Converted));
}

// 42 lines of red, green, blue.
TSettingsSection ColorTable(const char* Name, std::array<TColorRef, 43> TPrintPlotOptions::*Table)
{
    // The table has 43 entries, but only 1 to 42 are read and written. Entry 0 is never touched
    // here, so slot numbers can be used as indexes without an offset.
    TSettingsSection S;
    S.Name = Name;
    S.Read = [Table](TSettingsIn& In) {
        // The loop also stops once the input has failed, which leaves the remaining slots with the
        // colors they had.
        for (int Slot = 1; Slot <= 42 && !In.Failed(); ++Slot) {
            std::int64_t R = 0, G = 0, B = 0;
            // The three reads are chained, so a slot is assigned only when red, green and blue
            // were all read. A line that breaks off after two numbers does not store a half-read
            // color.
            if (In.ReadInteger(R) && In.ReadInteger(G) && In.ReadInteger(B))
                (GetPrintPlotOptions()->*Table)[Slot]
                    = MakeRgb(static_cast<int>(R), static_cast<int>(G), static_cast<int>(B));
            // Drops whatever follows the third number, so that the next slot starts on a fresh
            // line.
            In.SkipLine();
        }
    };
    S.Write = [Table](TSettingsOut& Out) {
        for (int Slot = 1; Slot <= 42; ++Slot) {
            // Red is in the lowest byte, then green, then blue. For example, 0x00FF8040 is written
            // as "64 128 255".
            TColorRef C = (GetPrintPlotOptions()->*Table)[Slot];
            Out.Line(std::to_string(C & 0xFF) + " " + std::to_string((C >> 8) & 0xFF) + " "
                + std::to_string((C >> 16) & 0xFF));
        }
    };
    return S;
}

// The nine pass switches: a short line leaves the later switches as they were.
TSettingsSection RoutePasses()
{
    // The order of this table is the order of the numbers on the line, so inserting or moving an
    // entry would change the meaning of saved files. It is static so that the two lambdas below
    // can use it without capturing it.
    static std::uint8_t TRouterSetup::*const Switches[] = { &TRouterSetup::PreRouter, &TRouterSetup::SmdStringer,
        &TRouterSetup::MemoryPass, &TRouterSetup::LineProbe, &TRouterSetup::MazePass, &TRouterSetup::SmoothPass,
        &TRouterSetup::MiterCorners, &TRouterSetup::AddArcs, &TRouterSetup::SmdFanOut };
    TSettingsSection S;
    S.Name = "[Route Passes]";
    S.Read = [](TSettingsIn& In) {
        for (auto Switch : Switches) {
            // Checked before each read: at the end of the line the loop stops, and the switches
            // not yet reached keep their values.
            if (In.LineEnded())
                break;
            std::int64_t V = 0;
            // A failed read leaves at once, without skipping the line. Switches read before it
            // have already been stored.
            if (!In.ReadInteger(V))
                return;
            GetRouterSetup()->*Switch = static_cast<std::uint8_t>(V);
            // Steps over the single space the writer puts after each number. With "1 0 1 " the
            // space after the third number is consumed too, so the next check sees the end of the
            // line and the last six switches stay unchanged.
            if (!In.LineEnded())
                In.SkipChar();
        }
        In.SkipLine();
    };
    S.Write = [](TSettingsOut& Out) {
        std::string Line;
        // std::to_string takes the byte as an integer, so a switch is written as a digit and not
        // as a raw character. The line ends with a space, which the reader expects and skips.
        for (auto Switch : Switches)
            Line += std::to_string(GetRouterSetup()->*Switch) + " ";
        Out.Line(Line);
    };
    return S;
}

TSettingsSection DoFile()
{
    TSettingsSection S;
    S.Name = "[Shape_Based Tremolan Do File]";
    S.Read = [](TSettingsIn& In) {
        // The list is read by its own frame, so that its step sections ("[ADRoute]") and texts are
        // never taken for sections of this file; a damaged list gives back the lines after its last
        // whole entry.
        std::string Text;
        // The rest of the settings file is copied by peeking, so nothing is consumed yet. The
        // position moves only in AdvanceLines below, once it is known how much belongs to the
        // list.
        const std::size_t Count = In.RemainingLines();
        for (std::size_t I = 0; I < Count; ++I)
            Text += In.PeekLine(I) + "\n";
        std::istringstream File(Text);
        std::streamoff End = 0;
        // Remembers whether an I/O error was already waiting before the list is read, so that the
        // list's own errors can be told apart from an earlier one.
        const int Pending = PeekIOResult();
        TDoList List;
        bool Repaired = false;
        ReadDoList(File, List, &End, &Repaired);
        // The message is shown after the read has finished. The repaired list is still taken over
        // below.
        if (Repaired)
            ShowStopMessage("Out of Range Data found, See file : " + GetSettingsFileName());
        // Clears only an error that arose while reading the list. If one was pending beforehand it
        // is left for whoever checks the I/O result next.
        if (Pending == 0)
            ClearIOResult();
        // The whole list is replaced, so steps from an earlier read do not remain next to the new
        // ones.
        DoList = std::move(List);
        // A negative end means no position is available, and the whole text then counts as used.
        // This must come before the count below, which would otherwise build an iterator in front
        // of the string.
        if (End < 0)
            End = static_cast<std::streamoff>(Text.size());
        // Turns the character position into a number of lines by counting the line ends before it.
        // If the text is "a\nb\nc\n" and End is 4, two line ends are found, so two lines are
        // passed and "c" is left for the main reader.
        In.AdvanceLines(
            static_cast<std::size_t>(std::count(Text.begin(), Text.begin() + static_cast<std::ptrdiff_t>(End), '\n')));
    };
    S.Write = [](TSettingsOut& Out) {
        // WriteDoList needs a stream, so its output is collected in memory and then handed on line
        // by line.
        std::ostringstream File;
        WriteDoList(File, DoList);
        std::istringstream Lines(File.str());
        std::string Line;
        while (std::getline(Lines, Line)) {
            // std::getline removes only the line feed. A carriage return left at the end would
            // otherwise become part of the text given to Out.Line.
            if (!Line.empty() && Line.back() == '\r')
                Line.pop_back();
            Out.Line(Line);
        }
    };
    return S;
}

// The section has two lines: the plot language, then sixteen numbers giving speed and width for
// pens 1 to 8 in turn. The language field also has its own [Plot Language] section, so whichever
// of the two is read last decides its value.
TSettingsSection PlotPens()
{
    TLineSpec Pens { {}, true };
    for (int Pen = 1; Pen <= 8; ++Pen) {
        // Pen is captured by value because the lambdas outlive the loop; a reference would dangle.
        // Each one looks up the address when called, so no pointer into the record is stored.
        Pens.Fields.push_back(FieldAt(K::Int, [Pen] { return &GetPrintPlotOptions()->Pens[Pen].PenSpeed; }));
        Pens.Fields.push_back(FieldAt(K::Length, [Pen] { return &GetPrintPlotOptions()->Pens[Pen].PenWidth; }));
    }
    return MakeSection("[Plot Pens]",
        { TLineSpec { { Member(K::Int, GetPrintPlotOptions, &TPrintPlotOptions::PlotLanguage) } }, Pens });
}

// Older files held one pen width for all eight pens.
TSettingsSection PlotterPenWidth()
{
    // The field needs an address that is still valid when the reader runs, long after this
    // function has returned. Being static, it also needs no capture.
    static TCoord Width = 0;
    // The empty last member leaves the section without a writer, so the old form can be read but
    // is not saved again.
    return TSettingsSection { "[Plotter Pen Width]",
        [](TSettingsIn& In) {
            TSettingsSection Inner = OneValue("",
                FieldAt(
                    K::Length, [] { return &Width; }, true));
            // The value goes into Width first and reaches the pens only after a successful read,
            // so a bad line leaves all eight widths as they were.
            Inner.Read(In);
            if (In.Failed())
                return;
            for (int Pen = 1; Pen <= 8; ++Pen)
                GetPrintPlotOptions()->Pens[Pen].PenWidth = Width;
        },
        {} };
}

// Older layer lists had 50 entries; entry 51 repeats entry 50.
TSettingsSection OldLayerFlags(const char* Name, std::array<std::uint8_t, 52> TArtworkOptions::*Field)
{
    // Reads entries 1 to 50 only, matching the old list length. The current "2.0" sections read 1
    // to 51.
    TSettingsSection Inner
        = MakeSection(Name, { TLineSpec { Elements(K::Flag, GetArtworkOptions, Field, 1, 50), true } });
    // Inner is captured by value, since the returned section is used after this function has
    // ended.
    return TSettingsSection { Name,
        [Inner, Field](TSettingsIn& In) {
            Inner.Read(In);
            // The copy runs only after a good read, when entry 50 holds the file's value. After a
            // failure entry 51 is left alone.
            if (!In.Failed())
                (GetArtworkOptions()->*Field)[51] = (GetArtworkOptions()->*Field)[50];
        },
        {} };
}

TSettingsSection PlotModes()
{
    // Written arcs, fills, pads, strings, tracks, vias; held by entry 1 fills .. 6 arcs.
    TLineSpec Line;
    // The list gives the record entry for each place on the line. Reading "1 2 3 4 5 6" puts 1
    // into entry 6, 2 into entry 1, 3 into entry 3, 4 into entry 5, 5 into entry 2 and 6 into
    // entry 4.
    for (int Entry : { 6, 1, 3, 5, 2, 4 })
        Line.Fields.push_back(FieldAt(K::Int, [Entry] { return &GetPrintPlotOptions()->PlotModes[Entry]; }));
    return MakeSection("[Primitive Plot Modes]", { Line });
}

TSettingsSection GerberFormat()
{
    TSettingsSection S;
    S.Name = "[Gerber Format]";
    S.Read = [](TSettingsIn& In) {
        // The first number is read only to get to the second; its value is not used, and the
        // writer puts a fixed 2 in its place.
        std::int64_t Integer = 0, Digits = 0;
        if (!In.ReadInteger(Integer) || !In.ReadInteger(Digits))
            return;
        // The line is finished before the range check, so a rejected value does not leave the
        // input in the middle of a line. "2 4" sets four decimals, while "2 6" keeps the current
        // setting.
        In.SkipLine();
        // Only 3 to 5 decimals exist; anything else would give a scale the photoplotter cannot write.
        if (Digits >= 3 && Digits <= 5)
            SetGerberDecimalDigits(static_cast<std::int32_t>(Digits));
    };
    S.Write = [](TSettingsOut& Out) { Out.Line("2 " + std::to_string(GetGerberDecimalDigits())); };
    return S;
}

// The follow-up step works on the stored name through a reference. A file that cannot be found has
// its name cleared, so the record does not keep pointing to it, and the loader is not called.
TSettingsSection ApertureFile()
{
    return OneValue("[Gerber Aperture File]",
        Member(K::Text, GetGerberOptions, &TGerberOptions::ApertureFileName, false, MaxPathText), [] {
            std::string& Name = GetGerberOptions()->ApertureFileName;
            if (Name.empty())
                return;
            if (!LocateFile(Name)) {
                Name.clear();
                return;
            }
            // The loader is a hook that starts out null. Until it is set, the name is kept but no
            // apertures are loaded.
            if (ApertureFileLoader)
                ApertureFileLoader(Name);
        });
}

std::vector<TSettingsSection> RouterSizes()
{
    return {
        RouterLength("[Route Track]", &TRouterSetup::TrackWidth),
        RouterLength("[Route Via Size]", &TRouterSetup::ViaSize),
        RouterLength("[Route Via Hole]", &TRouterSetup::ViaHole),
        RouterLength("[Route Arc Radius]", &TRouterSetup::MiterRadius),
        OneValue("[Route Fixed Arc Radius]", Member(K::Flag, GetRouterSetup, &TRouterSetup::FixedRadius)),
        OneValue("[Route Miter With Arcs]", Member(K::Flag, GetRouterSetup, &TRouterSetup::UseArcs)),
        OneValue("[Route Grid]", Member(K::Real, GetRouterSetup, &TRouterSetup::RoutingGrid, true),
            [] {
                // The grid is stored as a real number, while the router's module state needs a
                // whole one. In the default rounding mode nearbyint takes ties to the even number,
                // so 2.5 gives 2 and 3.5 gives 4.
                double Grid = std::nearbyint(GetRouterSetup()->RoutingGrid);
                // Converting a real that does not fit into 32 bits is undefined, so such a grid
                // gives 0. A NaN also ends up as 0, because its comparison is false.
                RouterModuleState.RoutingGridUnits
                    = std::abs(Grid) < 2147483647.0 ? static_cast<std::int32_t>(Grid) : 0;
            }),
    };
}

std::vector<TSettingsSection> Clearances()
{
    return {
        Clearance("[Arc Clear]", &TDesignRules::ArcClearance),
        Clearance("[Fill Clear]", &TDesignRules::FillClearance),
        Clearance("[Pad Clear]", &TDesignRules::PadClearance),
        Clearance("[Text Clear]", &TDesignRules::TextClearance),
        Clearance("[Track Clear]", &TDesignRules::TrackClearance),
        Clearance("[Via Clear]", &TDesignRules::ViaClearance),
    };
}

// ReadOnlySections looks these sections up by their exact names, so a name changed here must be
// changed there too.
std::vector<TSettingsSection> Planes()
{
    return {
        PlaneFlag("[BackPlane Horizontal Tracks]", &TPolygonSetup::HatchHorizontal),
        PlaneFlag("[BackPlane Vertical Tracks]", &TPolygonSetup::HatchVertical),
        PlaneFlag("[BackPlane Remove Dead Copper]", &TPolygonSetup::RemoveDeadCopper),
        PlaneFlag("[BackPlane Connect To Net]", &TPolygonSetup::ConnectToNet),
        PlaneFlag("[BackPlane Use Octagons]", &TPolygonSetup::UseOctagons),
        PlaneFlag("[BackPlane Use Fills]", &TPolygonSetup::UseFills),
        PlaneFlag("[BackPlane Pour Over Same Net]", &TPolygonSetup::PourOverSameNet),
        PlaneLength("[BackPlane Grid Size]", &TPolygonSetup::GridSize),
        PlaneLength("[BackPlane Track Size]", &TPolygonSetup::TrackWidth),
    };
}

std::vector<TSettingsSection> ShapeRouter()
{
    using S = TShapeRouterSetup;
    // The names are the keys in saved files and must stay as they are, even where a field is
    // called something else. The cost lists use entries 1 to 16 and leave entry 0 out. DoFile
    // reads ahead through all remaining lines but passes only those its list used, so sections
    // after it can still be read.
    return {
        ShapeValue("[Shape_Based Bus Pass]", K::Flag, &S::BusPass),
        MakeSection("[Shape_Based Seed Vias]",
            { TLineSpec { { Member(K::Flag, GetShapeRouterSetup, &S::SeedVias),
                Member(K::Int, GetShapeRouterSetup, &S::SeedViaDistance) } } }),
        ShapeValue("[Shape_Based Route Passes]", K::Int, &S::RoutePasses),
        ShapeValue("[Shape_Based Clean Passes]", K::Int, &S::CleanPasses),
        Setback("[Shape_Based Pin Setback]", &S::PinSetbackOn, &S::PinSetback),
        Setback("[Shape_Based Slant Setback]", &S::SlantSetbackOn, &S::SlantSetback),
        Setback("[Shape_Based Bend Setback]", &S::BendSetbackOn, &S::BendSetback),
        Setback("[Shape_Based TJunction Setback]", &S::TJunctionSetbackOn, &S::TJunctionSetback),
        ShapeValue("[Shape_Based Quit When Done]", K::Flag, &S::QuitWhenDone),
        ShapeValue("[Shape_Based Wire Grid]", K::Real, &S::WireGrid),
        ShapeValue("[Shape_Based Via Grid]", K::Real, &S::ViaGrid),
        MakeSection("[Shape_Based Layer Costs]",
            { TLineSpec { Elements(K::Int, GetShapeRouterSetup, &S::LayerCosts, 1, 16), true } }),
        MakeSection("[Shape_Based Layer Wrong Way Costs]",
            { TLineSpec { Elements(K::Int, GetShapeRouterSetup, &S::LayerWrongWayCosts, 1, 16), true } }),
        ShapeValue("[Shape_Based Wrong Way Cost]", K::Int, &S::WrongWayCost),
        ShapeValue("[Shape_Based Crossover Cost]", K::Int, &S::CrossoverCost),
        ShapeValue("[Shape_Based Via Cost]", K::Int, &S::ViaCost),
        ShapeValue("[Shape_Based Off Grid Cost]", K::Int, &S::OffGridCost),
        ShapeValue("[Shape_Based Off Center Cost]", K::Int, &S::OffCenterCost),
        ShapeValue("[Shape_Based Side Exit Cost]", K::Int, &S::SideExitCost),
        ShapeValue("[Shape_Based Squeeze Cost]", K::Int, &S::SqueezeCost),
        ShapeValue("[Shape_Based Bus Diagonal]", K::Flag, &S::BusDiagonal),
        ShapeValue("[Shape_Based Do Critic Pass]", K::Flag, &S::CriticPass),
        ShapeValue("[Shape_Based Do Miter Pass]", K::Flag, &S::MiterPass),
        ShapeValue("[Shape_Based Do Recorner Pass]", K::Flag, &S::RecornerPass),
        ShapeValue("[Shape_Based Fanout Pass]", K::Flag, &S::FanoutPass),
        ShapeValue("[Shape_Based Fanout Power Pins]", K::Flag, &S::FanoutPowerPins),
        ShapeValue("[Shape_Based Fanout Signal Pins]", K::Flag, &S::FanoutSignalPins),
        ShapeValue("[Shape_Based Fanout In]", K::Flag, &S::FanoutIn),
        ShapeValue("[Shape_Based Fanout Out]", K::Flag, &S::FanoutOut),
        ShapeValue("[Shape_Based Fanout Share Vias]", K::Flag, &S::FanoutShareVias),
        ShapeValue("[Shape_Based Fanout Share Pads]", K::Flag, &S::FanoutSharePads),
        ShapeValue("[Shape_Based Fanout Passes]", K::Int, &S::FanoutPasses),
        ShapeValue("[Shape_Based Force Vias]", K::Flag, &S::ForceVias),
        ShapeValue("[Shape_Based Remove Conflicts]", K::Flag, &S::RemoveConflicts),
        ShapeValue("[Shape_Based Filter Passes]", K::Int, &S::FilterPasses),
        ShapeValue("[Shape_Based Spread Pass]", K::Flag, &S::SpreadPass),
        ShapeValue("[Shape_Based Sort Method]", K::Int, &S::SortMethod),
        ShapeValue("[Shape_Based Sort Direction]", K::Int, &S::SortDirection),
        ShapeValue("[Shape_Based Use Tremolan Do]", K::Flag, &S::UseDoFile),
        ShapeValue("[Shape_Based Reorder Nets]", K::Flag, &S::ReorderNets),
        ShapeValue("[Shape_Based Protect PreRoutes]", K::Flag, &S::LockPreRoutes),
        ShapeValue("[Shape_Based Minimize Pins]", K::Flag, &S::MinimizePins),
        ShapeValue("[Shape_Based ADV10]", K::Flag, &S::UseAdv10),
        ShapeValue("[Shape_Based HYB10]", K::Flag, &S::UseHyb10),
        ShapeValue("[Shape_Based DFM10]", K::Flag, &S::UseDfm10),
        ShapeValue("[Shape_Based SP Name]", K::Int, &S::RouterProgram),
        DoFile(),
    };
}

std::vector<TSettingsSection> RuleChecks()
{
    using R = TDesignRules;
    return {
        RuleFlag("[DRC Extra UnNamed Pin Errors]", &R::CheckExtraUnnamedPins),
        RuleFlag("[DRC Missing Pin Errors]", &R::CheckMissingPins),
        RuleFlag("[DRC Extra Pin Errors]", &R::CheckExtraPins),
        RuleFlag("[DRC Split Net Errors]", &R::CheckSplitNets),
        RuleFlag("[DRC Clearance Errors]", &R::CheckClearances),
        RuleFlag("[DRC Extra Net Errors]", &R::CheckExtraNets),
        RuleFlag("[DRC Extra Comp Errors]", &R::CheckExtraComponents),
        RuleFlag("[DRC Pattern Errors]", &R::CheckPatterns),
        RuleFlag("[DRC Value Errors]", &R::CheckValues),
        RuleFlag("[DRC Split Net Details]", &R::SplitNetDetails),
        RuleFlag("[DRC Component Clearances]", &R::CheckComponentClearances),
    };
}

std::vector<TSettingsSection> PrintPlot()
{
    using P = TPrintPlotOptions;
    using A = TArtworkOptions;
    // Draws on two records, the print/plot options and the artwork options. The layer lists marked
    // "2.0" hold 51 entries; the 50-entry lists have names without that mark and are handled in
    // ReadOnlySections.
    return {
        PrintValue("[Print Device]", K::Text, &P::PrintDevice),
        PrintValue("[Print Driver]", K::Text, &P::PrintDriver),
        OneValue("[Print Output]", Member(K::Text, GetPrintPlotOptions, &P::PrintOutput, false, MaxPathText)),
        PrintValue("[Print Show Holes]", K::Flag, &P::PrintShowHoles),
        PrintValue("[Print Scale to Fit]", K::Flag, &P::PrintScaleToFit),
        PrintValue("[Print Printer Fonts]", K::Flag, &P::PrintPrinterFonts),
        PrintValue("[Print Software Arcs]", K::Flag, &P::PrintSoftwareArcs),
        PrintValue("[Print Batch Type]", K::Int, &P::PrintBatchType),
        PrintValue("[Print Composite Type]", K::Int, &P::PrintCompositeType),
        PrintValue("[Print Border]", K::Length, &P::PrintBorder, true),
        PrintValue("[Print Scale]", K::Real3, &P::PrintScale),
        MakeSection("[Print X&Y Correct]",
            { TLineSpec { { Member(K::Real3, GetPrintPlotOptions, &P::PrintXCorrect),
                Member(K::Real3, GetPrintPlotOptions, &P::PrintYCorrect) } } }),
        PlotModes(),
        PrintValue("[Plot Pad Net Name]", K::Flag, &P::PlotPadNetName),
        PrintValue("[Plot Pad Name]", K::Flag, &P::PlotPadName),
        ColorTable("[Monochrome Printer Layers]", &P::MonochromeLayerColors),
        ColorTable("[Color Printer Layers]", &P::ColorLayerColors),
        MakeSection("[Composite Printer Layer Settings]",
            { TLineSpec { Elements(K::Int, GetPrintPlotOptions, &P::CompositePrintLayers, 1, 42), true } }),
        MakeSection("[Composite Plot Layer Settings]",
            { TLineSpec { Elements(K::Int, GetPrintPlotOptions, &P::CompositePlotLayers, 1, 42), true } }),
        PrintValue("[Plot Scale]", K::Real3, &P::PlotScale),
        MakeSection("[Plot X&Y Correct]",
            { TLineSpec { { Member(K::Real3, GetPrintPlotOptions, &P::PlotXCorrect),
                Member(K::Real3, GetPrintPlotOptions, &P::PlotYCorrect) } } }),
        MakeSection("[Plot X&Y Offset]",
            { TLineSpec { { Member(K::Length, GetPrintPlotOptions, &P::PlotXOffset, true),
                Member(K::Length, GetPrintPlotOptions, &P::PlotYOffset, true) } } }),
        PrintValue("[Plot Show Holes]", K::Flag, &P::PlotShowHoles),
        PrintValue("[Plot Use Software Arcs]", K::Flag, &P::PlotSoftwareArcs),
        PrintValue("[Plot Wait Between Sheets]", K::Flag, &P::PlotWaitBetweenSheets),
        PrintValue("[Plot Output Port]", K::Int, &P::PlotOutputPort),
        PrintValue("[Plot Language]", K::Int, &P::PlotLanguage),
        PlotPens(),
        ArtValue("[Print Drill Guide Size]", K::Length, &A::DrillGuideSize, true),
        ArtValue("[Print DrillDrawing Symbol Size]", K::Length, &A::DrillSymbolSize, true),
        MakeSection(
            "[Flip Layers 2.0]", { TLineSpec { Elements(K::Flag, GetArtworkOptions, &A::FlipLayers, 1, 51), true } }),
        MakeSection(
            "[Plot Layers 2.0]", { TLineSpec { Elements(K::Flag, GetArtworkOptions, &A::PlotLayers, 1, 51), true } }),
        ArtValue("[Print Symbol Kind]", K::Int, &A::DrillSymbolKind),
        ArtValue("[Include Mech 1 With Plots]", K::Flag, &A::IncludeMech1),
        ArtValue("[Include Mech 2 With Plots]", K::Flag, &A::IncludeMech2),
        ArtValue("[Include Mech 3 With Plots]", K::Flag, &A::IncludeMech3),
        ArtValue("[Include Mech 4 With Plots]", K::Flag, &A::IncludeMech4),
        ArtValue("[Include Unconnected Pads]", K::Flag, &A::IncludeUnconnectedPads),
        ArtValue("[Vias In Solder Mask]", K::Flag, &A::ViasInSolderMask),
    };
}

std::vector<TSettingsSection> Photoplot()
{
    using G = TGerberOptions;
    // The first section carries no values: its reader takes nothing and its writer adds nothing.
    // It is still listed, so its name is known to the reader.
    return {
        TSettingsSection { "[Gerber Options]", [](TSettingsIn&) {}, [](TSettingsOut&) {} },
        GerberValue("[Gerber Vector Plot]", K::Flag, &G::VectorPlot),
        GerberValue("[Gerber Software Arcs]", K::Flag, &G::SoftwareArcs),
        GerberValue("[Gerber Panelize]", K::Flag, &G::Panelize),
        GerberValue("[Gerber G54]", K::Flag, &G::UseG54),
        GerberValue("[Gerber Relief Shapes Allowed]", K::Flag, &G::ReliefShapesAllowed),
        GerberValue("[Gerber Embedded Apertures]", K::Flag, &G::EmbeddedApertures),
        MakeSection("[Gerber Tolerances]",
            { TLineSpec { { Member(K::Length, GetGerberOptions, &G::TolerancePlus, true),
                Member(K::Length, GetGerberOptions, &G::ToleranceMinus, true) } } }),
        MakeSection("[Gerber Film Size]",
            { TLineSpec { { Member(K::Length, GetGerberOptions, &G::FilmSizeX, true),
                Member(K::Length, GetGerberOptions, &G::FilmSizeY, true) } } }),
        GerberValue("[Gerber Border]", K::Length, &G::BorderSize, true),
        GerberFormat(),
        ApertureFile(),
        GerberValue("[Gerber Maximum Generated Aperture]", K::Length, &G::MaxGeneratedAperture),
        GerberValue("[Gerber Pad Apertures Flash Only]", K::Flag, &G::FlashPadsOnly),
    };
}

std::vector<TSettingsSection> RouterPassesGroup()
{
    using R = TRouterSetup;
    // The pass switches use their own reader because their line may be short. The layer list
    // covers entries 1 to 16 and leaves entry 0 untouched.
    return {
        OneValue("[Maze Route Passes]", Member(K::Int, GetRouterSetup, &R::MazePasses)),
        OneValue("[Smooth Route Passes]", Member(K::Int, GetRouterSetup, &R::SmoothPasses)),
        RoutePasses(),
        MakeSection(
            "[Route Layers]", { TLineSpec { Elements(K::Int, GetRouterSetup, &R::LayerDirection, 1, 16), true } }),
        MakeSection("[Route Hugging]",
            { TLineSpec { { Member(K::Flag, GetRouterSetup, &R::HuggingBefore),
                Member(K::Flag, GetRouterSetup, &R::HuggingAfter) } } }),
        OneValue("[Route Smooth Pre-Routes]", Member(K::Flag, GetRouterSetup, &R::SmoothAny)),
    };
}

std::vector<TSettingsSection> ReadOnlySections()
{
    std::vector<TSettingsSection> Out;
    // Finds the current section by name and adds it under its old name, so both names share one
    // definition. If no name matches, nothing is added and no error is raised, so a misspelled
    // name silently loses the alias.
    auto Alias = [&Out](const char* Old, const std::vector<TSettingsSection>& Group, const char* Current) {
        for (const TSettingsSection& S : Group)
            if (S.Name == Current)
                Out.push_back(ReadOnlyAlias(Old, S));
    };
    Alias("[Route Via]", RouterSizes(), "[Route Via Size]");
    // Built once and shared by the seven lookups that follow.
    std::vector<TSettingsSection> P = Planes();
    Alias("[BackPlaneHorizontals]", P, "[BackPlane Horizontal Tracks]");
    Alias("[BackPlaneVerticals]", P, "[BackPlane Vertical Tracks]");
    Alias("[BackPlaneRemoveDeadCopper]", P, "[BackPlane Remove Dead Copper]");
    Alias("[BackPlaneConnectToNet]", P, "[BackPlane Connect To Net]");
    Alias("[BackPlaneUseOctagons]", P, "[BackPlane Use Octagons]");
    Alias("[BackPlaneGridSize]", P, "[BackPlane Grid Size]");
    Alias("[BackPlaneTrackSize]", P, "[BackPlane Track Size]");
    // These three need readers of their own instead of an alias, because their data is laid out
    // differently from the current sections.
    Out.push_back(PlotterPenWidth());
    Out.push_back(OldLayerFlags("[Flip Layers]", &TArtworkOptions::FlipLayers));
    Out.push_back(OldLayerFlags("[Plot Layers]", &TArtworkOptions::PlotLayers));
    return Out;
}

} // namespace

void ClampClearance(std::int32_t& Clearance)
{
    // Negative values become 0, and values above the maximum become the much smaller fallback. So
    // 10,000,000 is kept, while 10,000,001 becomes 50,000.
    if (Clearance < 0)
        Clearance = 0;
    else if (Clearance > MaxClearance)
        Clearance = ClearanceFallback;
}

void ClampSetback(std::int32_t& Setback)
{
    // Values out of range on either side get the same positive fallback: -20,000,000 is kept, but
    // -20,000,001 becomes 10,000,000. Unlike a clearance, a small negative value is not raised to
    // 0.
    if (Setback > MaxSetback || Setback < -MaxSetback)
        Setback = SetbackFallback;
}

// Each call builds a fresh vector, so a caller may change or move the result without affecting
// later calls. The order within a group is the order of its list.
std::vector<TSettingsSection> BoardSettingsSections(TBoardSectionGroup Group)
{
    using P = TPlacementSetup;
    switch (Group) {
    case TBoardSectionGroup::RouterSizes:
        return RouterSizes();
    case TBoardSectionGroup::Clearances:
        return Clearances();
    case TBoardSectionGroup::Planes:
        return Planes();
    case TBoardSectionGroup::ShapeRouter:
        return ShapeRouter();
    case TBoardSectionGroup::RuleChecks:
        return RuleChecks();
    case TBoardSectionGroup::ViaKind:
        // Only the via mode is a field of this section. The blind/buried switch is derived from
        // it, 1 for mode 1 and 0 for any other mode, so the two cannot disagree after the step has
        // run.
        return { OneValue("[Route Via Kind]", Member(K::Int, GetRouterSetup, &TRouterSetup::ViaMode),
            [] { GetRouterSetup()->BlindBuriedVias = GetRouterSetup()->ViaMode == 1 ? 1 : 0; }) };
    // The placement sections are split over two groups, so a caller that wants them all must ask
    // for PlacementFirst and PlacementLast.
    case TBoardSectionGroup::PlacementFirst:
        return {
            PlaceValue("[By-Pass Net 1]", K::Text, &P::BypassNet1),
            PlaceValue("[By-Pass Net 2]", K::Text, &P::BypassNet2),
            PlaceValue("[Place Use Rotation]", K::Flag, &P::UseRotation),
            PlaceValue("[Place Use Layer Swap]", K::Flag, &P::UseLayerSwap),
            PlaceValue("[Place Use Tremolan Place]", K::Flag, &P::UseGlobalPlacement),
            PlaceValue("[Place Use Grouping]", K::Flag, &P::UseGrouping),
        };
    case TBoardSectionGroup::PlacementLast:
        return {
            PlaceValue("[Place Grid]", K::Length, &P::PlacementGrid, true),
            PlaceValue("[Place Large Clear]", K::Length, &P::LargeComponentClearance, true),
            PlaceValue("[Place Small Clear]", K::Length, &P::SmallComponentClearance, true),
        };
    case TBoardSectionGroup::PrintPlot:
        return PrintPlot();
    case TBoardSectionGroup::Photoplot:
        return Photoplot();
    case TBoardSectionGroup::RouterPasses:
        return RouterPassesGroup();
    case TBoardSectionGroup::ReadOnly:
        return ReadOnlySections();
    }
    // Reached only for a value that matches no case above; the caller then gets an empty list.
    return {};
}
