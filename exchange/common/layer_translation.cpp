// Foreign layer translation.
#include "exchange/common/layer_translation.h"

#include "model/session_settings.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

// Maps foreign layer names and numbers to board layers. PDIF names go through a table: Clear
// empties it, Add appends each name with a default target from a fixed list, the dialogs hook may
// work on it, and FindPdifLayer then reads the targets. PADS numbers bypass that table and use the
// map in the session settings.
TPdifLayerTable PdifLayerTable;
bool (*RunPdifLayersDialogsHook)(TPdifLayerTable& Table) = nullptr;

namespace {

// The result is a view into Name, not a copy, so the text behind Name must outlive it. A shorter
// name passes whole.
std::string_view CutName(std::string_view Name)
{
    return Name.substr(0, std::min(Name.size(), PdifLayerNameMax));
}

// The names of one row share a target. They are compared whole and case-sensitively, so "pin" does
// not match "PIN".
struct TDefaultRow {
    std::initializer_list<std::string_view> Names;
    TLayer Target;
};

// First match wins; the order matters only where a name could appear twice.
const TDefaultRow DefaultRows[] = {
    { { "PADCOM", "FLCOMP", "COMP", "PINTOP" }, 1 },
    { { "PADSLD", "FLSOLD", "SOLDER", "PINBOT" }, 16 },
    { { "PADINT", "FLINT" }, 34 },
    { { "FLINT1" }, 15 },
    { { "FLINT2" }, 14 },
    { { "FLINT3" }, 13 },
    { { "FLINT4" }, 12 },
    { { "FLINT5" }, 11 },
    { { "FLINT6" }, 10 },
    { { "INT1" }, 2 },
    { { "INT2" }, 3 },
    { { "INT3" }, 4 },
    { { "INT4" }, 5 },
    { { "INT5" }, 6 },
    { { "INT6" }, 7 },
    { { "GNDCON", "FLGCON" }, 23 },
    { { "PWRCON", "FLPCON" }, 24 },
    { { "PWRMRG" }, 26 },
    { { "CLEAR", "FLCLER", "FRAME" }, 28 },
    { { "SLDMSK" }, 21 },
    { { "FLSMSK" }, 22 },
    { { "MSKGTP", "MSKFBT", "PSTGTP", "PSTFBT" }, 19 },
    { { "MSKGBT", "MSKFTP", "PSTGBT", "PSTFTP" }, 20 },
    { { "DRILL", "FLDRLL" }, 27 },
    { { "PIN" }, HoleLayer },
    { { "BRDOUT", "FLTARG" }, 31 },
    { { "SLKSCR", "DEVICE", "REFDES", "SLKTOP", "DVCTOP" }, 17 },
    { { "SLKBOT", "DVCBOT" }, 18 },
    { { "ATTR", "REFDTP", "REFDBT" }, 29 },
    { { "ASSY" }, 32 },
    { { "DRLGIN", "DRLFIN" }, 33 },
    { { "BUS1" }, 8 },
    { { "BUS2" }, 9 },
};

// Mechanical Layer 2 takes every other name (the title block, DRC marks and the like among them).
constexpr TLayer OtherPdifLayer = 30;

} // namespace

void TPdifLayerTable::Clear()
{
    // The entries are reset too, not just the index, so no old name or target stays behind in the
    // table.
    for (TPdifLayerEntry& E : Entries)
        E = TPdifLayerEntry {};
    LastIndex = -1;
}

bool TPdifLayerTable::Add(std::string_view Name, std::int16_t PdifNumber)
{
    // With 257 entries the last index is 256; once LastIndex is there, 257 >= 257 refuses the name
    // and leaves the table unchanged.
    if (LastIndex + 1 >= PdifLayerTableSize)
        return false;
    TPdifLayerEntry& E = Entries[static_cast<std::size_t>(++LastIndex)];
    E = TPdifLayerEntry {};
    E.Name = std::string(CutName(Name));
    E.PdifNumber = PdifNumber;
    E.TargetLayer = DefaultPdifLayerFor(E.Name);
    return true;
}

// The pointer leads into the table itself, so a change made through it is seen by later lookups.
// In an empty table LastIndex is -1 and no index passes.
TPdifLayerEntry* TPdifLayerTable::At(long Index)
{
    if (Index < 0 || Index > LastIndex)
        return nullptr;
    return &Entries[static_cast<std::size_t>(Index)];
}

// Whole names are compared, not beginnings: "FLINT" gives 34 while "FLINT1" gives 15.
TLayer DefaultPdifLayerFor(std::string_view Name)
{
    const std::string_view Cut = CutName(Name);
    for (const TDefaultRow& Row : DefaultRows)
        for (std::string_view N : Row.Names)
            if (Cut == N)
                return Row.Target;
    return OtherPdifLayer;
}

TLayer FindPdifLayer(const TPdifLayerTable& Table, std::string_view Name)
{
    // The stored names are cut, so the name looked up is cut the same way or a long name never matches.
    const std::string_view Cut = CutName(Name);
    for (int I = 0; I <= Table.LastIndex; ++I)
        if (Table.Entries[static_cast<std::size_t>(I)].Name == Cut)
            return Table.Entries[static_cast<std::size_t>(I)].TargetLayer;
    return PdifUnknownLayer;
}

TLayer FindPdifLayer(std::string_view Name)
{
    return FindPdifLayer(PdifLayerTable, Name);
}

TLayer TranslatePadsLayer(long PadsLayer)
{
    if (PadsLayer < 1 || PadsLayer > PadsLayerCount || !SessionSettings)
        return 0;
    // The number indexes the map directly, without subtracting one, so entry 0 is not read and
    // entry 30 is the highest used.
    const std::int16_t L = SessionSettings->PadsLoaderLayers[static_cast<std::size_t>(PadsLayer)];
    return L >= FirstLayer && L <= LastLayer ? L : 0;
}

bool RunPdifLayersDialogs(TPdifLayerTable& Table)
{
    return RunPdifLayersDialogsHook ? RunPdifLayersDialogsHook(Table) : true;
}
