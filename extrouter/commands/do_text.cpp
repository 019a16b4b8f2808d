// The do-file lines of the router's commands. Blanks are exactly those of the router's syntax;
// a choice position beyond a command's pieces writes nothing for that piece.
#include "extrouter/commands/do_text.h"

#include "services/texts.h"

#include <cmath>
#include <initializer_list>

// Quotes are added just when the name needs them. The double quote is the first choice, and a name
// that holds one is wrapped in single quotes: my board.do becomes "my board.do" with its quotes,
// while board.do comes back unchanged. An empty name has nothing to search for and is returned
// empty, without quotes.
std::string DoFileWord(const std::string& Name)
{
    // A blank, a parenthesis, a semicolon or a quote would end the word or change how the line is read.
    if (Name.find_first_of(" \t();\"'") == std::string::npos)
        return Name;
    // Both results are single characters, so the sum below starts from a char and a string and
    // forms a new string.
    const char Quote = Name.find('"') == std::string::npos ? '"' : '\'';
    return Quote + Name + Quote;
}

namespace DoText {

namespace {

// Reads a field by name and writes it with the fixed six decimals of FormatDoReal, so 0.5 becomes
// 0.500000. The lengths, coordinates and limits below go through here to share one number format.
std::string R(const TCommandStep& S, std::string_view Field)
{
    return FormatDoReal(S.Number(Field));
}

// The cast drops a fraction towards zero, so 3.9 gives 3. Flags, integers and choices are held as
// doubles too, and without the cast to_string would print six decimals for a count.
std::string I(const TCommandStep& S, std::string_view Field)
{
    return std::to_string(static_cast<long long>(S.Number(Field)));
}

// Hands back a reference into the step, so the result must not outlive the step or a change of its
// values.
const std::string& T(const TCommandStep& S, std::string_view Field)
{
    return S.Text(Field);
}

// Position counts from 0. The pieces are plain pointers, often into temporary strings that the
// caller builds in the same statement; copying the chosen one into the returned string lets those
// temporaries end with the statement. All the pieces are built before one is chosen, so the texts
// of unchosen ones are read as well.
std::string Pick(int Position, std::initializer_list<const char*> Pieces)
{
    // Choice values may come from a step list and need not fit the pieces, so both ends are tested
    // before the pointer is moved.
    if (Position < 0 || Position >= static_cast<int>(Pieces.size()))
        return {};
    return *(Pieces.begin() + Position);
}

// The do-file name of signal layer N: its menu name with blanks as underscores.
std::string LayerWord(int N)
{
    // The name is a local copy, so replacing its blanks leaves the layer name of the board as it
    // is. A blank left in would split the layer into two words on the do-file line.
    std::string Name = GetLayerName(N);
    for (char& C : Name)
        if (C == ' ')
            C = '_';
    return Name;
}

// Shared by Cost and Tax, whose fields 33 to 39 stand for these seven words in this order: field
// 35 is entry 2, via. Reordering the list would attach stored values to other words.
const char* const OtherCostWords[] = { "way", "cross", "via", "off_grid", "off_center", "side_exit", "squeeze" };

// Forms the names of numbered fields, so Enabled and 7 give Enabled7, which is then looked up in
// the step.
std::string Numbered(const char* Base, int N)
{
    return Base + std::to_string(N);
}

// The tail of the select commands. The scope runs through four ranges, each with its own source of
// text: fixed words for 0 to 4, a word and the Id for 5 to 10, a rectangle for 11 to 13, and the
// Layer field for 14. Another scope returns an empty text, which leaves the bare command word.
std::string SelectScope(const TCommandStep& S)
{
    const int Scope = S.Choice("Scope");
    static const char* const Plain[] = { "all nets", "all wires", "all components", "all vias", "all layers" };
    static const char* const Named[] = { "net", "class", "group", "component", "layer", "via" };
    static const char* const Area[] = { "area net", "area component", "area wire" };
    if (Scope >= 0 && Scope <= 4)
        return std::string(" ") + Plain[Scope];
    // The range start is subtracted to index the words: scope 7 takes entry 2 and gives group
    // followed by the Id.
    if (Scope >= 5 && Scope <= 10)
        return std::string(" ") + Named[Scope - 5] + " " + T(S, "Id");
    if (Scope >= 11 && Scope <= 13)
        return std::string(" ") + Area[Scope - 11] + " " + R(S, "LowX") + " " + R(S, "LowY") + " " + R(S, "HighX") + " "
            + R(S, "HighY") + (S.Flag("Toggle") ? " toggle" : "");
    if (Scope == 14)
        return " layer_wires " + T(S, "Layer");
    return {};
}

} // namespace

// Builds one line from a scope, which says what the rule applies to, and one clause chosen by the
// rule number. The fields Value, Gap and Off are shared by several rules, so which of them matter
// depends on that number. A rule outside 0 to 17 leaves the line with its scope alone.
TLines Rule(const TCommandStep& S)
{
    std::string Line = "rule";
    const std::string& Name = T(S, "Name");
    // Name is used by the four middle scopes; pcb and selected leave it out.
    Line += Pick(S.Choice("Scope"),
        { " pcb", (" layer " + Name).c_str(), (" net " + Name).c_str(), (" class " + Name).c_str(),
            (" group " + Name).c_str(), " selected" });
    const std::string Value = R(S, "Value");
    const bool Off = S.Flag("Off");
    // Shared by the parallel and tandem segment rules. Off replaces both the gap and the limit, so
    // the stored numbers stay in the step but do not reach the do file.
    auto Segment = [&](const char* Word) {
        return std::string(" (") + Word + (Off ? " off" : " (gap " + R(S, "Gap") + ") (limit " + Value + ")") + ")";
    };
    // The noise counterpart of Segment, with a threshold and a weight in place of the limit. It
    // reads its own fields and leaves Value unused.
    auto Noise = [&](const char* Word) {
        return std::string(" (") + Word
            + (Off ? " off"
                   : " (gap " + R(S, "Gap") + ") (threshold " + R(S, "Threshold") + ") (weight " + R(S, "Weight") + ")")
            + ")";
    };
    // The rules 9 to 16 share one form, a word and the value, and the default branch subtracts 9
    // to find the word: rule 11 is entry 2, limit_bends.
    static const char* const Simple[] = { "max_stagger", "max_stub", "limit_bends", "limit_crossing", "limit_vias",
        "limit_way", "track_id", "max_noise" };
    const int Rule = S.Choice("Rule");
    switch (Rule) {
    case 0:
        Line += " (width " + Value + ")";
        break;
    case 1: {
        // A type position outside the seventeen words gives an empty string, which below drops the
        // whole type clause and leaves a clearance without a type.
        std::string Type = Pick(S.Choice("ClearanceType"),
            { "wire_pin", "wire_smd", "wire_via", "wire_wire", "wire_area", "via_pin", "via_SMD", "via_via", "via_wire",
                "via_area", "smd_via_same_net", "via_via_same_net", "buried_via_gap", "antipad_gap", "pad_to_turn_gap",
                "smd_to_turn_gap", "drill_gap" });
        Line += " (clearance " + Value + (Type.empty() ? "" : "(type " + Type + ")") + ")";
        break;
    }
    case 2:
        Line += std::string(" (tjunction") + (Off ? " off" : " on") + ")";
        break;
    case 3:
        Line += std::string(" (junction_type") + (S.Choice("JunctionType") == 0 ? " all" : " term_only") + ")";
        break;
    case 4:
        Line += Segment("parallel_segment");
        break;
    case 5:
        Line += Noise("parallel_noise");
        break;
    case 6:
        Line += Segment("tandem_segment");
        break;
    case 7:
        Line += Noise("tandem_noise");
        break;
    case 8:
        Line += std::string(" (reorder")
            + (S.Choice("OrderType") == 0
                    ? " starburst"
                    : std::string(" daisy (type") + (S.Choice("DaisyType") == 0 ? " mid_driven" : " balanced") + ")")
            + ")";
        break;
    case 17:
        Line += " (via_at_smd " + Pick(S.Choice("ViaAtSmd"), { "off", "on", "fit" }) + ")";
        break;
    default:
        // The test keeps the index within the eight words. Rule 17 has its own case above and does
        // not come here.
        if (Rule >= 9 && Rule <= 16)
            Line += std::string(" (") + Simple[Rule - 9] + " " + Value + ")";
        break;
    }
    return { Line };
}

// Members serves the class and group forms, Order the net form. The order clause is left out when
// its text is empty, so a net without an order is defined by its name alone.
TLines Define(const TCommandStep& S)
{
    std::string Line = "define";
    const std::string& Name = T(S, "Name");
    switch (S.Choice("Kind")) {
    case 0:
        Line += " (class " + Name + " " + T(S, "Members") + ")";
        break;
    case 1:
        Line += " (net " + Name + (T(S, "Order").empty() ? "" : " (order " + T(S, "Order") + ")") + ")";
        break;
    case 2:
        Line += " (group " + Name + " " + T(S, "Members") + ")";
        break;
    default:
        break;
    }
    return { Line };
}

// Each Use flag switches one clause on, and the clauses follow in a fixed order. With all four
// flags off, the line holds just the scope.
TLines Circuit(const TCommandStep& S)
{
    const std::string& Id = T(S, "Id");
    std::string Line = "circuit"
        + Pick(S.Choice("Scope"),
            { (" net " + Id).c_str(), (" class " + Id).c_str(), (" group " + Id).c_str(), " selected " });
    // The larger length is written first, then the smaller, with the gap nested inside the length
    // clause. With 5, 2 and 0.1 the clause reads (length 5.000000 2.000000 (gap 0.100000)).
    if (S.Flag("UseLength"))
        Line += " (length " + R(S, "MaxLength") + " " + R(S, "MinLength") + " (gap " + R(S, "Gap") + "))";
    if (S.Flag("UseVia"))
        Line += " (use_via " + T(S, "Padstacks") + ")";
    if (S.Flag("UseLayer"))
        Line += " (use_layer " + T(S, "Layers") + ")";
    if (S.Flag("UsePriority"))
        Line += " (priority " + I(S, "Priority") + ")";
    return { Line };
}

// The component list is written as stored, and the pins and composite clauses follow when their
// flags are set. The three composite numbers are whole and come in the order from, to, step.
TLines AssignPin(const TCommandStep& S)
{
    std::string Line
        = "assign_pin" + Pick(S.Choice("PinType"), { " source", " load", " terminator" }) + " " + T(S, "Components");
    if (S.Flag("UsePins"))
        Line += " (pins " + T(S, "Pins") + ")";
    if (S.Flag("Composite"))
        Line += " (composite " + T(S, "Prefix") + " " + I(S, "FromNumber") + " " + I(S, "ToNumber") + " "
            + I(S, "StepNumber") + ")";
    return { Line };
}

// The type comes before the scope. The daisy form adds its own type clause; an order type other
// than 0 and 1 writes neither word.
TLines Order(const TCommandStep& S)
{
    std::string Line = "order";
    if (S.Choice("OrderType") == 0)
        Line += " starburst";
    else if (S.Choice("OrderType") == 1)
        Line += " daisy" + Pick(S.Choice("DaisyType"), { " (type mid_driven)", " (type balanced)" });
    Line += Pick(S.Choice("Scope"), { " all Nets", " selected", (" net " + T(S, "NetName")).c_str() });
    return { Line };
}

// The length belongs to the bond clause and follows the padstack, separated by one blank.
TLines Wirebond(const TCommandStep& S)
{
    return { "wirebond " + T(S, "Components") + " (bond " + T(S, "Padstack") + " " + R(S, "MaxLength") + ")" };
}

TLines Unit(const TCommandStep& S)
{
    return { "unit" + Pick(S.Choice("Unit"), { " inch", " mil", " Cm", " mm", " um" }) };
}

// The size follows the grid word. The via and wire forms may narrow the grid to the named vias or
// layer; an empty name leaves out its separating blank too, so that no trailing blank is written.
TLines Grid(const TCommandStep& S)
{
    std::string Line = "grid";
    switch (S.Choice("Kind")) {
    case 0:
        Line += " via " + R(S, "Size") + (T(S, "ViaNames").empty() ? "" : " " + T(S, "ViaNames"));
        break;
    case 1:
        Line += " wire " + R(S, "Size") + (T(S, "LayerName").empty() ? "" : " " + T(S, "LayerName"));
        break;
    case 2:
        Line += " via_keepout " + R(S, "Size");
        break;
    default:
        break;
    }
    return { Line };
}

// The layer name is written as stored in the step, without the blank replacement that LayerWord
// does for numbered layers.
TLines Direction(const TCommandStep& S)
{
    return { "direction " + T(S, "LayerName")
        + Pick(S.Choice("Direction"), { " vertical", " horizontal", " orthogonal", " off" }) };
}

TLines Fence(const TCommandStep& S)
{
    return { "fence " + R(S, "LowX") + " " + R(S, "LowY") + " " + R(S, "HighX") + " " + R(S, "HighY") };
}

// Via, cross and bend limits are counts and use the rounded whole number, while way is a length
// and keeps its decimals. A stored 2.5 gives via 2 but way 2.500000, and 3.5 gives via 4.
TLines Limit(const TCommandStep& S)
{
    // Halves go to the even neighbour, as the router's own rounding does.
    const std::string Whole = std::to_string(static_cast<long long>(std::nearbyint(S.Number("Limit"))));
    return { "limit"
        + Pick(S.Choice("Kind"),
            { (" via " + Whole).c_str(), (" cross " + Whole).c_str(), (" bend " + Whole).c_str(),
                (" way " + R(S, "Limit")).c_str() }) };
}

// The three optional clauses depend on their flags, but pin_allow is written in both states, so
// the line states it even when it is off.
TLines ForceVia(const TCommandStep& S)
{
    std::string Line = "force_via";
    if (S.Flag("UseLayer"))
        Line += " (layer " + T(S, "Layer") + ")";
    if (S.Flag("UseGrid"))
        Line += " (grid " + R(S, "Grid") + ")";
    if (S.Flag("UseVia"))
        Line += " (use_via " + T(S, "Vias") + ")";
    Line += S.Flag("PinAllow") ? " (pin_allow on)" : " (pin_allow off)";
    return { Line };
}

TLines ViaAtSmd(const TCommandStep& S)
{
    return { "via_at_smd" + Pick(S.Choice("Status"), { " off", " on", " fit" }) };
}

TLines Change(const TCommandStep& S)
{
    return { "change smd_escape " + R(S, "SmdEscape") };
}

// One line for each enabled entry, in field order. The numbers 1 to 16 are the length costs of the
// layers, 17 to 32 the way costs of the same layers, and 33 to 39 the costs in OtherCostWords.
// With no entry enabled the list is empty and the command adds no line.
TLines Cost(const TCommandStep& S)
{
    static const char* const Levels[] = { "forbidden", "high", "medium", "low", "free", "default" };
    TLines Lines;
    for (int N = 1; N <= 39; ++N) {
        if (!S.Flag(Numbered("Enabled", N)))
            continue;
        // A level that only a damaged file can bring is written as the router's own default.
        const int Level = S.Choice(Numbered("Levels", N));
        const std::string Word = Level >= 0 && Level <= 5 ? Levels[Level] : "default";
        // Field 18 is in the second range and gives layer 18 - 16 = 2 with type way, while field 2
        // gives the same layer with type length.
        if (N <= 16)
            Lines.push_back("cost layer " + LayerWord(N) + " " + Word + " (type length)");
        else if (N <= 32)
            Lines.push_back("cost layer " + LayerWord(N - 16) + " " + Word + " (type way)");
        else
            Lines.push_back(std::string("cost ") + OtherCostWords[N - 33] + " " + Word + " ");
    }
    return Lines;
}

// Uses the same numbering as Cost, so that both can share the word list, but takes a number in
// place of a level.
TLines Tax(const TCommandStep& S)
{
    TLines Lines;
    for (int N = 1; N <= 39; ++N) {
        // A tax has no way variant, so 17 to 32 are skipped before their fields are looked up.
        if ((N >= 17 && N <= 32) || !S.Flag(Numbered("Enabled", N)))
            continue;
        const std::string Value = R(S, Numbered("Taxes", N));
        if (N <= 16)
            Lines.push_back("tax layer " + LayerWord(N) + " " + Value);
        else
            Lines.push_back(std::string("tax ") + OtherCostWords[N - 33] + " " + Value);
    }
    return Lines;
}

// A start pass of 0 means none was given and is left out. With 25 passes, start pass 0 and Remove
// set, the line is route 25 -remove.
TLines Route(const TCommandStep& S)
{
    std::string Line = "route " + I(S, "Passes");
    if (S.Number("StartPass") != 0)
        Line += " " + I(S, "StartPass");
    if (S.Flag("Remove"))
        Line += " -remove";
    return { Line };
}

// The word comes from the kind of the step, which lets one function serve several commands with
// the same single field.
TLines Passes(const TCommandStep& S)
{
    return { S.Kind().Word + " " + I(S, "Passes") };
}

// Every clause is written whatever its value. A direction or pin type beyond its words leaves that
// clause with its keyword and no word.
TLines Fanout(const TCommandStep& S)
{
    return { "fanout " + I(S, "Passes") + " (direction " + Pick(S.Choice("Direction"), { "in", "out", "in_out" }) + ")"
        + " (pin_share " + (S.Flag("SharePins") ? "on)" : "off)") + " (via_share "
        + (S.Flag("ShareVias") ? "on)" : "off)") + " (pin_type "
        + Pick(S.Choice("PinType"), { "active", "signal", "power", "unused", "all", "single" }) + ")" + " (max_len "
        + R(S, "MaxLength") + ")" };
}

TLines SeedVia(const TCommandStep& S)
{
    return { "seedvia " + R(S, "Limit") + (S.Flag("UnderSmd") ? " -force" : "") };
}

TLines Bus(const TCommandStep& S)
{
    return { std::string("bus") + (S.Flag("Diagonal") ? " diagonal" : " orthogonal") };
}

// Each enabled pair gives an extra clause of its own with its type, so one line can hold up to
// three.
TLines Spread(const TCommandStep& S)
{
    std::string Line = "spread";
    const bool WireWire = S.Flag("WireWire"), WireSmd = S.Flag("WireSmd"), WirePin = S.Flag("WirePin");
    // With no pair enabled, the wire-to-wire numbers serve as a general clause without a type,
    // provided both are nonzero. If one is 0 the line stays a bare spread.
    if (!WireWire && !WireSmd && !WirePin && S.Number("WireWireBegin") != 0 && S.Number("WireWireFinal") != 0)
        Line += " (extra " + R(S, "WireWireBegin") + " " + R(S, "WireWireFinal") + ")";
    if (WireWire)
        Line += " (extra " + R(S, "WireWireBegin") + " " + R(S, "WireWireFinal") + " (type wire_wire))";
    if (WireSmd)
        Line += " (extra " + R(S, "WireSmdBegin") + " " + R(S, "WireSmdFinal") + " (type wire_smd))";
    if (WirePin)
        Line += " (extra " + R(S, "WirePinBegin") + " " + R(S, "WirePinFinal") + " (type wire_pin))";
    return { Line };
}

// The four corner kinds are independent and keep this order. Each setback is written just when its
// flag is set, so a stored distance can stay behind a cleared flag.
TLines Miter(const TCommandStep& S)
{
    std::string Line = "miter";
    if (S.Flag("Pin"))
        Line += " (pin " + R(S, "PinSetback") + ")";
    if (S.Flag("Slant"))
        Line += " (slant " + R(S, "SlantSetback") + ")";
    if (S.Flag("Bend"))
        Line += " (bend " + R(S, "BendSetback") + ")";
    if (S.Flag("TJunction"))
        Line += " (tjunction " + R(S, "TJunctionSetback") + ")";
    return { Line };
}

// Takes the same three setbacks as the first ones of Miter, but writes them as plain words without
// parentheses.
TLines Recorner(const TCommandStep& S)
{
    std::string Line = "recorner";
    if (S.Flag("Pin"))
        Line += " pin " + R(S, "PinSetback");
    if (S.Flag("Slant"))
        Line += " slant " + R(S, "SlantSetback");
    if (S.Flag("Bend"))
        Line += " bend " + R(S, "BendSetback");
    return { Line };
}

// The way up or down belongs to the length and area orders; smart and random ignore the Ascending
// flag.
TLines Sort(const TCommandStep& S)
{
    const char* Way = S.Flag("Ascending") ? " up" : " down";
    return { "sort"
        + Pick(S.Choice("SortOrder"),
            { " smart", " random", (std::string(" length") + Way).c_str(), (std::string(" area") + Way).c_str() }) };
}

TLines Select(const TCommandStep& S)
{
    return { S.Kind().Word + SelectScope(S) };
}

// The four filters are separate clauses and may be combined; with no flag set the line is select
// fromto. Each keyword is followed by two blanks, which belong to the written text.
TLines FromtoSelect(const TCommandStep& S)
{
    std::string Line = "select fromto";
    if (S.Flag("UseArea"))
        Line += " (area  " + R(S, "AreaLowX") + " " + R(S, "AreaLowY") + " " + R(S, "AreaHighX") + " "
            + R(S, "AreaHighY") + ")";
    if (S.Flag("UseCrossing"))
        Line += " (cross  " + R(S, "CrossLowX") + " " + R(S, "CrossLowY") + " " + R(S, "CrossHighX") + " "
            + R(S, "CrossHighY") + ")";
    if (S.Flag("UseDegree"))
        Line += " (degree  " + R(S, "DegreeLow") + " " + R(S, "DegreeHigh") + ")";
    if (S.Flag("UseLength"))
        Line += " (length  " + R(S, "LengthMin") + " " + R(S, "LengthMax") + ")";
    return { Line };
}

// Scopes 0 to 2 ignore the names, 3 to 5 put them after their word. The attribute is chosen
// separately, and its position 0 is an empty piece, which means no attribute clause.
TLines Protect(const TCommandStep& S)
{
    const std::string& Names = T(S, "Names");
    return { S.Kind().Word
        + Pick(S.Choice("Scope"),
            { " all wires", " all vias", " selected", (" net " + Names).c_str(), (" class " + Names).c_str(),
                (" group " + Names).c_str() })
        + Pick(S.Choice("Attribute"), { "", " (attr test)", " (attr bus)", " (attr fanout)" }) };
}

TLines Fix(const TCommandStep& S)
{
    const std::string& Names = T(S, "Names");
    return { S.Kind().Word
        + Pick(S.Choice("Scope"), { " selected", (" net " + Names).c_str(), (" class " + Names).c_str() }) };
}

// The scope order here is class, net, group, unlike Protect and Fix where net comes before class.
// Stored positions depend on it.
TLines Forget(const TCommandStep& S)
{
    const std::string& Name = T(S, "Name");
    return { "forget"
        + Pick(
            S.Choice("Scope"), { (" class " + Name).c_str(), (" net " + Name).c_str(), (" group " + Name).c_str() }) };
}

// The off_grid text is put together first, from a second choice, and is used by scope 6 alone. The
// Off flag adds its word after whichever scope was written, so the same step can switch a
// highlight on or off.
TLines Highlight(const TCommandStep& S)
{
    const std::string& Names = T(S, "Names");
    const std::string OffGrid = " off_grid " + Pick(S.Choice("OffGridKind"), { "all", "pin", "wire", "via" });
    return { "highlight"
        + Pick(S.Choice("Scope"),
            { " bend 90", " bend 45", (" component " + Names).c_str(), (" net " + Names).c_str(), " no_fanout",
                " no_force_via", OffGrid.c_str() })
        + (S.Flag("Off") ? " off" : "") };
}

TLines Delete(const TCommandStep& S)
{
    return { "delete"
        + Pick(S.Choice("Scope"),
            { " all wires", " selected", " fence", (" net " + T(S, "NetName")).c_str(), " conflicts", " wirebond" }) };
}

// The file name goes through DoFileWord, since a blank in a path would otherwise end the word and
// leave the rest as further arguments.
TLines Write(const TCommandStep& S)
{
    return { "write"
        + Pick(S.Choice("Kind"),
            { " wire", " network", " placement", " images", " padstacks", " conflict", " corner", " routes" })
        + " " + DoFileWord(T(S, "FileName")) };
}

TLines FileName(const TCommandStep& S)
{
    return { S.Kind().Word + " " + DoFileWord(T(S, "FileName")) };
}

// Kinds 0 to 12 are single words; 13 and 14 also take the component or net name. The file name
// comes last for each kind.
TLines Report(const TCommandStep& S)
{
    const int Kind = S.Choice("Kind");
    static const char* const Words[] = { "class", "conflicts", "corners", "crosstalk", "force_via", "group", "length",
        "padstack", "placement", "rules", "status", "unconnect", "vias" };
    std::string Line = "report";
    if (Kind >= 0 && Kind <= 12)
        Line += std::string(" ") + Words[Kind];
    else if (Kind == 13)
        Line += " component " + T(S, "Name");
    else if (Kind == 14)
        Line += " net " + T(S, "Name");
    return { Line + " " + DoFileWord(T(S, "FileName")) };
}

// The file name is written in the on form alone; off drops it although the step still keeps it.
TLines Save(const TCommandStep& S)
{
    return { S.Kind().Word + (S.Flag("On") ? " on " + DoFileWord(T(S, "FileName")) : std::string(" off")) };
}

TLines View(const TCommandStep& S)
{
    return { S.Kind().Word + " " + T(S, "Layers") + (S.Flag("On") ? " on" : " off") };
}

// Kind 0 gives one line. Another kind gives two, and the repaint must follow the graphing line so
// that it comes after the new setting.
TLines Set(const TCommandStep& S)
{
    if (S.Choice("Kind") == 0)
        return { "set update_interval " + I(S, "Count") };
    return { "set graphing " + I(S, "Count"), "repaint" };
}

} // namespace DoText
