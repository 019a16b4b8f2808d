// The binary board reader: the main sequence of sections and the view and options blocks, staging what it
// reads until the whole file has read cleanly.
#include "files/binary_board_reader.h"

#include "files/binary_format.h"
#include "files/binary_reader_state.h"
#include "files/board_file_format.h"
#include "files/board_options_layout.h"
#include "files/board_scaling.h"
#include "model/board.h"
#include "model/component_ownership.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/load_support.h"
#include "model/primitive_access.h"
#include "model/status_word.h"
#include "services/confirmations.h"
#include "services/file_helpers.h"
#include "services/services.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

// Works on a copy of the board's present view, so a field the version does not store keeps its
// current value. The copy becomes the staged View only if the whole block was read without
// failure; the board itself is not touched here.
void TBinaryReader::ReadViewBlock()
{
    TBoardViewState V = CurrentBoard->View;
    V.OriginX = ReadCoordinate();
    V.OriginY = ReadCoordinate();
    V.ViewCenterX = ReadCoordinate();
    V.ViewCenterY = ReadCoordinate();
    V.ScrollBarsShown = ReadFlag();
    V.SnapGridImperial = ReadByte();
    if (Version >= bv_200)
        V.ImperialUnits = ReadByte();
    V.VisibleGrid2Imperial = ReadByte();
    V.VisibleGrid1Imperial = ReadByte();
    // This version stores grids as signed 16-bit whole mils, so a word of 25 becomes 25 * OneMil.
    // Later versions store them as reals that are taken as they are.
    if (Version == bv_110) {
        V.VisibleGrid2 = double(static_cast<std::int16_t>(ReadWord())) * OneMil;
        V.VisibleGrid1 = double(static_cast<std::int16_t>(ReadWord())) * OneMil;
        V.ComponentGrid = double(static_cast<std::int16_t>(ReadWord())) * OneMil;
        V.SnapGrid = double(static_cast<std::int16_t>(ReadWord())) * OneMil;
        // The origin and the view centre are in mils too: they are scaled with the rest of the board.
        V.OriginX = SaturatedScale(V.OriginX, OneMil);
        V.OriginY = SaturatedScale(V.OriginY, OneMil);
        V.ViewCenterX = SaturatedScale(V.ViewCenterX, OneMil);
        V.ViewCenterY = SaturatedScale(V.ViewCenterY, OneMil);
    } else {
        V.VisibleGrid2 = ReadReal();
        V.VisibleGrid1 = ReadReal();
        V.ComponentGrid = ReadReal();
        V.SnapGrid = ReadReal();
    }
    const std::int32_t Layer = static_cast<std::int16_t>(ReadWord());
    V.Zoom = ReadReal();
    for (std::size_t I = 1; I <= LastDisplaySlot; ++I)
        V.Visible[I] = ReadFlag();
    // Older files say nothing about ECO logging: it is switched on, and the log is named after the
    // board file with the extension ECO.
    if (Version >= bv_240) {
        V.EcoLogging = ReadFlag();
        V.EcoFileName = ReadString();
    } else {
        V.EcoLogging = 1;
        V.EcoFileName = SetFileExtension(FileName, "ECO");
    }
    if (Failed())
        return;
    // A current layer out of range is the clamp's to repair (it becomes 32), not damage.
    std::int64_t Current = Layer;
    ApplyValueRule(vr_Layer, Current);
    V.CurrentLayer = static_cast<TLayer>(Current);
    View = V;
}

namespace {

// Supplies the values while VisitBoardOptions decides which fields come in which order. The
// readers are passed in as functions, so this class needs no access to TBinaryReader.
class TOptionsReader final : public TOptionsVisitor {
public:
    TOptionsReader(std::function<std::uint16_t()> Word, std::function<std::int32_t()> Long,
        std::function<double()> Real, std::function<std::string()> Text)
        : ReadWordItem(std::move(Word))
        , ReadLongItem(std::move(Long))
        , ReadRealItem(std::move(Real))
        , ReadTextItem(std::move(Text))
    {
    }
    // A byte field takes up a whole word in the file and only the low half is kept: 0x0103 gives
    // 3.
    void Byte(std::uint8_t& F) override { F = static_cast<std::uint8_t>(ReadWordItem() & 0xFF); }
    void Word(std::int16_t& F) override { F = static_cast<std::int16_t>(ReadWordItem()); }
    void Long(std::int32_t& F) override { F = ReadLongItem(); }
    void Real(double& F) override { F = ReadRealItem(); }
    // The full string is read before it is cut to Max, so the position in the file stays right for
    // the next item.
    void Text(std::string& F, std::size_t Max) override { F = ReadTextItem().substr(0, Max); }
    void Color(TColorRef& F) override
    {
        // Separate declarators are evaluated from left to right. Putting the three reads directly
        // into the MakeRgb call would leave their order open and could swap the colours.
        const int R = ReadWordItem() & 0xFF, G = ReadWordItem() & 0xFF, B = ReadWordItem() & 0xFF;
        F = MakeRgb(R, G, B);
    }

private:
    std::function<std::uint16_t()> ReadWordItem;
    std::function<std::int32_t()> ReadLongItem;
    std::function<double()> ReadRealItem;
    std::function<std::string()> ReadTextItem;
};

} // namespace

void TBinaryReader::ReadOptionsBlock()
{
    TOptionsReader Reader([this] { return ReadWord(); }, [this] { return ReadLong(); }, [this] { return ReadReal(); },
        [this] { return ReadString(); });
    // Read into copies, so a damaged block leaves the board's records alone.
    TStagedOptions Read(*CurrentBoard);
    TBoard Copy = Read.Records();
    VisitBoardOptions(Copy, Reader);
    // One check after the last item covers the whole block; on failure Options keeps what it had.
    if (!Failed())
        Options = Read;
}

// Stages every section first and changes the board's contents only after the end mark was seen
// without a failure. The result tells whether that handover took place.
bool TBinaryReader::Read(bool& ViewRestored)
{
    ViewRestored = false;
    DiscardReadRepairs();
    ResetPollState();
    if (!Start())
        return false;
    ReadString();
    std::int64_t Total = 0;
    bool CountsValid = true;
    for (int I = 0; I < 10; ++I) {
        const std::int32_t Count = ReadLong();
        CountsValid = CountsValid && Count >= 0;
        // Negative counts add nothing. The sum is kept in 64 bits because ten large 32-bit counts
        // overflow an int32, and it is capped at INT32_MAX for the meter.
        Total += Count > 0 ? Count : 0;
    }
    BeginProgress("Loading " + FileName + BinaryVersionLabel(Version), false);
    SetProgressTotal(static_cast<std::int32_t>(std::min<std::int64_t>(Total, INT32_MAX)));
    // Sections outside a component put their primitives into these board-level lists.
    const TStagedTarget Free { &Tracks, &Arcs, &Fills, &Vias, &HeldFreePads, &Strings, false };
    while (!EndSeen && !Failed()) {
        const TItemKind Next = NextItemKind();
        if (Next == TItemKind::End)
            break;
        // Each section has to open with a string tag; any other item here means the reader has
        // lost its place.
        if (Next != TItemKind::String) {
            Corrupt();
            break;
        }
        const std::string Tag = ReadString();
        if (Tag == "G") {
            ReadSection(TBinaryRecordKind::Polygon, [&] { ReadPolygon(); });
            if (Polygons.size() > std::size_t(MaxRecordNumber))
                Corrupt();
        } else if (Tag == "N") {
            ReadNet();
        } else if (Tag == "M") {
            ReadComponent();
        } else if (Tag == "D") {
            ReadViewBlock();
        } else if (Tag == "O") {
            ReadOptionsBlock();
        } else {
            ReadTaggedSection(Tag, Free);
        }
    }
    // Leaving the loop without the end mark means the file was cut short, and this keeps it from
    // reaching the board.
    if (!Failed() && !EndSeen)
        Corrupt();
    if (!Failed()) {
        // References and the net ends are settled while the records are still staged, since
        // NameOlderNetEnds walks Nets. Scaling waits until the board owns everything.
        Resolve();
        if (Version < bv_210)
            NameOlderNetEnds();
        // Noted before HandOver takes over the staged parts.
        const bool HaveView = View.has_value();
        HandOver();
        RebuildOwnerLinks();
        if (Version == bv_110)
            ScaleBoard(double(OneMil));
        CurrentBoard->Modified = CurrentBoard->ModifiedSinceBackup = 0;
        ViewRestored = HaveView;
    }
    ClearIOResult();
    EndProgress();
    return IsHandedOver();
}

// Picks the net's ends from its node list, last node first. Numbers count from 1 and 0 means none.
// With nodes A, null, C the source is 3 and the terminal 1; with a single node the source is 1 and
// the terminal 0.
void TBinaryReader::NameOlderNetEnds()
{
    for (TStagedNet& N : Nets) {
        std::uint32_t Ends[2] = { 0, 0 };
        std::size_t Found = 0;
        // The index is tested before it is lowered, so the body sees size - 1 down to 0 and an
        // empty list is never entered.
        for (std::size_t I = N.Nodes.size(); I-- > 0 && Found < 2;)
            if (N.Nodes[I])
                Ends[Found++] = static_cast<std::uint32_t>(I + 1);
        N.Source = Ends[0];
        N.Terminal = Ends[1];
    }
}

bool ReadBinaryBoardBytes(std::string_view Bytes, int VersionIndex, const std::string& FileName, bool& ViewRestored)
{
    ViewRestored = false;
    // A missing board or an unknown version index also raises AbortRequested, so the failure is
    // visible beyond the return value.
    if (!CurrentBoard || VersionIndex < 0 || VersionIndex >= BinaryVersionCount) {
        AbortRequested = true;
        return false;
    }
    TBinaryReader Reader(Bytes, VersionIndex, FileName);
    return Reader.Read(ViewRestored);
}

bool ReadBinaryBoard(const std::string& FileName, int VersionIndex, bool& ViewRestored)
{
    ViewRestored = false;
    std::string Bytes;
    if (!ReadBoardFileBytes(FileName, MaxBoardFileBytes, Bytes))
        return false;
    // FileName goes along with the bytes because the progress title and the default ECO name are
    // built from it.
    return ReadBinaryBoardBytes(Bytes, VersionIndex, FileName, ViewRestored);
}
