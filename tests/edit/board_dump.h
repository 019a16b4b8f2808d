// Every field an edit can change of every record the board holds, one line per record keyed by its
// address, sorted so that the order of the lists does not count: two dumps are equal when the board is
// the very same board.
#pragma once

#include "model/board.h"
#include "model/containers.h"
#include "model/primitives.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

// Builds one text line per record in a vector, then sorts and joins the lines. A lambda for each
// primitive kind writes the shared header through Head and then its own geometry; the same lambdas
// serve the free primitives and the contents of a component. Nets add lines for their nodes and
// connections. Addresses and pointer fields are printed as they are, so two dumps compare only
// within one run of the program, and a record freed and made again at another address counts as a
// change.
inline std::string DumpBoard()
{
    std::vector<std::string> Lines;
    // The header shared by the kinds. Owner and group links are part of it, so a primitive handed
    // to another component shows even when its geometry is the same. The int casts make a
    // byte-sized field print as a number, where a stream would write a character.
    const auto Head = [](std::ostringstream& O, const TPrimitive* P) {
        O << P << " st" << P->Status << " n" << P->Net << " l" << P->Layer << " g" << P->Group << " u"
          << int(P->Unlocked) << " c" << P->Component;
    };
    const auto Track = [&](TTrack* T) {
        std::ostringstream O;
        O << "T ";
        Head(O, T);
        O << ' ' << T->X1 << ',' << T->Y1 << ',' << T->X2 << ',' << T->Y2 << " w" << T->Width << " rc"
          << T->RouteConnection << " pm" << int(T->PlacedMark);
        Lines.push_back(O.str());
    };
    const auto Via = [&](TVia* V) {
        std::ostringstream O;
        O << "V ";
        Head(O, V);
        O << ' ' << V->X << ',' << V->Y << " d" << V->Diameter << " h" << V->HoleSize << " p" << int(V->LayerPair)
          << " m" << V->SolderMaskExpansion << " pc" << V->PlaneClearance << " rc" << V->RouteConnection;
        Lines.push_back(O.str());
    };
    const auto Pad = [&](TPad* P) {
        std::ostringstream O;
        O << "P ";
        Head(O, P);
        O << ' ' << P->X << ',' << P->Y << " s" << P->TopXSize << ',' << P->TopYSize << ',' << P->MidXSize << ','
          << P->MidYSize << ',' << P->BottomXSize << ',' << P->BottomYSize << " h" << P->HoleSize << " sh"
          << P->TopShape << P->MidShape << P->BottomShape << " pc" << int(P->PlaneConnection) << " d'" << P->Designator
          << "' r" << P->Rotation << " e" << P->SolderMaskExpansion << ',' << P->PasteMaskExpansion << " rl"
          << P->ReliefWidth << ',' << P->ReliefGap << ',' << P->ReliefEntries << " c" << P->PlaneClearance;
        Lines.push_back(O.str());
    };
    const auto Arc = [&](TArc* A) {
        std::ostringstream O;
        O << "A ";
        Head(O, A);
        O << ' ' << A->CenterX << ',' << A->CenterY << " r" << A->Radius << " a" << A->StartAngle << ',' << A->EndAngle
          << " e" << A->StartX << ',' << A->StartY << ',' << A->EndX << ',' << A->EndY << " w" << A->Width << " rc"
          << A->RouteConnection;
        Lines.push_back(O.str());
    };
    const auto Fill = [&](TFill* F) {
        std::ostringstream O;
        O << "F ";
        Head(O, F);
        O << ' ' << F->X1 << ',' << F->Y1 << ',' << F->X2 << ',' << F->Y2;
        Lines.push_back(O.str());
    };
    // Takes null because the component walk below passes the designator and comment pointers
    // without a test; a component lacking one of them just adds no line for it.
    const auto String = [&](TStringPrim* S) {
        if (!S)
            return;
        std::ostringstream O;
        O << "S ";
        Head(O, S);
        O << ' ' << S->X << ',' << S->Y << " e" << S->X1 << ',' << S->Y1 << ',' << S->X2 << ',' << S->Y2 << " h"
          << S->Height << " f" << S->Font << " r" << S->Rotation << " m" << int(S->Mirrored) << " '" << S->Text << "' w"
          << S->LineWidth;
        Lines.push_back(O.str());
    };
    ForEachTrack(Track);
    ForEachViaAnyLayer(Via);
    ForEachPad(Pad);
    ForEachArc(Arc);
    ForEachFill(Fill);
    ForEachString(String);
    ForEachPolygon([&](TPolygon* P) {
        std::ostringstream O;
        O << "G ";
        Head(O, P);
        O << " box" << P->X1 << ',' << P->Y1 << ',' << P->X2 << ',' << P->Y2 << " v";
        // The bound is inclusive: a VertexCount of 4 prints five points, Vertices[0] to
        // Vertices[4].
        for (int I = 0; I <= P->VertexCount; ++I)
            O << ' ' << P->Vertices[I].X << ',' << P->Vertices[I].Y;
        Lines.push_back(O.str());
    });
    ForEachComponent([&](TComponent* C) {
        std::ostringstream O;
        O << "C ";
        Head(O, C);
        O << " ref" << C->RefX << ',' << C->RefY << " e" << C->X1 << ',' << C->Y1 << ',' << C->X2 << ',' << C->Y2
          << " r" << C->Rotation << " ds" << int(C->DesignatorShown) << int(C->CommentShown) << " p" << C->Pattern;
        Lines.push_back(O.str());
        String(C->DesignatorString);
        String(C->CommentString);
        ForEachPrimitiveOfComponent(C, Arc, Fill, Pad, String, Track, Via);
    });
    // A net writes its own address and fields instead of going through Head.
    ForEachNet([&](TNet* N) {
        std::ostringstream O;
        O << "N " << N << " '" << N->Name << "' w" << N->TrackWidth << ',' << N->ViaDiameter << " t" << int(N->Topology)
          << " p" << int(N->Priority) << " s" << N->SourceNode << ',' << N->TerminalNode << " c" << N->Class << " l"
          << N->Layer << " pc" << int(N->PlaneConnection) << " col" << N->Color;
        Lines.push_back(O.str());
        // The owning net is written into each node line, so a node moved to another net changes
        // the dump even if its component and pad stay the same.
        for (TNode* Node = N->NodeList; Node; Node = static_cast<TNode*>(Node->Next)) {
            std::ostringstream L;
            L << "O " << Node << " in " << N << ' ' << Node->Component << ',' << Node->Pad;
            Lines.push_back(L.str());
        }
        for (TConnection* C = N->ConnectionList; C; C = static_cast<TConnection*>(C->Next)) {
            std::ostringstream L;
            L << "X " << C << " in " << N << ' ' << C->Node1 << ',' << C->Node2 << " f" << int(C->Flags) << " rb"
              << int(C->RoutedBy);
            Lines.push_back(L.str());
        }
    });
    // Sorting whole lines groups them by their kind letter first and by address next, which
    // removes the order of the walks above from the result.
    std::sort(Lines.begin(), Lines.end());
    std::string All;
    for (const std::string& L : Lines)
        All += L + '\n';
    return All;
}

// Whether the dump holds a line of the record.
inline bool DumpHolds(const std::string& Dump, const void* Record)
{
    // The spaces on both sides make the address match as a whole word, so 0x10 is not found inside
    // 0x100. A net also matches through its node and connection lines, where its address stands
    // between spaces too.
    std::ostringstream O;
    O << ' ' << Record << ' ';
    return Dump.find(O.str()) != std::string::npos;
}
