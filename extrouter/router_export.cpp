// The do file and the router script.
#include "extrouter/router_export.h"

#include "extrouter/commands/do_text.h"
#include "extrouter/design_file.h"
#include "model/containers.h"
#include "model/primitives.h"
#include "services/file_helpers.h"
#include "services/text_helpers.h"

#include <set>
#include <vector>

// Builds the text of the do file and of the shell script that starts the router, and returns both
// as strings, so that writing them out is left to the caller. LocateShapeRouter has to run before
// BuildRouterScript, because the script takes the program and its directory from ShapeRouterFiles,
// the state the two share. BuildDoFile does not touch that state: it works from the set-up record
// and, for the net classes, from the nets of the board. Companion file names come from the design
// file's name with another extension, which keeps the do file and the script in agreement.
TShapeRouterFiles ShapeRouterFiles;

namespace {

std::string F(const std::string& DesignFileName, const char* Ext)
{
    return SetFileExtension(DesignFileName, Ext);
}

// A file of the do file, as one word of its line.
std::string DoF(const std::string& DesignFileName, const char* Ext)
{
    return DoFileWord(F(DesignFileName, Ext));
}

// Counts by walking the node list, so the cost grows with the net; BuildClassDefinitions asks for
// it again on each pass over a net not yet done.
int NodeCountOf(const TNet* Net)
{
    int N = 0;
    ForEachNodeInList([&](TNode*) { ++N; }, Net->NodeList);
    return N;
}

std::string DirectoryOf(const std::string& Path)
{
    std::string Dir = GetPathDirectory(Path);
    // The size test keeps a bare "/" whole; without it the root directory would turn into an empty
    // name.
    if (Dir.size() > 1 && Dir.back() == '/')
        Dir.pop_back();
    return Dir;
}

} // namespace

// A choice outside 0 to 4 gives the same name as 4, so the table is never read past its ends.
std::string RouterProgramFileName(int Program)
{
    static const char* const Names[] = { "sp4p.exe", "sp10.exe", "sp20.exe", "sp50.exe", "spDOS.exe" };
    return Names[(Program >= 0 && Program <= 4) ? Program : 4];
}

// A configured program name wins over the set-up's choice. Both outcomes set both fields, so
// nothing from an earlier search is left for BuildRouterScript to pick up.
void LocateShapeRouter(const TShapeRouterSetup& Setup, const std::string& ConfiguredProgram)
{
    std::string Name = ConfiguredProgram.empty() ? RouterProgramFileName(Setup.RouterProgram) : ConfiguredProgram;
    if (SearchPathForFile(Name)) {
        ShapeRouterFiles.RouterDirectory = DirectoryOf(Name);
        ShapeRouterFiles.RouterExeName = Name;
    } else {
        ShapeRouterFiles.RouterDirectory.clear();
        // BuildRouterScript compares against exactly this name to tell that the search failed, so
        // the two spellings must stay equal.
        ShapeRouterFiles.RouterExeName = "VUDIROD";
    }
}

bool NetNamesUnique()
{
    std::set<std::string> Seen;
    bool Unique = true;
    // The insertion stands before the && so that it runs for each net, even after a duplicate was
    // found. A board without nets counts as unique.
    ForEachNet([&](TNet* Net) { Unique = Seen.insert(Net->Name).second && Unique; });
    return Unique;
}

// Takes the class of the first net not yet done, writes all its members as one definition, marks
// them done and moves on. With A and B in class 1 and C in class 2, each with two nodes, it writes
// c1 with A and B, then c2 with C.
std::string BuildClassDefinitions()
{
    std::vector<TNet*> Nets;
    ForEachNet([&](TNet* Net) { Nets.push_back(Net); });
    std::vector<bool> Done(Nets.size(), false);
    std::string Out;
    for (std::size_t I = 0; I < Nets.size(); ++I) {
        if (Done[I])
            continue;
        const std::int16_t Class = Nets[I]->Class;
        bool AllShare = true;
        // A class that every net has needs no definition. If one class covers all nets, the test
        // holds for each of them and the result is empty; a board with a single net is such a
        // case.
        for (const TNet* N : Nets)
            AllShare = AllShare && N->Class == Class;
        if (AllShare)
            continue;
        Out += "define (class c" + std::to_string(Class) + "\r\n";
        int Written = 0;
        for (std::size_t J = 0; J < Nets.size(); ++J) {
            if (Done[J])
                continue;
            // A net with fewer than two nodes has nothing to route. It is left out of the member
            // list and marked done below whatever its class, so that it does not start a
            // definition later.
            const bool Small = NodeCountOf(Nets[J]) < 2;
            if (!Small && Nets[J]->Class == Class) {
                // Breaks the line before the 11th, 21st and so on name. Testing Written first
                // avoids a break ahead of the first name.
                if (Written > 0 && Written % 10 == 0)
                    Out += "\r\n  ";
                Out += SanitizeName(Nets[J]->Name) + " ";
                ++Written;
            }
            if (Small || Nets[J]->Class == Class)
                Done[J] = true;
        }
        Out += ")\r\n";
    }
    return Out;
}

// Order matters here, since the router's commands are written in the sequence in which they are to
// run: units and save files first, then the passes, then the results and reports, and quit at the
// very end. D is the design file name from which the names of the other files are made.
std::string BuildDoFile(const TShapeRouterSetup& S, const std::string& D)
{
    std::string Out;
    const auto Line = [&Out](const std::string& L) { Out += L + "\r\n"; };
    Line("unit INCH");
    Line("bestsave on " + DoF(D, "bst"));
    Line("status_file " + DoF(D, "sts"));
    // With the do script in use, the class definitions and all passes of the set-up are left out;
    // the write and report lines below are still added.
    if (S.UseDoFile) {
        Line("do " + DoF(D, "ado"));
    } else {
        Out += BuildClassDefinitions();
        if (S.ReorderNets) {
            Line("order starburst");
            Line("rule pcb (tjunction off)");
        }
        static const char* const Sorts[] = { " smart", " random", " length", " area" };
        // A method above 3 falls back to " smart", which keeps the index inside the table.
        std::string Sort = std::string("sort") + Sorts[S.SortMethod <= 3 ? S.SortMethod : 0];
        // Only length and area take a direction: method 2 with direction 0 gives "sort length up",
        // while method 1 gives plain "sort random".
        if (S.SortMethod == 2 || S.SortMethod == 3)
            Sort += S.SortDirection == 0 ? " up" : " down";
        Line(Sort);
        if (S.BusPass)
            Line(S.BusDiagonal ? "bus diagonal" : "bus orthogonal");
        if (S.SeedVias)
            Line("seedvia " + FormatInchValue(S.SeedViaDistance));
        if (S.ForceVias)
            Line("force_via");
        if (S.FanoutPass) {
            // With neither direction chosen, the direction clause is missing altogether. Two
            // passes inward with shared pads only give "fanout 2 (direction in) (pin_share on)
            // (via_share off)".
            std::string L = "fanout " + std::to_string(S.FanoutPasses);
            if (S.FanoutIn && S.FanoutOut)
                L += " (direction in_out)";
            else if (S.FanoutIn)
                L += " (direction in)";
            else if (S.FanoutOut)
                L += " (direction out)";
            L += S.FanoutSharePads ? " (pin_share on)" : " (pin_share off)";
            L += S.FanoutShareVias ? " (via_share on)" : " (via_share off)";
            if (S.FanoutPowerPins)
                L += " (pintype power)";
            if (S.FanoutSignalPins)
                L += " (pintype signal)";
            Line(L);
        }
        if (S.RoutePasses != 0)
            Line("route " + std::to_string(S.RoutePasses));
        if (S.CleanPasses != 0)
            Line("clean " + std::to_string(S.CleanPasses));
        if (S.CriticPass)
            Line("critic");
        if (S.SpreadPass)
            Line("spread");
        if (S.RemoveConflicts)
            Line("delete conflicts");
        // A filter pass always brings its own "clean 4" with it, independent of CleanPasses above.
        if (S.FilterPasses != 0) {
            Line("filter " + std::to_string(S.FilterPasses));
            Line("clean 4");
        }
        if (S.RecornerPass) {
            // Three setbacks together fit in one diagonal command, whose values stand in the order
            // pin, slant, bend. If one is off, the others get a line each, and with none on
            // nothing is written.
            if (S.PinSetbackOn && S.SlantSetbackOn && S.BendSetbackOn) {
                Line("recorner diagonal " + FormatInchValue(S.PinSetback) + " " + FormatInchValue(S.SlantSetback) + " "
                    + FormatInchValue(S.BendSetback));
            } else {
                if (S.PinSetbackOn)
                    Line("recorner pin " + FormatInchValue(S.PinSetback));
                if (S.SlantSetbackOn)
                    Line("recorner slant " + FormatInchValue(S.SlantSetback));
                if (S.BendSetbackOn)
                    Line("recorner bend " + FormatInchValue(S.BendSetback));
            }
        }
        // Tested up front so that no bare "miter" without a setback is written when all four are
        // off.
        if (S.MiterPass && (S.PinSetbackOn || S.SlantSetbackOn || S.BendSetbackOn || S.TJunctionSetbackOn)) {
            std::string L = "miter";
            if (S.PinSetbackOn)
                L += " (pin " + FormatInchValue(S.PinSetback) + ")";
            if (S.SlantSetbackOn)
                L += " (slant " + FormatInchValue(S.SlantSetback) + ")";
            if (S.BendSetbackOn)
                L += " (bend " + FormatInchValue(S.BendSetback) + ")";
            if (S.TJunctionSetbackOn)
                L += " (tjunction " + FormatInchValue(S.TJunctionSetback) + ")";
            Line(L);
        }
    }
    Line("write routes " + DoF(D, "rte"));
    Line("write wires " + DoF(D, "w"));
    Line("report class " + DoF(D, "rcl"));
    Line("report conflicts " + DoF(D, "rcf"));
    Line("report corners " + DoF(D, "rcn"));
    if (S.UseAdv10)
        Line("report crosstalk " + DoF(D, "rct"));
    if (S.UseDfm10)
        Line("report force_via " + DoF(D, "rfv"));
    Line("report group " + DoF(D, "rgr"));
    if (S.UseAdv10)
        Line("report length " + DoF(D, "rln"));
    Line("report padstack " + DoF(D, "rps"));
    Line("report placement " + DoF(D, "rpl"));
    Line("report rules " + DoF(D, "rrl"));
    Line("report status " + DoF(D, "rst"));
    Line("report unconnect " + DoF(D, "ruc"));
    Line("report vias " + DoF(D, "rva"));
    if (S.QuitWhenDone)
        Line("quit");
    return Out;
}

// Inside single quotes the shell takes each character literally except the quote itself. That one
// closes the word, adds an escaped quote and opens the word again: it's becomes 'it'\''s'. An
// empty text gives '', which still counts as an argument.
std::string ShellQuoted(const std::string& Text)
{
    std::string Out = "'";
    for (char C : Text) {
        if (C == '\'')
            Out += "'\\''";
        else
            Out += C;
    }
    return Out + "'";
}

std::string BuildRouterScript(const std::string& D)
{
    const TShapeRouterFiles& R = ShapeRouterFiles;
    std::string Out = "#!/bin/sh\n";
    // Names in the rest of the script are resolved from this directory once the cd has run. If it
    // fails the script stops, rather than starting the router somewhere else.
    if (!R.RouterDirectory.empty())
        Out += "cd " + ShellQuoted(R.RouterDirectory) + " || exit 1\n";
    // Not found along the path: the router is looked for in the directory the script runs in.
    const std::string Program = R.RouterExeName == "VUDIROD" ? "./VUDIROD" : R.RouterExeName;
    // The design is passed in two parts, its directory and then its bare name after -design, while
    // the do and did files go in with the path D has.
    Out += ShellQuoted(Program) + " " + ShellQuoted(DirectoryOf(D)) + " -design " + ShellQuoted(GetPathNameAndExt(D))
        + " -do " + ShellQuoted(F(D, "do")) + " -noclean -did " + ShellQuoted(F(D, "did")) + "\n";
    // Waits for a key only where someone can press one.
    Out += "if [ -t 0 ]; then printf '%s' 'Press Enter to continue . . . '; read -r Answer; fi\n";
    return Out;
}
