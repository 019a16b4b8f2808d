// Components made from library patterns.
#include "files/component_instancing.h"

#include "model/board.h"
#include "model/component_ownership.h"
#include "model/containers.h"
#include "model/edit_transform.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/geometry.h"
#include "model/redraw_hooks.h"
#include "model/undo_journal.h"
#include "model/units.h"
#include "netlist/eco_log.h"

#include <algorithm>

// Builds a component from the primitive lists of a library pattern, sets its two texts around its
// outline and puts it on the board. BuildComponent drives the rest: MakeLibraryComponent makes the
// record at the origin and has PlaceComponentTexts lay out its texts, then the whole is moved to
// its target, inserted, drawn, logged and recorded for undo. The primitive lists pass from the
// caller to the component, and back again if the insertion fails. Of the remembered last
// placement, pattern and comment are set before the insertion, object and kind only after it
// succeeds.
std::string LastPlacedPattern;
std::string LastPlacedComment;
TRecordLinks* LastPlacedObject = nullptr;
int LastPlacedKind = 0;

namespace {

constexpr std::size_t TextMax = 80;
const TCoord Gap = MilToUnits(20);

struct TBox {
    TCoord X1, Y1, X2, Y2;
};

TBox ExtentOf(const TStringPrim* S)
{
    return { S->X1, S->Y1, S->X2, S->Y2 };
}

// Extents shrunk by a unit on every side overlap.
bool Collide(const TBox& A, const TBox& B)
{
    // A box that ends at X 10 and one that starts at X 10 shrink to 9 and 11, so texts that merely
    // touch do not count as colliding.
    return BoxesOverlap(A.X1 + 1, A.Y1 + 1, A.X2 - 1, A.Y2 - 1, B.X1 + 1, B.Y1 + 1, B.X2 - 1, B.Y2 - 1);
}

void AttachLists(TComponent* C, TLibraryPatternLists& Lists)
{
    C->ViaList = Lists.Vias;
    C->PadList = Lists.Pads;
    C->TrackList = Lists.Tracks;
    C->FillList = Lists.Fills;
    C->ArcList = Lists.Arcs;
    C->StringList = Lists.Strings;
    // Emptying the caller's lists leaves the component as the one holder of these chains, so they
    // are not freed or attached twice.
    Lists = {};
}

void DetachLists(TComponent* C, TLibraryPatternLists& Lists)
{
    // The values are positional, so their order here has to follow the field order of
    // TLibraryPatternLists.
    Lists = { C->ViaList, C->PadList, C->TrackList, C->FillList, C->ArcList, C->StringList };
    C->ViaList = nullptr;
    C->PadList = nullptr;
    C->TrackList = nullptr;
    C->FillList = nullptr;
    C->ArcList = nullptr;
    C->StringList = nullptr;
}

} // namespace

void InitComponentText(TStringPrim* Text)
{
    if (!Text)
        return;
    Text->Height = MilToUnits(60);
    Text->LineWidth = MilToUnits(6);
    Text->Font = 1;
    Text->X = 0;
    Text->Y = 0;
    Text->Layer = TopOverlayLayer;
    Text->Rotation = 0;
    Text->Mirrored = 0;
    ComputeStringExtents(Text);
    Text->Status = 0;
    // The links are cleared without unhooking any neighbours, so the text must not be part of a
    // chain when it comes here.
    Text->Next = nullptr;
    Text->Prev = nullptr;
}

// Measures the text unrotated at the origin, derives the position from that width and height, and
// only then sets rotation, layer and mirroring. The extents left in the text are therefore those
// of the measurement, and the caller has to compute them again.
void PlaceComponentText(TLayer ComponentLayer, const TComponentTextDefaults& Settings, TStringPrim& Text, TCoord X1,
    TCoord Y1, TCoord X2, TCoord Y2)
{
    Text.Height = Settings.TextHeight;
    Text.Font = Settings.TextFont;
    Text.X = 0;
    Text.Y = 0;
    Text.Layer = TopOverlayLayer;
    Text.Rotation = 0;
    Text.Mirrored = 0;
    ComputeStringExtents(&Text);
    // 64 bits: boxes near the board's edges must not wrap.
    const std::int64_t W = std::int64_t(Text.X2) - Text.X1;
    const std::int64_t H = std::int64_t(Text.Y2) - Text.Y1;
    // Each coordinate is halved before the addition, which keeps the sum in range; the halves lose
    // their fractions, so 3 and 5 give 1 + 2 = 3.
    const std::int64_t MidX = X1 / 2 + X2 / 2, MidY = Y1 / 2 + Y2 / 2;
    std::int64_t X = 0, Y = 0;
    const bool Vertical = Settings.TextVertical == 1;
    switch (Settings.HorizontalAlignment) {
    case 1:
        X = Vertical ? std::int64_t(X1) - Gap : X1;
        break;
    case 2:
        // A text turned by 90 degrees takes up its height to the left of X, so the height is
        // added: an edge at 500 mil and a height of 60 give 500 + 20 + 60 = 580 mil.
        X = Vertical ? std::int64_t(X2) + Gap + H : std::int64_t(X2) - W;
        break;
    default:
        X = Vertical ? MidX - H / 2 : MidX - W / 2;
        break;
    }
    switch (Settings.VerticalAlignment) {
    case 1:
        Y = Vertical ? std::int64_t(Y2) - W : std::int64_t(Y2) + Gap;
        break;
    case 2:
        Y = Vertical ? std::int64_t(Y1) : std::int64_t(Y1) - Gap - H;
        break;
    default:
        Y = Vertical ? MidY - W / 2 : MidY - H / 2;
        break;
    }
    Text.X = static_cast<TCoord>(std::clamp<std::int64_t>(X, INT32_MIN, INT32_MAX));
    Text.Y = static_cast<TCoord>(std::clamp<std::int64_t>(Y, INT32_MIN, INT32_MAX));
    Text.Rotation = Vertical ? 90 : 0;
    const bool Bottom = ComponentLayer == BottomLayer;
    if (Settings.TextOnCopper == 1)
        Text.Layer = Bottom ? BottomLayer : TopLayer;
    else
        Text.Layer = Bottom ? BottomOverlayLayer : TopOverlayLayer;
    Text.Mirrored = Bottom ? 1 : 0;
}

void PlaceComponentTexts(TComponent* C)
{
    if (!C || !C->CommentString || !C->DesignatorString || !SessionSettings)
        return;
    UpdateComponentExtents(C);
    TBox Box { C->X1, C->Y1, C->X2, C->Y2 };
    const TComponentTextDefaults& Designators = SessionSettings->DesignatorDefaults;
    const TComponentTextDefaults& Comments = SessionSettings->CommentDefaults;
    C->DesignatorShown = Designators.TextShown;
    C->CommentShown = Comments.TextShown;
    PlaceComponentText(C->Layer, Comments, *C->CommentString, Box.X1, Box.Y1, Box.X2, Box.Y2);
    ComputeStringExtents(C->CommentString);
    const TBox Comment = ExtentOf(C->CommentString);
    auto PlaceDesignator = [&] {
        PlaceComponentText(C->Layer, Designators, *C->DesignatorString, Box.X1, Box.Y1, Box.X2, Box.Y2);
        ComputeStringExtents(C->DesignatorString);
    };
    PlaceDesignator();
    // Step 1 stretches the box over the comment vertically, step 2 takes that back and stretches
    // it sideways, step 3 stretches it both ways. With the box top at 100 mil and both texts 60
    // mil high above it, the comment takes 120 to 180; step 1 raises the top to 180 and the
    // designator goes to 200. After three tries it stays where it is, even if it still collides.
    for (int Step = 1; Step <= 3 && Collide(ExtentOf(C->DesignatorString), Comment); ++Step) {
        if (Step == 2) {
            Box.Y1 = C->Y1;
            Box.Y2 = C->Y2;
            Box.X1 = std::min(Box.X1, Comment.X1);
            Box.X2 = std::max(Box.X2, Comment.X2);
        } else {
            Box.Y1 = std::min(Box.Y1, Comment.Y1);
            Box.Y2 = std::max(Box.Y2, Comment.Y2);
        }
        PlaceDesignator();
    }
}

TComponent* MakeLibraryComponent(
    const std::string& Pattern, const std::string& Designator, const std::string& Comment, TLibraryPatternLists& Lists)
{
    TComponent Record;
    CopyComponentDefaults(&Record);
    Record.RefX = 0;
    Record.RefY = 0;
    Record.Pattern = Pattern.substr(0, PatternNameMax);
    TComponent* C = NewComponent(Record);
    if (!C)
        return nullptr;
    TStringPrim Text;
    CopyStringDefaults(&Text);
    C->CommentString = NewString(Text);
    C->DesignatorString = NewString(Text);
    // Both texts are checked before the lists are attached, so on failure the lists still belong
    // to the caller. Deleting the null one of the two does nothing.
    if (!C->CommentString || !C->DesignatorString) {
        delete C->CommentString;
        delete C->DesignatorString;
        delete C;
        return nullptr;
    }
    C->Rotation = 0;
    C->PrimitivesLocked = 1;
    C->Status = 0;
    AttachLists(C, Lists);
    SetComponentOwnership(C);
    C->CommentString->Text = Comment.substr(0, TextMax);
    C->DesignatorString->Text = Designator.substr(0, TextMax);
    // The wording has to be in place before this call, which measures it.
    InitComponentText(C->CommentString);
    InitComponentText(C->DesignatorString);
    UpdateComponentExtents(C);
    PlaceComponentTexts(C);
    return C;
}

bool BuildComponent(const std::string& Pattern, const std::string& Designator, const std::string& Comment,
    TLibraryPatternLists& Lists, TCoord X, TCoord Y)
{
    TComponent* C = MakeLibraryComponent(Pattern, Designator, Comment, Lists);
    if (!C)
        return false;
    LastPlacedComment = Comment.substr(0, TextMax);
    LastPlacedPattern = C->Pattern;
    // The record was made with its reference point at (0, 0), so this one move brings it to the
    // target before the board takes it in.
    MoveComponentTo(C, X, Y);
    if (!InsertComponent(C)) {
        // The lists go back to the caller, and nothing is left on the board.
        DetachLists(C, Lists);
        delete C->CommentString;
        delete C->DesignatorString;
        delete C;
        return false;
    }
    CallRedrawHook(&TRedrawHooks::DrawComponent, C);
    LogEcoAddPart(C->DesignatorString->Text, C->Pattern);
    RecordInsertion(uo_Component, C);
    LastPlacedObject = C;
    LastPlacedKind = PlacedComponentKind;
    MarkBoardModified();
    return true;
}
