// The back-step stack of track placement.
#include "model/back_steps.h"

#include "model/containers.h"
#include "model/factory.h"
#include "model/model_hooks.h"
#include "model/redraw_hooks.h"
#include "model/undo_journal.h"

#include <new>

// Keeps a doubly linked stack, newest entry first, whose head the caller holds and passes by
// reference. A push fills an entry and links it in front; a pop hands back that entry's point and
// layer, takes its primitive off the board and frees the entry. Dropping the whole stack touches
// the entries only. A push that finds no memory reports it and leaves the stack as it was.
void PushBackStep(TBackStep*& Stack, TBackStepKind Kind, TCoord X, TCoord Y, TLayer Layer, TPrimitive* Prim)
{
    auto* Step = new (std::nothrow) TBackStep;
    if (!Step) {
        ModelOutOfMemory();
        return;
    }
    Step->Kind = Kind;
    Step->X = X;
    Step->Y = Y;
    Step->Layer = Layer;
    Step->Prim = Prim;
    Step->Next = Stack;
    if (Stack)
        Stack->Prev = Step;
    Stack = Step;
}

void PopBackStep(TBackStep*& Stack, TCoord& X, TCoord& Y, TLayer& Layer)
{
    TBackStep* Step = Stack;
    if (!Step)
        return;
    X = Step->X;
    Y = Step->Y;
    Layer = Step->Layer;
    // Without an open group nothing keeps the primitive for an undo, so it is freed here.
    if (TPrimitive* P = Step->Prim) {
        // Kind alone picks the cast, so it must name the real type of Prim. A kind without a case
        // here leaves the primitive on the board and drops just the entry.
        switch (Step->Kind) {
        case bs_Track:
            CallRedrawHook(&TRedrawHooks::HideTrack, static_cast<TTrack*>(P));
            UnlinkTrack(static_cast<TTrack*>(P));
            if (!RecordDeletion(uo_Track, P))
                FreeTrack(static_cast<TTrack*>(P));
            break;
        case bs_Via:
            CallRedrawHook(&TRedrawHooks::HideVia, static_cast<TVia*>(P));
            UnlinkVia(static_cast<TVia*>(P));
            if (!RecordDeletion(uo_Via, P))
                FreeVia(static_cast<TVia*>(P));
            break;
        case bs_Arc:
            CallRedrawHook(&TRedrawHooks::HideArc, static_cast<TArc*>(P));
            UnlinkArc(static_cast<TArc*>(P));
            if (!RecordDeletion(uo_Arc, P))
                FreeArc(static_cast<TArc*>(P));
            break;
        case bs_Pad:
            CallRedrawHook(&TRedrawHooks::HidePad, static_cast<TPad*>(P));
            UnlinkPad(static_cast<TPad*>(P));
            if (!RecordDeletion(uo_Pad, P))
                FreePad(static_cast<TPad*>(P));
            break;
        default:
            break;
        }
    }
    Stack = static_cast<TBackStep*>(Step->Next);
    // Prev of the new head still points at the entry deleted below, so it has to be cut.
    if (Stack)
        Stack->Prev = nullptr;
    delete Step;
}

void FreeBackSteps(TBackStep*& Stack)
{
    while (Stack) {
        TBackStep* Next = static_cast<TBackStep*>(Stack->Next);
        delete Stack;
        Stack = Next;
    }
}
