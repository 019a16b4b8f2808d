// The table of the router's commands and the operations every step shares.
#include "extrouter/commands/command_kinds.h"

#include "extrouter/commands/do_text.h"
#include "extrouter/step_values.h"
#include "services/number_text.h"
#include "services/rounding.h"
#include "services/services.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <limits>

namespace {

using K = TFieldKind;
using O = TOption;

// The code defines the external router's commands as data and holds the steps that carry their
// values. BuildTable turns one row for each command into a numbered kind with its fields, section
// name and text procedure, and Table keeps the result for the whole run. A TCommandStep holds one
// value for each field of its kind, at the same index, and its methods find values by field name.
// WriteSection and ReadSection store those values by position, while DoLines hands the step to the
// kind's text procedure. CurrentRecords keeps one shared step for each command that has fields.
TCommandField Flag(const char* Name, bool Default, int Id, const char* Label)
{
    return { Name, K::Flag, Default ? 1.0 : 0.0, "", O::None, Id, Label };
}
// The default becomes a double because flags, integers, reals and choices all share the one Number
// of a step value.
TCommandField Int(const char* Name, int Default, int Id, const char* Label)
{
    return { Name, K::Integer, static_cast<double>(Default), "", O::None, Id, Label };
}
TCommandField Real(const char* Name, double Default, int Id, const char* Label)
{
    return { Name, K::Real, Default, "", O::None, Id, Label };
}
// Default is a position counted from 0, not the option's word.
TCommandField Choice(const char* Name, O Option, int Default, int Id, const char* Label)
{
    return { Name, K::Choice, static_cast<double>(Default), "", Option, Id, Label };
}
// Upper comes before Default, so a row that wants a starting text must also pass Upper, as Prefix
// of assign_pin does with false and "A".
TCommandField Text(const char* Name, int Id, const char* Label, bool Upper = false, const char* Default = "")
{
    return { Name, K::Text, 0, Default, O::None, Id, Label, Upper };
}
// Works on its own copy and returns it, so it can wrap a field inside a row. A hidden field keeps
// its place in the list and is still written and read with its section.
TCommandField Hidden(TCommandField F)
{
    F.Hidden = true;
    return F;
}

// Shared by select and unselect, so the sections of both hold the same eight values in the same
// order.
std::vector<TCommandField> SelectFields()
{
    return { Choice("Scope", O::SelectScope, 0, 101, "Scope"), Text("Id", 102, "ID"), Real("LowX", 0, 103, "Low X"),
        Real("LowY", 0, 104, "Low Y"), Real("HighX", 0, 105, "High X"), Real("HighY", 0, 106, "High Y"),
        Flag("Toggle", false, 107, "Toggle"), Text("Layer", 108, "Layer") };
}

// Miter takes all eight fields and recorner the first six. The T-junction pair is added at the
// end, which leaves the indexes and ids of the others the same for both commands.
std::vector<TCommandField> MiterFields(bool WithTJunction)
{
    std::vector<TCommandField> F = { Flag("Pin", false, 101, "Pin"), Real("PinSetback", 1, 102, "Setback"),
        Flag("Slant", false, 103, "Slant"), Real("SlantSetback", 1, 104, "Setback"), Flag("Bend", false, 105, "Bend"),
        Real("BendSetback", 1, 106, "Setback") };
    if (WithTJunction) {
        F.push_back(Flag("TJunction", false, 107, "T-Junction"));
        F.push_back(Real("TJunctionSetback", 1, 108, "Setback"));
    }
    return F;
}

// Levels or taxes 1 to 39, then the 39 flags; the way taxes of the layers are out of reach.
std::vector<TCommandField> CostFields(bool Tax)
{
    std::vector<TCommandField> F;
    // The ids run on from one loop to the next: 101 to 139 for the values here, 140 to 178 for the
    // flags below. That makes 78 fields in all.
    for (int I = 1; I <= 39; ++I) {
        std::string Name = (Tax ? "Taxes" : "Levels") + std::to_string(I);
        TCommandField Field
            = Tax ? Real(Name.c_str(), 1, 100 + I, "") : Choice(Name.c_str(), O::CostLevel, 5, 100 + I, "");
        // The flag loop repeats this range, so a tax and its flag are hidden together. For cost
        // nothing is hidden.
        Field.Hidden = Tax && I >= 17 && I <= 32;
        F.push_back(Field);
    }
    for (int I = 1; I <= 39; ++I) {
        std::string Name = "Enabled" + std::to_string(I);
        TCommandField Field = Flag(Name.c_str(), false, 139 + I, "");
        Field.Hidden = Tax && I >= 17 && I <= 32;
        F.push_back(Field);
    }
    return F;
}

std::vector<TCommandField> FileNameField()
{
    return { Text("FileName", 101, "File Name") };
}

// One row of input for BuildTable. A row without fields leaves Cmd empty and DoText null, since it
// gets no section and writes no text through a step.
struct TRow {
    const char* Word;
    const char* Cmd; // the word of the section header and resource
    std::vector<TCommandField> Fields;
    TDoTextProc DoText;
};

// A command's code is its position in Rows counted from 1, so a row put in the middle renumbers
// those after it, including the 29 that DoListName tests for. Rows must not outnumber
// CommandKindCount, because the indexing below is unchecked.
std::array<TCommandKind, CommandKindCount + 1> BuildTable()
{
    using namespace DoText;
    // Within a row the order of the fields is also their order in the saved section. Where two
    // rows share a text procedure, as autosave and bestsave share Save, the step is all that
    // procedure receives to tell them apart.
    std::vector<TRow> Rows = {
        { "assign_pin", "Assign_Pin",
            { Choice("PinType", O::PinType, 0, 101, ""), Text("Components", 102, "Components", true),
                Flag("UsePins", false, 103, "Pins"), Text("Pins", 104, "", true),
                Flag("Composite", false, 105, "Composite"), Text("Prefix", 106, "Prefix:", false, "A"),
                Int("FromNumber", 1, 107, "From:"), Int("ToNumber", 20, 108, "To:"),
                Int("StepNumber", 1, 109, "Step:") },
            AssignPin },
        { "autosave", "Autosave", { Flag("On", false, 101, "On"), Text("FileName", 102, "File Name") }, Save },
        { "bestsave", "Bestsave", { Flag("On", false, 101, "On"), Text("FileName", 102, "File Name") }, Save },
        { "bus", "Bus", { Flag("Diagonal", false, 101, "Diagonal") }, Bus },
        { "center", "", {}, nullptr },
        { "change", "Change", { Real("SmdEscape", 0, 101, "SMD Escape") }, Change },
        { "check", "", {}, nullptr },
        { "circuit", "Circuit",
            { Choice("Scope", O::CircuitScope, 0, 101, "Scope"), Text("Id", 102, "ID"),
                Flag("UseLength", false, 103, "Length"), Real("MaxLength", -1, 104, "Max"),
                Real("MinLength", -1, 105, "Min"), Real("Gap", -1, 106, "Gap"), Flag("UseVia", false, 107, "Use Via"),
                Text("Padstacks", 108, "Padstack(s)"), Flag("UseLayer", false, 109, "Use Layer"),
                Text("Layers", 110, "Layer(s)"), Flag("UsePriority", false, 111, "Priority"),
                Int("Priority", 10, 112, "Priority") },
            Circuit },
        { "clean", "Clean", { Int("Passes", 1, 101, "Passes") }, Passes },
        { "cost", "Cost", CostFields(false), Cost },
        { "critic", "", {}, nullptr },
        { "define", "Define",
            { Choice("Kind", O::DefineKind, 0, 101, "Define"), Text("Name", 102, "Name", true),
                Text("Members", 103, "Member(s)", true), Text("Order", 104, "Order", true),
                Hidden(Text("FromTos", 105, "From-To(s)", true)) },
            Define },
        { "delete", "Delete", { Choice("Scope", O::DeleteScope, 0, 101, "Scope"), Text("NetName", 102, "Net Name") },
            Delete },
        { "direction", "Direction",
            { Text("LayerName", 101, "Layer Name"), Choice("Direction", O::LayerDirection, 2, 102, "Direction") },
            Direction },
        { "do", "Do", FileNameField(), FileName },
        { "fanout", "Fanout",
            { Int("Passes", 1, 101, "Passes"), Choice("Direction", O::FanoutDirection, 2, 102, "Direction"),
                Flag("SharePins", false, 103, "Share Pins"), Flag("ShareVias", false, 104, "Share Vias"),
                Choice("PinType", O::FanoutPinType, 0, 105, "Pin Type"), Real("MaxLength", 0, 106, "Max Length") },
            Fanout },
        { "fence", "Fence",
            { Real("LowX", 0, 101, "Low X"), Real("LowY", 0, 102, "Low Y"), Real("HighX", 0, 103, "High X"),
                Real("HighY", 0, 104, "High Y") },
            Fence },
        { "filter", "Filter", { Int("Passes", 1, 101, "Passes") }, Passes },
        { "fix", "Fix", { Choice("Scope", O::FixScope, 0, 101, "Scope"), Text("Names", 102, "Name(s)") }, Fix },
        { "force_via", "Test_Via",
            { Flag("UseLayer", false, 101, "Layer"), Text("Layer", 102, "Layer"), Flag("UseGrid", false, 103, "Grid"),
                Real("Grid", 0, 104, "Grid"), Flag("UseVia", false, 105, "Via"), Text("Vias", 106, "Via(s)"),
                Flag("PinAllow", false, 107, "Pin Allow") },
            ForceVia },
        { "forget", "Forget", { Choice("Scope", O::ForgetScope, 0, 101, "Scope"), Text("Name", 102, "Name") }, Forget },
        { "grid", "Grid",
            { Choice("Kind", O::GridKind, 0, 101, "Scope"), Real("Size", 0, 102, "Size"),
                Text("ViaNames", 103, "Via Name(s)"), Text("LayerName", 104, "Layer Name") },
            Grid },
        { "highlight", "Highlight",
            { Choice("Scope", O::HighlightScope, 3, 101, "Scope"), Text("Names", 102, "Name(s)"),
                Choice("OffGridKind", O::OffGridKind, 0, 103, "Off Grid"), Flag("Off", false, 104, "Off") },
            Highlight },
        { "limit", "Limit", { Choice("Kind", O::LimitKind, 1, 101, "Scope"), Real("Limit", -1, 102, "Limit") }, Limit },
        { "miter", "Miter", MiterFields(true), Miter },
        { "order", "Order",
            { Choice("OrderType", O::OrderType, 0, 101, "Type"),
                Choice("DaisyType", O::DaisyType, 0, 102, "Daisy Type"), Text("NetName", 103, "Net Name"),
                Choice("Scope", O::OrderScope, 0, 104, "Scope") },
            Order },
        { "protect", "Protect",
            { Choice("Scope", O::ProtectScope, 0, 101, "Scope"), Text("Names", 102, "Name(s)"),
                Choice("Attribute", O::ProtectAttribute, 0, 103, "Attribute") },
            Protect },
        { "quit", "", {}, nullptr },
        { "read wire", "Read_Wire", FileNameField(), FileName },
        { "recorner", "Recorner", MiterFields(false), Recorner },
        { "report", "Report",
            { Choice("Kind", O::ReportKind, 0, 101, "Report"), Text("Name", 102, "Name"),
                Text("FileName", 103, "File Name") },
            Report },
        { "route", "Route",
            { Int("Passes", 25, 101, "Passes"), Int("StartPass", 1, 102, "Start Pass"),
                Flag("Remove", false, 103, "Remove") },
            Route },
        { "rule", "Rule",
            { Choice("Scope", O::RuleScope, 0, 101, "Scope"), Text("Name", 102, "Name"),
                Choice("Rule", O::RuleKind, 0, 103, "Rule"), Real("Value", 0, 104, "ID/Size/Limit"),
                Choice("ClearanceType", O::ClearanceType, 0, 105, "Clearance Type"),
                Choice("JunctionType", O::JunctionType, 0, 106, "Junction Type"), Flag("Off", true, 107, "Off"),
                Real("Gap", 0, 108, "Gap"), Real("Threshold", 0, 109, "Threshold"), Real("Weight", 0, 110, "Weight"),
                Choice("ViaAtSmd", O::ViaAtSmd, 0, 111, "Via at SMD"),
                Choice("OrderType", O::OrderType, 0, 112, "Order"),
                Choice("DaisyType", O::DaisyType, 0, 113, "Daisy") },
            Rule },
        { "seedvia", "SeedVia", { Real("Limit", 1, 101, "Limit"), Flag("UnderSmd", false, 102, "Under SMD") },
            SeedVia },
        { "select", "Select", SelectFields(), Select },
        { "select fromto", "FromtoSelect",
            { Flag("UseArea", false, 101, "Area"), Real("AreaLowX", 0, 102, "Low X"), Real("AreaLowY", 0, 103, "Low Y"),
                Real("AreaHighX", 0, 104, "High X"), Real("AreaHighY", 0, 105, "High Y"),
                Flag("UseCrossing", false, 106, "Crossing"), Real("CrossLowX", 0, 107, "Low X"),
                Real("CrossLowY", 0, 108, "Low Y"), Real("CrossHighX", 0, 109, "High X"),
                Real("CrossHighY", 0, 110, "High Y"), Flag("UseDegree", false, 111, "Degree"),
                Real("DegreeLow", 0, 112, "Low"), Real("DegreeHigh", 0, 113, "High"),
                Flag("UseLength", false, 114, "Length"), Real("LengthMin", 0, 115, "Min"),
                Real("LengthMax", 0, 116, "Max") },
            FromtoSelect },
        { "set", "Set", { Choice("Kind", O::SetKind, 0, 101, "Set"), Int("Count", -1, 102, "Count") }, Set },
        { "sort", "Sort",
            { Choice("SortOrder", O::SortOrder, 0, 101, "Order"), Flag("Ascending", true, 102, "Up (Ascending)") },
            Sort },
        { "spread", "Spread",
            { Flag("WireWire", false, 101, "Wire-Wire"), Real("WireWireBegin", 0, 102, "Begin"),
                Real("WireWireFinal", 0, 103, "Final"), Flag("WireSmd", false, 104, "Wire-SMD"),
                Real("WireSmdBegin", 0, 105, "Begin"), Real("WireSmdFinal", 0, 106, "Final"),
                Flag("WirePin", false, 107, "Wire-Pin"), Real("WirePinBegin", 0, 108, "Begin"),
                Real("WirePinFinal", 0, 109, "Final") },
            Spread },
        { "status_file", "Status_File", FileNameField(), FileName },
        { "stop", "", {}, nullptr },
        { "tax", "Tax", CostFields(true), Tax },
        { "unfix", "UnFix", { Choice("Scope", O::FixScope, 0, 101, "Scope"), Text("Names", 102, "Name(s)") }, Fix },
        { "unit", "Unitt", { Choice("Unit", O::Unit, 0, 101, "Unit") }, Unit },
        { "unprotect", "UnProtect",
            { Choice("Scope", O::ProtectScope, 0, 101, "Scope"), Text("Names", 102, "Name(s)"),
                Choice("Attribute", O::ProtectAttribute, 0, 103, "Attribute") },
            Protect },
        { "unselect", "UnSelect", SelectFields(), Select },
        { "via_at_smd", "Via_At_SMD", { Choice("Status", O::ViaAtSmd, 0, 101, "Status") }, ViaAtSmd },
        { "view", "View", { Flag("On", false, 101, "On"), Text("Layers", 102, "Layer(s)") }, View },
        { "vset", "VSet", { Flag("On", false, 101, "On"), Text("Layers", 102, "Layer(s)") }, View },
        { "wirebond", "Wirebond",
            { Text("Components", 101, "Component(s)"), Text("Padstack", 102, "PadStack"),
                Real("MaxLength", 1, 103, "Max Length") },
            Wirebond },
        { "write", "Write", { Choice("Kind", O::WriteKind, 0, 101, "Scope"), Text("FileName", 102, "File Name") },
            Write },
    };
    // Slot 0 stays as an empty kind, so that a code can index the table directly.
    std::array<TCommandKind, CommandKindCount + 1> Table {};
    for (std::size_t I = 0; I < Rows.size(); ++I) {
        TCommandKind& C = Table[I + 1];
        // The first row, assign_pin, gets code 1, and "read wire", at index 28, gets 29.
        C.Code = static_cast<std::uint8_t>(I + 1);
        C.Word = Rows[I].Word;
        // The fields are moved out of the row, so the test for emptiness below has to look at
        // C.Fields and not at the row.
        C.Fields = std::move(Rows[I].Fields);
        C.DoText = Rows[I].DoText;
        if (!C.Fields.empty()) {
            std::string Cmd = Rows[I].Cmd;
            // The section keeps the case of Cmd and must be built before the loop below raises it.
            // For force_via this gives "[ADTest_Via]" here and "CHANGE_ADTEST_VIA" as the
            // resource.
            C.Section = "[AD" + Cmd + "]";
            for (char& Ch : Cmd)
                Ch = static_cast<char>(std::toupper(static_cast<unsigned char>(Ch)));
            C.Resource = "CHANGE_AD" + Cmd;
            C.Caption = C.Word == "cost" ? "Cost" : C.Word;
        }
    }
    return Table;
}

const std::array<TCommandKind, CommandKindCount + 1>& Table()
{
    // Built at the first call and constant after that, so the pointers that CommandKind returns
    // stay valid until the program ends.
    static const auto Kinds = BuildTable();
    return Kinds;
}

// One slot for each code, null at 0 and for commands without a step such as center and quit.
// Whoever walks the array has to test for null, as ResetCurrentSteps does.
std::array<TCommandStep*, CommandKindCount + 1>& CurrentRecords()
{
    // The lambda runs once, at the first call. It asks Table for each kind before creating the
    // step, so the table is complete by the time a step looks up its fields.
    static std::array<TCommandStep*, CommandKindCount + 1> Records = [] {
        std::array<TCommandStep*, CommandKindCount + 1> R {};
        for (int Code = 1; Code <= CommandKindCount; ++Code)
            if (Table()[static_cast<std::size_t>(Code)].HasStep())
                R[static_cast<std::size_t>(Code)] = new TCommandStep(static_cast<std::uint8_t>(Code));
        return R;
    }();
    return Records;
}

void SkipLine(std::istream& File)
{
    // Drops everything up to and including the newline, so a carriage return before it goes too.
    // On a last line without a newline it stops at the end of the file.
    File.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
}

} // namespace

// Looks the list up by the numeric value of the option, so the lists must stay in the order in
// which TOption declares its values. The empty first entry answers for value 0.
const TOptionList& OptionList(TOption Option)
{
    // A chosen option is saved as a number and not as its word, so changing the order within a
    // list changes what existing files mean.
    static const std::vector<TOptionList> Lists = {
        {},
        { 5276, { "source", "load", "terminator" } },
        { 5279, { "Forbidden", "High", "Medium", "Low", "Free", "Default" } },
        { 5285, { "Net", "Class", "Group", "Selected" } },
        { 5289, { "Class", "Net", "Group" } },
        { 5292, { "Vertical", "Horizontal", "Orthogonal", "Off" } },
        { 5296, { "In", "Out", "In_Out" } },
        { 5299, { "Active", "Signal", "Power", "Unused", "All", "Single" } },
        { 5305, { "Selected", "Net", "Class" } },
        { 5310, { "Via", "Wire", "Via Keepout" } },
        { 5313, { "Bend 90", "Bend 45", "Component", "Net", "No Fanout", "No Force Via", "Off Grid" } },
        { 5320, { "All", "Pin", "Wire", "Via" } },
        { 5324, { "Via", "Cross", "Bend", "Way" } },
        { 5328, { "All Nets", "Selected", "Net" } },
        { 5331, { "Starburst", "Daisy" } },
        { 5333, { "Mid Driven", "Balanced" } },
        { 5335, { "All Wires", "All Vias", "Selected", "Net", "Class", "Group" } },
        { 5341, { "None", "Test", "Bus", "Fanout" } },
        { 5345,
            { "Class", "Conflicts", "Corners", "Crosstalk", "Force Via", "Group", "Length", "Padstack", "Placement",
                "Rules", "Status", "Unconnect", "Vias", "Component", "Net" } },
        { 5360, { "All Wires", "Selected", "Fence", "Net", "Conflicts", "Wirebond" } },
        { 5366, { "Class", "Net", "Group" } },
        { 5369, { "PCB", "Layer", "Net", "Class", "Group", "Selected" } },
        { 5375,
            { "Width", "Clearance", "T-Junction", "Junction", "Parallel Segment", "Parallel Noise", "Tandem Segment",
                "Tandem Noise", "Reorder", "Max Stagger", "Max Stub", "Limit Bends", "Limit Crossing", "Limit Vias",
                "Limit Wrong Way", "Track ID", "Max Noise", "Via At SMD" } },
        { 5393,
            { "Wire-Pin", "Wire-SMD", "Wire-Via", "Wire-Wire", "Wire-Area", "Via-Pin", "Via-SMD", "Via-Via", "Via-Wire",
                "Via-Area", "Same Net Via-SMD", "Same Net Via-Via", "Buried Via Gap", "AntiPad Via Gap",
                "Pad to Turn Gap", "SMD to Turn Gap", "Drill Gap" } },
        { 5410, { "All", "Terminals Only" } },
        { 5412, { "Off", "On", "Fit" } },
        { 5415,
            { "All Nets", "All Wires", "All Components", "All Vias", "All Layers", "Net", "Class", "Group", "Component",
                "Layer", "Via", "Area Net", "Area Component", "Area Wire", "Layer Wires" } },
        { 5430, { "Update Interval", "Graphing" } },
        { 5432, { "Smart", "Random", "Length", "Area" } },
        { 5436, { "Inch", "Mil", "Centimeter", "Millimeter", "Micron" } },
        { 5441, { "Wires", "Network", "Placement", "Images", "PadStacks", "Conflicts", "Corners", "Routes" } },
    };
    return Lists[static_cast<std::size_t>(Option)];
}

// Null for any code outside 1 to CommandKindCount, 0 included, so the empty slot 0 is not handed
// out. The pointer belongs to the table and must not be deleted.
const TCommandKind* CommandKind(int Code)
{
    if (Code < 1 || Code > CommandKindCount)
        return nullptr;
    return &Table()[static_cast<std::size_t>(Code)];
}

std::string DoListName(int Code)
{
    const TCommandKind* Kind = CommandKind(Code);
    if (!Kind)
        return {};
    // Code 29 is "read wire", which is listed with an underscore. The other word with a space,
    // "select fromto", is returned as it stands. An unknown code gives an empty string.
    return Code == 29 ? "read_wire" : Kind->Word;
}

TCommandStep::TCommandStep(std::uint8_t Code)
    : KindCode(Code)
{
    SetDefaults();
}

// Makes Values match the kind's fields one to one, which the other methods rely on when they use a
// field's index on Values. It can be called again at any time; a route step then returns to 25
// passes, start pass 1 and Remove off.
void TCommandStep::SetDefaults()
{
    const auto& Fields = Kind().Fields;
    // Drops the old values as well as setting the size, so nothing of an earlier setting remains.
    Values.assign(Fields.size(), {});
    for (std::size_t I = 0; I < Fields.size(); ++I) {
        Values[I].Number = Fields[I].Default;
        Values[I].Text = Fields[I].TextDefault;
    }
}

// Compares the exact name, case included, and gives -1 if there is none. Labels could not serve as
// the key, since they repeat within a command: spread has three fields labelled "Begin".
int TCommandStep::FieldIndex(std::string_view Name) const
{
    const auto& Fields = Kind().Fields;
    for (std::size_t I = 0; I < Fields.size(); ++I)
        if (Fields[I].Name == Name)
            return static_cast<int>(I);
    return -1;
}

// An unknown name gives 0, which a caller cannot tell from a stored 0, so a misspelt name goes
// unnoticed.
double TCommandStep::Number(std::string_view Name) const
{
    int I = FieldIndex(Name);
    return I < 0 ? 0 : Values[static_cast<std::size_t>(I)].Number;
}

const std::string& TCommandStep::Text(std::string_view Name) const
{
    // The method returns a reference, so the empty result for an unknown name must outlive the
    // call.
    static const std::string Empty;
    int I = FieldIndex(Name);
    return I < 0 ? Empty : Values[static_cast<std::size_t>(I)].Text;
}

// Brings the value into the range of its field's kind before storing it. An unknown name, a NaN or
// an infinity changes nothing, and the former value stays.
void TCommandStep::Set(std::string_view Name, double Value)
{
    int I = FieldIndex(Name);
    if (I < 0 || !std::isfinite(Value))
        return;
    switch (Kind().Fields[static_cast<std::size_t>(I)].Kind) {
    case K::Flag:
        // Any value but 0 counts as on, so -3 is stored as 1.
        Value = Value != 0 ? 1 : 0;
        break;
    case K::Integer:
        // The fraction is cut off, not rounded: 2.9 becomes 2 and -2.9 becomes -2. The limit,
        // which turns 40000 into 32000, keeps the value within the 16 bits that WriteSection casts
        // it to.
        Value = std::clamp(std::trunc(Value), -32000.0, 32000.0);
        break;
    case K::Choice:
        // The same range of one byte that ReadSection keeps, so a choice set here comes back
        // unchanged from a file.
        Value = std::clamp(std::trunc(Value), 0.0, 255.0);
        break;
    case K::Real:
        // What the board records' real can hold, within what the router can use (see ReadSection).
        Value = ToReal48(std::clamp(Value, -MaxStepReal, MaxStepReal));
        break;
    // The number is stored beside the text and leaves it alone; WriteSection writes only the text
    // of such a field.
    case K::Text:
        break;
    }
    Values[static_cast<std::size_t>(I)].Number = Value;
}

// Keeps the first 255 characters and ignores an unknown name. The case of the text is stored as
// given.
void TCommandStep::SetText(std::string_view Name, const std::string& Text)
{
    int I = FieldIndex(Name);
    if (I >= 0)
        Values[static_cast<std::size_t>(I)].Text = Text.substr(0, 255);
}

// Writes the header and then the bare values in field order, without names. The order of the
// fields in the table is therefore the file format: adding, removing or moving a field makes
// existing sections read wrongly.
void TCommandStep::WriteSection(std::ostream& File) const
{
    const auto& Fields = Kind().Fields;
    File << Kind().Section << "\r\n";
    for (std::size_t I = 0; I < Fields.size(); ++I) {
        const TStepValue& V = Values[I];
        switch (Fields[I].Kind) {
        case K::Flag:
        case K::Choice:
            // The cast makes a flag come out as "1"; the double itself would be written as
            // "1.000000".
            File << std::to_string(static_cast<int>(V.Number));
            break;
        case K::Integer:
            // The cast loses nothing, since Set stops at 32000 either way and ReadSection reads no
            // more than 16 bits.
            WriteStepInteger(File, static_cast<std::int16_t>(V.Number));
            break;
        case K::Real:
            File << FormatExponentReal(V.Number);
            break;
        case K::Text:
            WriteStepString(File, V.Text);
            break;
        }
        // Ends the line of a number. After a text it gives the empty line that ReadSection skips
        // separately.
        File << "\r\n";
    }
    // One test after the last field is enough, because a stream that has failed stays failed.
    if (!File)
        SetIOResult(io_WriteError);
}

// Reads what WriteSection wrote, with the stream standing at the header line. The header is
// skipped without a look, so the caller must already have matched it to this step's kind. True
// means that at least one real lay outside the limits and was changed.
bool TCommandStep::ReadSection(std::istream& File)
{
    const auto& Fields = Kind().Fields;
    bool Repaired = false;
    SkipLine(File);
    for (std::size_t I = 0; I < Fields.size(); ++I) {
        TStepValue& V = Values[I];
        // Remembered so that the test below can tell an error raised by this field from one that
        // was already pending.
        const int Before = PeekIOResult();
        switch (Fields[I].Kind) {
        case K::Flag: {
            bool Flag = false;
            ReadStepFlag(File, Flag);
            V.Number = Flag ? 1 : 0;
            break;
        }
        case K::Choice: {
            std::int16_t Position = 0;
            ReadStepInteger(File, Position);
            // Keeps the low byte, so any number read lands in 0 to 255: 258 becomes 2 and -1
            // becomes 255.
            V.Number = Position & 0xFF;
            break;
        }
        case K::Integer: {
            std::int16_t Value = 0;
            ReadStepInteger(File, Value);
            V.Number = Value;
            break;
        }
        case K::Real: {
            double Value = 0;
            ReadStepReal(File, Value);
            V.Number = std::clamp(Value, -MaxStepReal, MaxStepReal);
            // Clamping changes only values beyond the limit, so a difference here means the file
            // held one. The flag stays set for the rest of the section.
            Repaired |= V.Number != Value;
            break;
        }
        case K::Text:
            // Cleared first, so that the text from before cannot remain if nothing is read.
            V.Text.clear();
            ReadStepString(File, V.Text);
            SkipLine(File); // the empty line after the text
            // Passes over the shared ending below: a text has no number to reset, and its lines
            // are already used up.
            continue;
        }
        // A field whose own read failed becomes 0, and the section reads on. With an error already
        // pending before the field, the value stays as the read left it.
        if (PeekIOResult() != 0 && Before == 0)
            V.Number = 0;
        // Goes to the start of the next line even after a bad value, so one unreadable field does
        // not shift those that follow.
        SkipLine(File);
    }
    return Repaired;
}

// Calls the kind's text procedure, which is null for commands without fields, so this is for kinds
// that have a step. Each line is cut to 255 characters: one of 300 loses its last 45.
std::vector<std::string> TCommandStep::DoLines() const
{
    std::vector<std::string> Lines = Kind().DoText(*this);
    for (std::string& Line : Lines)
        if (Line.size() > 255)
            Line.resize(255);
    return Lines;
}

void TCommandStep::WriteDoText(std::ostream& File) const
{
    for (const std::string& Line : DoLines())
        File << Line << "\r\n";
    // Lines are not tested one by one; a failure at any of them still shows in the stream here and
    // is reported once.
    if (!File)
        SetIOResult(io_WriteError);
}

// The code must belong to a command with fields, because the slot of one without, such as center
// at 5, holds null. A code beyond the table makes at() throw, and so does a negative one, which
// turns into a huge index.
TCommandStep& CurrentStep(int Code)
{
    return *CurrentRecords().at(static_cast<std::size_t>(Code));
}

// Resets the steps in place and does not replace them, so references obtained from CurrentStep
// stay valid and see the defaults.
void ResetCurrentSteps()
{
    for (TCommandStep* Step : CurrentRecords())
        if (Step)
            Step->SetDefaults();
}

// Fixes the format arguments in one place, so that callers write their reals in the same form.
std::string FormatDoReal(double Value)
{
    return FormatFixedReal(Value, 0, 6);
}
