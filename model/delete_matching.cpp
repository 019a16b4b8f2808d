// The silent deletes of every primitive of a kind that a test accepts.
#include "model/delete_matching.h"

#include "model/containers.h"
#include "model/undo_journal.h"

namespace {

// The board walks read the next link first, so the visited record may be unlinked.
template <class T, class Walk>
void DeleteMatching(Walk ForEach, TFunctionRef<bool(T*)> Test, TUndoObjectKind Kind, void (*Unlink)(T*))
{
    ForEach([&](T* Prim) {
        if (Test(Prim)) {
            Unlink(Prim);
            RecordDeletion(Kind, Prim);
        }
    });
}

} // namespace

void DeleteTracksMatching(TFunctionRef<bool(TTrack*)> Test)
{
    DeleteMatching<TTrack>(ForEachTrack, Test, uo_Track, UnlinkTrack);
}
void DeleteViasMatching(TFunctionRef<bool(TVia*)> Test)
{
    DeleteMatching<TVia>(ForEachViaAnyLayer, Test, uo_Via, UnlinkVia);
}
void DeletePadsMatching(TFunctionRef<bool(TPad*)> Test)
{
    DeleteMatching<TPad>(ForEachPad, Test, uo_Pad, UnlinkPad);
}
void DeleteFillsMatching(TFunctionRef<bool(TFill*)> Test)
{
    DeleteMatching<TFill>(ForEachFill, Test, uo_Fill, UnlinkFill);
}
void DeleteArcsMatching(TFunctionRef<bool(TArc*)> Test)
{
    DeleteMatching<TArc>(ForEachArc, Test, uo_Arc, UnlinkArc);
}
void DeleteStringsMatching(TFunctionRef<bool(TStringPrim*)> Test)
{
    DeleteMatching<TStringPrim>(ForEachString, Test, uo_String, UnlinkString);
}
