// The router's command table: every kind's defaults and edge cases give the exact do text, and
// every kind's step-list section reads back what it wrote.
#include <gtest/gtest.h>

#include "extrouter/commands/command_kinds.h"
#include "services/services.h"

#include <functional>
#include <sstream>

namespace {

// One row of the do-text table: the kind's code, a change made to a fresh step of that kind, and
// the whole result expected from DoLines. An empty Lines means that nothing at all is written, as
// for cost and tax at their defaults.
struct TDoCase {
    int Code;
    // Runs on a step that still holds its defaults, so a row names just the values that differ.
    // The function type takes both the plain function Nothing and the closures made by With.
    std::function<void(TCommandStep&)> Change;
    std::vector<std::string> Lines;
};

// Leaves the step untouched, so a row that uses it pins down the text of the kind's defaults.
void Nothing(TCommandStep&) { }

// Makes a change from two lists of field name and value, numbers apart from texts because the step
// stores them through different calls. Flags and choices go in with the numbers: a flag as 0 or 1,
// a choice as its index. The texts are kept as bare pointers, so whatever they point to must live
// until the closure has run.
std::function<void(TCommandStep&)> With(
    std::vector<std::pair<const char*, double>> Numbers, std::vector<std::pair<const char*, const char*>> Texts = {})
{
    // Captured by copy because the braced lists in a row are temporaries, gone long before the
    // loop over the table calls the closure. Capturing by reference would leave it reading dead
    // vectors.
    return [Numbers, Texts](TCommandStep& S) {
        for (auto& [Name, Value] : Numbers) {
            // A misspelt field name has to be caught here: SetText with an unknown name passes
            // quietly, as the "Missing" call in the dialog limits test shows, and the row would
            // then be compared with a value never set. A failed ASSERT leaves just this lambda, so
            // the comparison of the row still runs afterwards.
            ASSERT_GE(S.FieldIndex(Name), 0) << Name;
            S.Set(Name, Value);
        }
        for (auto& [Name, Text] : Texts) {
            ASSERT_GE(S.FieldIndex(Name), 0) << Name;
            S.SetText(Name, Text);
        }
    };
}

} // namespace

// The table is repeated by hand so that a change to a word, a section or a field count shows up
// here. Section names do not always follow the word: force_via is stored under [ADTest_Via],
// select fromto under [ADFromtoSelect] and unit under [ADUnitt]. The kinds with an empty section
// name have no values.
TEST(CommandKinds, TableHoldsEveryWordWithItsSectionAndValueCount)
{
    // Code, word, section, number of section values.
    const std::tuple<int, const char*, const char*, std::size_t> Rows[] = { { 1, "assign_pin", "[ADAssign_Pin]", 9 },
        { 2, "autosave", "[ADAutosave]", 2 }, { 3, "bestsave", "[ADBestsave]", 2 }, { 4, "bus", "[ADBus]", 1 },
        { 5, "center", "", 0 }, { 6, "change", "[ADChange]", 1 }, { 7, "check", "", 0 },
        { 8, "circuit", "[ADCircuit]", 12 }, { 9, "clean", "[ADClean]", 1 }, { 10, "cost", "[ADCost]", 78 },
        { 11, "critic", "", 0 }, { 12, "define", "[ADDefine]", 5 }, { 13, "delete", "[ADDelete]", 2 },
        { 14, "direction", "[ADDirection]", 2 }, { 15, "do", "[ADDo]", 1 }, { 16, "fanout", "[ADFanout]", 6 },
        { 17, "fence", "[ADFence]", 4 }, { 18, "filter", "[ADFilter]", 1 }, { 19, "fix", "[ADFix]", 2 },
        { 20, "force_via", "[ADTest_Via]", 7 }, { 21, "forget", "[ADForget]", 2 }, { 22, "grid", "[ADGrid]", 4 },
        { 23, "highlight", "[ADHighlight]", 4 }, { 24, "limit", "[ADLimit]", 2 }, { 25, "miter", "[ADMiter]", 8 },
        { 26, "order", "[ADOrder]", 4 }, { 27, "protect", "[ADProtect]", 3 }, { 28, "quit", "", 0 },
        { 29, "read wire", "[ADRead_Wire]", 1 }, { 30, "recorner", "[ADRecorner]", 6 },
        { 31, "report", "[ADReport]", 3 }, { 32, "route", "[ADRoute]", 3 }, { 33, "rule", "[ADRule]", 13 },
        { 34, "seedvia", "[ADSeedVia]", 2 }, { 35, "select", "[ADSelect]", 8 },
        { 36, "select fromto", "[ADFromtoSelect]", 16 }, { 37, "set", "[ADSet]", 2 }, { 38, "sort", "[ADSort]", 2 },
        { 39, "spread", "[ADSpread]", 9 }, { 40, "status_file", "[ADStatus_File]", 1 }, { 41, "stop", "", 0 },
        { 42, "tax", "[ADTax]", 78 }, { 43, "unfix", "[ADUnFix]", 2 }, { 44, "unit", "[ADUnitt]", 1 },
        { 45, "unprotect", "[ADUnProtect]", 3 }, { 46, "unselect", "[ADUnSelect]", 8 },
        { 47, "via_at_smd", "[ADVia_At_SMD]", 1 }, { 48, "view", "[ADView]", 2 }, { 49, "vset", "[ADVSet]", 2 },
        { 50, "wirebond", "[ADWirebond]", 3 }, { 51, "write", "[ADWrite]", 2 } };
    for (const auto& [Code, Word, Section, Values] : Rows) {
        const TCommandKind* Kind = CommandKind(Code);
        // Has to be an ASSERT: the checks below go through the pointer, and an EXPECT would carry
        // on with null.
        ASSERT_NE(Kind, nullptr);
        EXPECT_EQ(Kind->Word, Word);
        EXPECT_EQ(Kind->Section, Section);
        // A section holds bare values without field names, so their number is part of the file
        // format. A field added to or taken from a kind shifts the lines that a reader assigns to
        // the fields after it.
        EXPECT_EQ(Kind->Fields.size(), Values) << Word;
    }
    // Codes run from 1 to 51. The neighbours on both sides, 0 and 52, must give null and not a row
    // from beyond the table.
    EXPECT_EQ(CommandKind(0), nullptr);
    EXPECT_EQ(CommandKind(52), nullptr);
    // The list name joins the words with an underscore, while Word keeps the blank that the do
    // text "read wire" needs.
    EXPECT_EQ(DoListName(29), "read_wire");
    EXPECT_EQ(CommandKind(10)->Caption, "Cost");
    // The resource name goes with the section [ADTest_Via] and not with the word force_via.
    EXPECT_EQ(CommandKind(20)->Resource, "CHANGE_ADTEST_VIA");
}

// Rows compare complete lines, so blanks count: a name left empty still leaves the blanks around
// it, as in "define (class  )", and "circuit net " ends in one. Reals are written with six
// decimals. A choice index without a word drops the word and keeps the rest, so Unit 5 gives plain
// "unit".
TEST(CommandKinds, EveryKindWritesItsExactDoText)
{
    // Declared before the table because With stores the pointer from c_str(), which is followed
    // when the loop below runs the row. The command "do " takes 3 of the 255 characters allowed in
    // a line, so 252 of the 300 letters are left in the expected text.
    std::string Long(300, 'x');
    // Whole-number limits round halves to the even neighbour: a cross limit of 3.5 gives 4 and 2.5
    // gives 2, while a way limit keeps 2.500000. In cost, entries 1 and 17 both name Top_Layer,
    // the first with type length and the second with type way. Tax writes no line for entry 20
    // even when it is enabled, so its row with three enabled entries expects two lines.
    const TDoCase Cases[] = {
        // Rule.
        { 33, Nothing, { "rule pcb (width 0.000000)" } },
        { 33, With({ { "Rule", 2 } }), { "rule pcb (tjunction off)" } },
        { 33, With({ { "Rule", 2 }, { "Off", 0 } }), { "rule pcb (tjunction on)" } },
        { 33,
            With(
                { { "Scope", 2 }, { "Rule", 4 }, { "Off", 0 }, { "Gap", 5 }, { "Value", 500 } }, { { "Name", "CLK" } }),
            { "rule net CLK (parallel_segment (gap 5.000000) (limit 500.000000))" } },
        { 33, With({ { "Scope", 2 }, { "Rule", 4 } }, { { "Name", "CLK" } }),
            { "rule net CLK (parallel_segment off)" } },
        { 33, With({ { "Rule", 7 }, { "Off", 0 }, { "Gap", 1 }, { "Threshold", 2 }, { "Weight", -3 } }),
            { "rule pcb (tandem_noise (gap 1.000000) (threshold 2.000000) (weight -3.000000))" } },
        { 33, With({ { "Rule", 8 }, { "OrderType", 1 }, { "DaisyType", 1 } }),
            { "rule pcb (reorder daisy (type balanced))" } },
        { 33, With({ { "Rule", 1 }, { "Value", 8 }, { "ClearanceType", 3 } }),
            { "rule pcb (clearance 8.000000(type wire_wire))" } },
        { 33, With({ { "Rule", 1 }, { "Value", 8 }, { "ClearanceType", 17 } }), { "rule pcb (clearance 8.000000)" } },
        { 33, With({ { "Rule", 3 }, { "JunctionType", 9 } }), { "rule pcb (junction_type term_only)" } },
        { 33, With({ { "Scope", 5 }, { "Value", 10 } }, { { "Name", "IGNORED" } }),
            { "rule selected (width 10.000000)" } },
        { 33, With({ { "Rule", 14 }, { "Value", 2 } }), { "rule pcb (limit_way 2.000000)" } },
        { 33, With({ { "Rule", 17 }, { "ViaAtSmd", 3 } }), { "rule pcb (via_at_smd )" } },
        { 33, With({ { "Scope", 6 }, { "Rule", 18 } }), { "rule" } },
        // Nets and circuits.
        { 12, Nothing, { "define (class  )" } },
        { 12, With({ { "Kind", 1 } }, { { "Name", "CLK" }, { "Order", "U1-1 U2-3" }, { "Members", "X" } }),
            { "define (net CLK (order U1-1 U2-3))" } },
        { 12, With({ { "Kind", 1 } }, { { "Name", "CLK" } }), { "define (net CLK)" } },
        { 12, With({ { "Kind", 2 } }, { { "Name", "G" }, { "Members", "A B" }, { "FromTos", "hidden" } }),
            { "define (group G A B)" } },
        { 8, Nothing, { "circuit net " } },
        { 8, With({ { "UseLength", 1 } }), { "circuit net  (length -1.000000 -1.000000 (gap -1.000000))" } },
        { 8, With({ { "Scope", 3 } }, { { "Id", "IGNORED" } }), { "circuit selected " } },
        { 8,
            With({ { "Scope", 1 }, { "UseVia", 1 }, { "UseLayer", 1 }, { "UsePriority", 1 } },
                { { "Id", "PWR" }, { "Padstacks", "V1" }, { "Layers", "TOP" } }),
            { "circuit class PWR (use_via V1) (use_layer TOP) (priority 10)" } },
        { 1, Nothing, { "assign_pin source " } },
        { 1, With({ { "Composite", 1 } }), { "assign_pin source  (composite A 1 20 1)" } },
        { 1, With({ { "PinType", 2 }, { "UsePins", 1 } }, { { "Components", "U1" }, { "Pins", "1 2" } }),
            { "assign_pin terminator U1 (pins 1 2)" } },
        { 26, Nothing, { "order starburst all Nets" } },
        { 26, With({ { "OrderType", 1 }, { "DaisyType", 1 }, { "Scope", 2 } }, { { "NetName", "D0" } }),
            { "order daisy (type balanced) net D0" } },
        { 50, Nothing, { "wirebond  (bond  1.000000)" } },
        // Layers, grids and vias.
        { 44, Nothing, { "unit inch" } },
        { 44, With({ { "Unit", 2 } }), { "unit Cm" } },
        { 44, With({ { "Unit", 5 } }), { "unit" } },
        { 22, Nothing, { "grid via 0.000000" } },
        { 22, With({ { "Size", 25 } }, { { "ViaNames", "V1 V2" }, { "LayerName", "L" } }),
            { "grid via 25.000000 V1 V2" } },
        { 22, With({ { "Kind", 1 }, { "Size", 5 } }, { { "ViaNames", "V1" } }), { "grid wire 5.000000" } },
        { 22, With({ { "Kind", 2 }, { "Size", 5 } }), { "grid via_keepout 5.000000" } },
        { 22, With({ { "Kind", 3 } }), { "grid" } },
        { 14, Nothing, { "direction  orthogonal" } },
        { 14, With({ { "Direction", 4 } }, { { "LayerName", "TOP" } }), { "direction TOP" } },
        { 17, Nothing, { "fence 0.000000 0.000000 0.000000 0.000000" } },
        { 24, Nothing, { "limit cross -1" } },
        { 24, With({ { "Limit", 3.5 } }), { "limit cross 4" } },
        { 24, With({ { "Limit", 2.5 } }), { "limit cross 2" } },
        { 24, With({ { "Kind", 3 }, { "Limit", 2.5 } }), { "limit way 2.500000" } },
        { 24, With({ { "Kind", 4 } }), { "limit" } },
        { 20, Nothing, { "force_via (pin_allow off)" } },
        { 20, With({ { "UseLayer", 1 } }, { { "Layer", "Top_Layer" } }),
            { "force_via (layer Top_Layer) (pin_allow off)" } },
        { 20, With({ { "UseGrid", 1 }, { "Grid", 2 }, { "UseVia", 1 }, { "PinAllow", 1 } }, { { "Vias", "V" } }),
            { "force_via (grid 2.000000) (use_via V) (pin_allow on)" } },
        { 47, Nothing, { "via_at_smd off" } },
        { 47, With({ { "Status", 2 } }), { "via_at_smd fit" } },
        { 6, Nothing, { "change smd_escape 0.000000" } },
        // Cost and tax.
        { 10, Nothing, {} },
        { 10, With({ { "Enabled1", 1 }, { "Levels1", 1 }, { "Enabled17", 1 }, { "Enabled35", 1 }, { "Levels35", 0 } }),
            { "cost layer Top_Layer high (type length)", "cost layer Top_Layer default (type way)",
                "cost via forbidden " } },
        { 10, With({ { "Enabled33", 1 }, { "Levels33", 9 } }), { "cost way default " } },
        { 42, Nothing, {} },
        { 42, With({ { "Enabled16", 1 }, { "Taxes16", 2.5 }, { "Enabled33", 1 }, { "Enabled20", 1 } }),
            { "tax layer Bottom_Layer 2.500000", "tax way 1.000000" } },
        // Routing passes.
        { 32, Nothing, { "route 25 1" } },
        { 32, With({ { "StartPass", 0 }, { "Remove", 1 } }), { "route 25 -remove" } },
        { 9, Nothing, { "clean 1" } },
        { 18, With({ { "Passes", -2 } }), { "filter -2" } },
        { 16, Nothing,
            { "fanout 1 (direction in_out) (pin_share off) (via_share off) (pin_type active) (max_len 0.000000)" } },
        { 16, With({ { "ShareVias", 1 }, { "Direction", 7 } }),
            { "fanout 1 (direction ) (pin_share off) (via_share on) (pin_type active) (max_len 0.000000)" } },
        { 34, Nothing, { "seedvia 1.000000" } },
        { 34, With({ { "UnderSmd", 1 } }), { "seedvia 1.000000 -force" } },
        { 4, Nothing, { "bus orthogonal" } },
        { 4, With({ { "Diagonal", 1 } }), { "bus diagonal" } },
        { 39, Nothing, { "spread" } },
        { 39, With({ { "WireWireBegin", 5 }, { "WireWireFinal", 10 } }), { "spread (extra 5.000000 10.000000)" } },
        { 39, With({ { "WireWireBegin", 5 } }), { "spread" } },
        { 39, With({ { "WireWire", 1 }, { "WireWireBegin", 5 }, { "WireWireFinal", 10 }, { "WirePin", 1 } }),
            { "spread (extra 5.000000 10.000000 (type wire_wire)) (extra 0.000000 0.000000 (type wire_pin))" } },
        { 25, Nothing, { "miter" } },
        { 25, With({ { "Bend", 1 } }), { "miter (bend 1.000000)" } },
        { 25, With({ { "Pin", 1 }, { "TJunction", 1 }, { "TJunctionSetback", 2 } }),
            { "miter (pin 1.000000) (tjunction 2.000000)" } },
        { 30, Nothing, { "recorner" } },
        { 30, With({ { "Pin", 1 }, { "Slant", 1 }, { "Bend", 1 } }),
            { "recorner pin 1.000000 slant 1.000000 bend 1.000000" } },
        { 38, Nothing, { "sort smart" } },
        { 38, With({ { "SortOrder", 2 }, { "Ascending", 0 } }), { "sort length down" } },
        { 38, With({ { "SortOrder", 3 } }), { "sort area up" } },
        { 38, With({ { "Ascending", 0 } }), { "sort smart" } },
        // Selection and protection.
        { 35, Nothing, { "select all nets" } },
        { 46, Nothing, { "unselect all nets" } },
        { 35, With({ { "Scope", 13 }, { "HighX", 1000 }, { "HighY", 500 }, { "Toggle", 1 } }),
            { "select area wire 0.000000 0.000000 1000.000000 500.000000 toggle" } },
        { 35, With({ { "Scope", 8 }, { "Toggle", 1 } }, { { "Id", "U1" } }), { "select component U1" } },
        { 46, With({ { "Scope", 14 } }, { { "Layer", "TOP" }, { "Id", "X" } }), { "unselect layer_wires TOP" } },
        { 36, Nothing, { "select fromto" } },
        { 36, With({ { "UseDegree", 1 }, { "DegreeLow", 2 }, { "DegreeHigh", 4 } }),
            { "select fromto (degree  2.000000 4.000000)" } },
        { 36, With({ { "UseArea", 1 }, { "UseLength", 1 }, { "LengthMax", 3 } }),
            { "select fromto (area  0.000000 0.000000 0.000000 0.000000) (length  0.000000 3.000000)" } },
        { 27, Nothing, { "protect all wires" } },
        { 45, Nothing, { "unprotect all wires" } },
        { 27, With({ { "Scope", 3 }, { "Attribute", 3 } }, { { "Names", "GND VCC" } }),
            { "protect net GND VCC (attr fanout)" } },
        { 19, Nothing, { "fix selected" } },
        { 43, With({ { "Scope", 2 } }, { { "Names", "PWR" } }), { "unfix class PWR" } },
        { 21, Nothing, { "forget class " } },
        { 21, With({ { "Scope", 2 } }, { { "Name", "G" } }), { "forget group G" } },
        { 23, Nothing, { "highlight net " } },
        { 23, With({ { "Scope", 6 }, { "OffGridKind", 1 }, { "Off", 1 } }), { "highlight off_grid pin off" } },
        { 13, Nothing, { "delete all wires" } },
        { 13, With({ { "Scope", 3 } }, { { "NetName", "CLK" } }), { "delete net CLK" } },
        { 13, With({ { "Scope", 2 } }, { { "NetName", "CLK" } }), { "delete fence" } },
        // Files, reports and display.
        { 51, Nothing, { "write wire " } },
        { 51, With({ { "Kind", 9 } }, { { "FileName", "a.w" } }), { "write a.w" } },
        { 29, Nothing, { "read wire " } },
        { 15, With({}, { { "FileName", "next.do" } }), { "do next.do" } },
        { 40, Nothing, { "status_file " } },
        { 31, Nothing, { "report class " } },
        { 31, With({ { "Kind", 14 } }, { { "Name", "CLK" }, { "FileName", "clk.rpt" } }),
            { "report net CLK clk.rpt" } },
        { 31, With({ { "Kind", 9 } }, { { "Name", "CLK" }, { "FileName", "clk.rpt" } }), { "report rules clk.rpt" } },
        { 31, With({ { "Kind", 20 } }, { { "FileName", "r" } }), { "report r" } },
        { 2, Nothing, { "autosave off" } },
        { 2, With({ { "On", 1 } }, { { "FileName", "auto.w" } }), { "autosave on auto.w" } },
        { 3, With({}, { { "FileName", "best.w" } }), { "bestsave off" } },
        { 48, Nothing, { "view  off" } },
        { 49, With({ { "On", 1 } }, { { "Layers", "1 2" } }), { "vset 1 2 on" } },
        { 37, Nothing, { "set update_interval -1" } },
        { 37, With({ { "Kind", 1 }, { "Count", 10 } }), { "set graphing 10", "repaint" } },
        { 37, With({ { "Kind", 7 }, { "Count", 3 } }), { "set graphing 3", "repaint" } },
        // A file name that a blank, a parenthesis, a semicolon or a quote would break is one quoted word.
        { 15, With({}, { { "FileName", "/a b (1);x.do" } }), { "do \"/a b (1);x.do\"" } },
        { 3, With({ { "On", 1 } }, { { "FileName", "/a b/best.w" } }), { "bestsave on \"/a b/best.w\"" } },
        { 51, With({ { "Kind", 7 } }, { { "FileName", "r(1).rte" } }), { "write routes \"r(1).rte\"" } },
        { 31, With({ { "Kind", 14 } }, { { "Name", "CLK" }, { "FileName", "say \"hi\".rpt" } }),
            { "report net CLK 'say \"hi\".rpt'" } },
        { 29, With({}, { { "FileName", "it's.w" } }), { "read wire \"it's.w\"" } },
        // A line never grows beyond 255 characters.
        { 15, With({}, { { "FileName", Long.c_str() } }), { ("do " + Long).substr(0, 255) } },
    };
    for (const TDoCase& Case : Cases) {
        // A new step for each row keeps the values of one case out of the next, even where many
        // rows share a kind.
        TCommandStep Step(static_cast<std::uint8_t>(Case.Code));
        Case.Change(Step);
        // Comparing the vectors also checks the number and order of the lines, which matters for
        // set graphing, where "repaint" has to follow as a line of its own. The word printed on
        // failure tells the kind, not the row.
        EXPECT_EQ(Step.DoLines(), Case.Lines) << CommandKind(Case.Code)->Word;
    }
    // DoLines returns lines without their ends, so the carriage return and line feed that
    // WriteDoText puts after a line are checked separately.
    std::ostringstream File;
    TCommandStep(37).WriteDoText(File);
    EXPECT_EQ(File.str(), "set update_interval -1\r\n");
}

// Limits are applied when a value is stored, so Number and Text already return the cut value:
// 99999 passes become 32000, a flag given 7 becomes 1, and a text of 300 characters keeps 255.
TEST(CommandKinds, DialogLimitsApplyToStoredValues)
{
    TCommandStep Route(32);
    Route.Set("Passes", 99999);
    Route.Set("Remove", 7);
    // Route has no field of this name. The call must do no harm, and the numbers set before it are
    // still there below.
    Route.SetText("Missing", "x");
    EXPECT_EQ(Route.Number("Passes"), 32000);
    EXPECT_EQ(Route.Number("Remove"), 1);
    // A real typed far beyond any limit the router takes keeps the do text's whole number in range.
    TCommandStep Limit(24);
    // -2e20 does not fit a 64-bit integer, so the value must be brought into range before it is
    // turned into the whole number that a cross limit prints.
    Limit.Set("Limit", -2e20);
    std::ostringstream LimitText;
    Limit.WriteDoText(LimitText);
    EXPECT_EQ(LimitText.str(), "limit cross -999990000\r\n"); // cross is its default kind
    TCommandStep Do(15);
    Do.SetText("FileName", std::string(300, 'a'));
    EXPECT_EQ(Do.Text("FileName").size(), 255u);
    TCommandStep Highlight(23);
    EXPECT_EQ(Highlight.Choice("Scope"), 3); // "Net" is its default
    // A list holds the captions shown to the user, which differ from the do words: index 2 reads
    // "Via Keepout" here, and the grid command writes via_keepout for it.
    EXPECT_EQ(OptionList(TOption::GridKind).Texts[2], "Via Keepout");
    // Eighteen texts make 17 the last index, the via_at_smd rule in the do-text table; 18, also
    // used there, is one past the end.
    EXPECT_EQ(OptionList(TOption::RuleKind).Texts.size(), 18u);
}

// Pins the section format down to the byte: the header, then the values in field order without
// names, with CR LF after every line.
TEST(CommandKinds, SectionsListOneValueALineWithTextsFollowedByAnEmptyLine)
{
    std::ostringstream Route;
    TCommandStep(32).WriteSection(Route);
    // The three values are Passes, StartPass and Remove at their defaults of 25, 1 and 0.
    EXPECT_EQ(Route.str(), "[ADRoute]\r\n25\r\n1\r\n0\r\n");
    TCommandStep Save(2);
    Save.SetText("FileName", "a.ses");
    std::ostringstream Autosave;
    Save.WriteSection(Autosave);
    // The 0 is the On flag. The text takes its own line and is followed by an empty one, which
    // belongs to the section and must be read with it.
    EXPECT_EQ(Autosave.str(), "[ADAutosave]\r\n0\r\na.ses\r\n\r\n");
    TCommandStep Change(6);
    // 12.5 is 1.25 times 10 to the power 1: the section writes it with a blank in the place of the
    // sign, 14 decimals and a four-digit exponent. The do text shows the same value as 12.500000.
    Change.Set("SmdEscape", 12.5);
    std::ostringstream Real;
    Change.WriteSection(Real);
    EXPECT_EQ(Real.str(), "[ADChange]\r\n 1.25000000000000E+0001\r\n");
    EXPECT_EQ(Change.DoLines(), std::vector<std::string> { "change smd_escape 12.500000" });
    // Unlike 12.5, 25.4 has no exact binary form, so this checks that six decimals hide the
    // remainder.
    Change.Set("SmdEscape", 25.4);
    EXPECT_EQ(Change.DoLines(), std::vector<std::string> { "change smd_escape 25.400000" });
}

// Every kind, every field set away from its default: flags flipped, integers and reals negative,
// choices moved, texts with blanks, empty and at the 255-character limit.
TEST(CommandKinds, EverySectionReadsBackWhatItWrote)
{
    for (int Code = 1; Code <= CommandKindCount; ++Code) {
        if (!CommandKind(Code)->HasStep())
            continue;
        TCommandStep Step(static_cast<std::uint8_t>(Code));
        const auto& Fields = Step.Kind().Fields;
        // The index goes into most of the values below, so neighbouring fields of one type tend to
        // differ and a reader that swaps or skips a line is noticed.
        for (std::size_t I = 0; I < Fields.size(); ++I) {
            const TCommandField& F = Fields[I];
            switch (F.Kind) {
            case TFieldKind::Flag:
                Step.Set(F.Name, F.Default == 0 ? 1 : 0);
                break;
            case TFieldKind::Integer:
                Step.Set(F.Name, -1234 - static_cast<int>(I));
                break;
            case TFieldKind::Real:
                // Gives fractions that do not end: the first field gets -25.4 / 3, about -8.4667.
                // The section holds 15 significant digits of it, and the step read back must still
                // compare equal.
                Step.Set(F.Name, -25.4 * static_cast<double>(I + 1) / 3);
                break;
            case TFieldKind::Choice:
                // The remainder keeps the index inside the option list. With a default of 2 in a
                // list of three and an odd I, (2 + 1 + 1) % 3 gives 1.
                Step.Set(F.Name,
                    static_cast<double>((static_cast<int>(F.Default) + 1 + static_cast<int>(I) % 2)
                        % static_cast<int>(OptionList(F.Option).Texts.size())));
                break;
            case TFieldKind::Text:
                // The trailing blank in "two words " must survive the reading. An empty text must
                // not be taken for the end of the section or swallow the line of the next field.
                Step.SetText(F.Name, I % 3 == 0 ? "two words " : I % 3 == 1 ? "" : std::string(255, 'T'));
                break;
            }
        }
        std::stringstream File;
        Step.WriteSection(File);
        // Stands for the section that follows in a step list. A reader that takes one line too
        // many or too few leaves something other than this header for the getline below.
        File << "[ADNext]\r\n";
        // Starts from the defaults, so a field that ReadSection passes over differs from Step in
        // the comparison.
        TCommandStep Back(static_cast<std::uint8_t>(Code));
        // The read result is kept outside the step, so an error left by earlier code would
        // otherwise be blamed on this section.
        ClearIOResult();
        // Takes the header line as well as the values; the stream is still at its beginning here.
        Back.ReadSection(File);
        EXPECT_EQ(IOResult(), 0) << Step.Kind().Word;
        EXPECT_EQ(Back, Step) << Step.Kind().Word;
        std::string Next;
        std::getline(File, Next);
        EXPECT_EQ(Next, "[ADNext]\r") << Step.Kind().Word; // the reader stops right behind its section
    }
}

// Bad input costs just the field it stands for: Passes becomes 0, not its default of 25, and the
// lines after it still reach their own fields.
TEST(CommandKinds, AValueThatIsNoNumberReadsAsZeroAndLeavesAnError)
{
    ClearIOResult();
    std::istringstream File("[ADRoute]\r\nabc\r\n7\r\n1\r\n");
    TCommandStep Route(32);
    Route.ReadSection(File);
    EXPECT_EQ(Route.Number("Passes"), 0);
    // 7 and the set flag differ from the defaults 1 and 0, which proves that both were read from
    // the file after the bad line.
    EXPECT_EQ(Route.Number("StartPass"), 7);
    EXPECT_TRUE(Route.Flag("Remove"));
    // The two good values read after "abc" must not wipe out the error, or the caller would never
    // learn of it.
    EXPECT_EQ(IOResult(), io_ReadError);
}

// CurrentStep hands out the stored step itself, so a Set through it is seen by the next call for
// the same code.
TEST(CommandKinds, CurrentValuesStartAtTheDefaultsAndKeepWhatWasConfirmed)
{
    // These steps are shared state that outlives a test, so the reset comes first to drop whatever
    // was set before.
    ResetCurrentSteps();
    CurrentStep(32).Set("Passes", 40);
    // A second call, copied into a separate step, shows that the 40 was kept in the store and not
    // in a temporary.
    TCommandStep Copy = CurrentStep(32);
    EXPECT_EQ(Copy.Number("Passes"), 40);
    // Checks that a reset drops the 40 again, and also leaves the defaults in place for whatever
    // runs next.
    ResetCurrentSteps();
    EXPECT_EQ(CurrentStep(32), TCommandStep(32));
}
