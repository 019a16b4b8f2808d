// One walk over every primitive of the current board, free ones first and then each component's own
// (its designator and comment strings included), with the object kind of each.
#pragma once

#include "model/containers.h"
#include "netlist/copper_hooks.h"

template <class T, class F>
void ForEachRecordInList(T* Head, F&& Visit)
{
    for (T* P = Head; P; P = static_cast<T*>(P->Next))
        Visit(P);
}

// Kinds in the order tracks, vias, fills, arcs, pads, strings.
template <class F>
void ForEachComponentPrimitiveOf(TComponent* C, F&& Visit)
{
    ForEachRecordInList(C->TrackList, [&](TTrack* P) { Visit(co_Track, static_cast<TPrimitive*>(P)); });
    ForEachRecordInList(C->ViaList, [&](TVia* P) { Visit(co_Via, static_cast<TPrimitive*>(P)); });
    ForEachRecordInList(C->FillList, [&](TFill* P) { Visit(co_Fill, static_cast<TPrimitive*>(P)); });
    ForEachRecordInList(C->ArcList, [&](TArc* P) { Visit(co_Arc, static_cast<TPrimitive*>(P)); });
    ForEachRecordInList(C->PadList, [&](TPad* P) { Visit(co_Pad, static_cast<TPrimitive*>(P)); });
    ForEachRecordInList(C->StringList, [&](TStringPrim* P) { Visit(co_String, static_cast<TPrimitive*>(P)); });
    if (C->DesignatorString)
        Visit(co_String, static_cast<TPrimitive*>(C->DesignatorString));
    if (C->CommentString)
        Visit(co_String, static_cast<TPrimitive*>(C->CommentString));
}

template <class F>
void ForEachBoardPrimitive(F&& Visit)
{
    ForEachTrack([&](TTrack* P) { Visit(co_Track, static_cast<TPrimitive*>(P)); });
    ForEachVia([&](TVia* P) { Visit(co_Via, static_cast<TPrimitive*>(P)); });
    ForEachFill([&](TFill* P) { Visit(co_Fill, static_cast<TPrimitive*>(P)); });
    ForEachArc([&](TArc* P) { Visit(co_Arc, static_cast<TPrimitive*>(P)); });
    ForEachPad([&](TPad* P) { Visit(co_Pad, static_cast<TPrimitive*>(P)); });
    ForEachString([&](TStringPrim* P) { Visit(co_String, static_cast<TPrimitive*>(P)); });
    ForEachComponent([&](TComponent* C) { ForEachComponentPrimitiveOf(C, Visit); });
}
