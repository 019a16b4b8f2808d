// Netlist compare.
#include "netlist/netlist_compare.h"

#include "services/file_helpers.h"
#include "services/regular_file.h"
#include "services/safe_file.h"
#include "services/services.h"
#include "services/text_helpers.h"

#include <algorithm>
#include <sstream>

namespace {

// Nodes past this count are dropped while reading, so they take part in neither matching nor the
// report.
constexpr std::size_t MaxNodesPerNet = 3000;
constexpr int FileNotFoundText = 126;
// Overwrites a node that has been paired off in both nets of a partial match, so that Extra passes
// over it. Overwriting rather than erasing keeps the other nodes in their places.
const std::string Taken = "}}}}}}}}";

// Counts equal pairs, which is the number of shared nodes only because ReadCompareNetlist stores
// each node once per net. Nets holding Taken entries are already marked Matched, and the partial
// pass skips them before calling this.
std::size_t Common(const TCompareNet& A, const TCompareNet& B)
{
    std::size_t N = 0;
    for (const std::string& X : A.Nodes)
        N += static_cast<std::size_t>(std::count(B.Nodes.begin(), B.Nodes.end(), X));
    return N;
}

// Drops the carriage return of a CR LF line ending, so files with either ending compare equal, and
// cuts the line to 255 characters.
bool ReadLine(std::istream& In, std::string& Line)
{
    if (!std::getline(In, Line))
        return false;
    if (!Line.empty() && Line.back() == '\r')
        Line.pop_back();
    if (Line.size() > 255)
        Line.resize(255);
    return true;
}

} // namespace

// Keeps the text before the first blank and turns commas into dashes, so "U1,3 IN" and "U1-3" both
// become "U1-3". Only 13 characters are kept; longer names that agree that far count as the same
// node.
std::string NormaliseCompareNode(const std::string& Line)
{
    std::string T = Line.substr(0, Line.find(' '));
    T = TrimRight(T);
    T.erase(0, T.find_first_not_of(' '));
    std::replace(T.begin(), T.end(), ',', '-');
    std::replace(T.begin(), T.end(), ' ', '-');
    return T.substr(0, 13);
}

// A net is a line starting with "(", a name line, then one node per line up to a line starting
// with ")". Other lines between nets are skipped. Nets are added to whatever the vector already
// holds, and false means the file could not be read and the I/O result is set.
bool ReadCompareNetlist(const std::string& FileName, std::vector<TCompareNet>& Nets)
{
    std::string Text;
    if (const int Code = ReadRegularFile(FileName, Text, MaxTextFileBytes)) {
        SetIOResult(Code);
        return false;
    }
    std::istringstream In(std::move(Text));
    std::string Line;
    while (ReadLine(In, Line)) {
        if (Line.empty() || Line[0] != '(')
            continue;
        TCompareNet Net;
        if (!ReadLine(In, Line))
            break;
        Net.Name = Line.substr(0, 20);
        while (ReadLine(In, Line) && !(!Line.empty() && Line[0] == ')')) {
            const std::string Node = NormaliseCompareNode(Line);
            // An empty text names no pin.
            if (!Node.empty() && Net.Nodes.size() < MaxNodesPerNet
                && std::find(Net.Nodes.begin(), Net.Nodes.end(), Node) == Net.Nodes.end())
                Net.Nodes.push_back(Node);
        }
        // A net without nodes is dropped and so is missing from the totals too. Inserting at the
        // front leaves the nets in the reverse of file order, which is also the order of the
        // report. A net cut short by the end of the file is kept with the nodes read so far.
        if (!Net.Nodes.empty())
            Nets.insert(Nets.begin(), std::move(Net));
    }
    return true;
}

bool CompareNetlists(const std::string& FirstName, const std::string& SecondName, const std::string& ReportName)
{
    std::string First = FirstName, Second = SecondName;
    if (!LocateFile(First) || !LocateFile(Second)) {
        ShowErrorById(FileNotFoundText);
        return false;
    }
    std::vector<TCompareNet> A, B;
    // A file that cannot be read is no empty netlist: its error, and no report.
    ClearIOResult();
    if (!ReadCompareNetlist(Second, B) || !ReadCompareNetlist(First, A)) {
        CheckIOResult();
        return false;
    }
    TSafeFile R(ReportName);
    int Matched = 0, Partial = 0, ExtraFirst = 0, ExtraSecond = 0;
    // Nets match by their nodes, not by name or node order: with no repeats inside a net, equal
    // sizes and a full shared count mean equal sets. This pass finishes before the partial one, so
    // a looser pairing cannot use up a net that has an exact counterpart.
    for (TCompareNet& X : A)
        for (TCompareNet& Y : B)
            if (X.Nodes.size() == Y.Nodes.size() && Common(X, Y) == X.Nodes.size()) {
                R.WriteLine("Matched Nets " + PadWithBlanks(X.Name, 15) + " and " + Y.Name);
                X.Matched = Y.Matched = true;
                ++Matched;
            }
    R.WriteLine("");
    auto Extra = [&](TCompareNet& Net, const std::string& File) {
        // The heading is written even when no node is left, as when one net's nodes all occur in
        // the other.
        R.WriteLine("Extra Nodes in " + File + " Net " + Net.Name);
        bool Any = false, RowOpen = false;
        for (std::size_t I = 0; I < Net.Nodes.size(); ++I) {
            if (Net.Nodes[I] == Taken)
                continue;
            R.Write(PadWithBlanks(Net.Nodes[I], 16));
            Any = RowOpen = true;
            if ((I + 1) % 5 == 0) {
                R.Write("\r\n");
                RowOpen = false;
            }
        }
        // A row is ended even when the last node written was not in a fifth place, so the next record
        // starts on a line of its own.
        if (Any && (RowOpen || Net.Nodes.size() % 5 != 0))
            R.Write("\r\n");
    };
    for (TCompareNet& X : A) {
        for (TCompareNet& Y : B) {
            if (X.Matched || Y.Matched)
                continue;
            const std::size_t Shared = Common(X, Y);
            // More than half of either net is enough. Nets of 10 and 3 nodes sharing 2 qualify,
            // since 2 > 3 / 2 = 1 although 2 is not above 5. The first qualifying pair is taken,
            // not the best one, and marking both keeps them out of later pairs.
            if (Shared > X.Nodes.size() / 2 || Shared > Y.Nodes.size() / 2) {
                R.WriteLine("");
                R.WriteLine("Partially Matched Nets " + PadWithBlanks(X.Name, 20) + " and " + Y.Name);
                X.Matched = Y.Matched = true;
                ++Partial;
                // Cancels shared nodes on both sides: A, B, C against B, C, D leaves A as extra in
                // the first net and D in the second.
                for (std::string& N : X.Nodes) {
                    auto In = std::find(Y.Nodes.begin(), Y.Nodes.end(), N);
                    if (N != Taken && In != Y.Nodes.end()) {
                        *In = Taken;
                        N = Taken;
                    }
                }
                Extra(X, First);
                Extra(Y, Second);
            }
        }
    }
    // Both passes are over, so a net still unmarked had neither an exact nor a partial
    // counterpart.
    for (TCompareNet& X : A)
        if (!X.Matched) {
            R.WriteLine("Extra Net " + X.Name + " In " + First);
            ++ExtraFirst;
        }
    for (TCompareNet& Y : B)
        if (!Y.Matched) {
            R.WriteLine("Extra Net " + Y.Name + " In " + Second);
            ++ExtraSecond;
        }
    R.WriteLine("");
    R.WriteLine(std::string(50, '-'));
    auto Total = [&](const std::string& Label, std::size_t N) {
        R.WriteLine(PadRight(Label, 40) + " = " + std::to_string(N));
    };
    Total("Total Matched Nets          ", Matched);
    Total("Total Partially Matched Nets", Partial);
    R.WriteLine("");
    Total("Total Extra Nets in " + First, ExtraFirst);
    Total("Total Extra Nets in " + Second, ExtraSecond);
    R.WriteLine("");
    Total("Total Nets in " + First, A.size());
    Total("Total Nets in " + Second, B.size());
    R.WriteLine(std::string(50, '-'));
    // Write errors are checked here once for the whole report rather than after each line; a
    // failed report is abandoned and the user told.
    if (R.Failed() || !R.Commit()) {
        R.Abandon();
        ShowErrorText("The netlist compare report could not be written:\n" + ReportName);
        return false;
    }
    return true;
}
