// Field accessors of the board records: every getter tolerates a missing record, every setter ignores one.
#pragma once

#include "model/model_types.h"
#include "model/primitives.h"

#include <cstdint>
#include <string>

// Links of any record.
inline TRecordLinks* GetNextRecord(const TRecordLinks* R)
{
    return R ? R->Next : nullptr;
}
inline TRecordLinks* GetPrevRecord(const TRecordLinks* R)
{
    return R ? R->Prev : nullptr;
}
inline void SetNextRecord(TRecordLinks* R, TRecordLinks* Next)
{
    if (R)
        R->Next = Next;
}
inline void SetPrevRecord(TRecordLinks* R, TRecordLinks* Prev)
{
    if (R)
        R->Prev = Prev;
}
std::int32_t CountList(const TRecordLinks* Head);

// TTrack
inline TTrack* GetTrackNext(const TTrack* R)
{
    return R ? static_cast<TTrack*>(R->Next) : nullptr;
}
inline TTrack* GetTrackPrev(const TTrack* R)
{
    return R ? static_cast<TTrack*>(R->Prev) : nullptr;
}
inline void SetTrackNext(TTrack* R, TTrack* Next)
{
    if (R)
        R->Next = Next;
}
inline void SetTrackPrev(TTrack* R, TTrack* Prev)
{
    if (R)
        R->Prev = Prev;
}
inline void AdvanceTrack(TTrack*& P)
{
    P = GetTrackNext(P);
}
inline void RetreatTrack(TTrack*& P)
{
    P = GetTrackPrev(P);
}
inline std::int16_t GetTrackIndex(const TTrack* R)
{
    return R ? R->Index : 0;
}
inline void SetTrackIndex(TTrack* R, std::int16_t Index)
{
    if (R)
        R->Index = Index;
}
inline TLayer GetTrackLayer(const TTrack* R)
{
    return R ? R->Layer : 0;
}
inline void SetTrackLayer(TTrack* R, TLayer Layer)
{
    if (R)
        R->Layer = Layer;
}
inline TNet* GetTrackNet(const TTrack* R)
{
    return R ? R->Net : nullptr;
}
inline void SetTrackNet(TTrack* R, TNet* Net)
{
    if (R)
        R->Net = Net;
}
inline TComponent* GetTrackComponent(const TTrack* R)
{
    return R ? R->Component : nullptr;
}
inline void SetTrackComponent(TTrack* R, TComponent* C)
{
    if (R)
        R->Component = C;
}
inline void ReadTrack(const TTrack* R, TTrack& Buffer)
{
    if (R)
        Buffer = *R;
}
inline void WriteTrack(TTrack* R, const TTrack& Value)
{
    if (R)
        *R = Value;
}
inline TCoord GetTrackX1(const TTrack* R)
{
    return R ? R->X1 : 0;
}
inline void SetTrackX1(TTrack* R, TCoord Value)
{
    if (R)
        R->X1 = Value;
}
inline TCoord GetTrackY1(const TTrack* R)
{
    return R ? R->Y1 : 0;
}
inline void SetTrackY1(TTrack* R, TCoord Value)
{
    if (R)
        R->Y1 = Value;
}
inline TCoord GetTrackX2(const TTrack* R)
{
    return R ? R->X2 : 0;
}
inline void SetTrackX2(TTrack* R, TCoord Value)
{
    if (R)
        R->X2 = Value;
}
inline TCoord GetTrackY2(const TTrack* R)
{
    return R ? R->Y2 : 0;
}
inline void SetTrackY2(TTrack* R, TCoord Value)
{
    if (R)
        R->Y2 = Value;
}
inline TCoord GetTrackWidth(const TTrack* R)
{
    return R ? R->Width : 0;
}
inline void SetTrackWidth(TTrack* R, TCoord Value)
{
    if (R)
        R->Width = Value;
}
inline TConnection* GetTrackRouteConnection(const TTrack* R)
{
    return R ? R->RouteConnection : nullptr;
}
inline void SetTrackRouteConnection(TTrack* R, TConnection* Value)
{
    if (R)
        R->RouteConnection = Value;
}
inline TPolygon* GetTrackPolygon(const TTrack* R)
{
    return R ? R->Polygon : nullptr;
}
inline void SetTrackPolygon(TTrack* R, TPolygon* Value)
{
    if (R)
        R->Polygon = Value;
}
inline std::uint8_t GetTrackPlacedMark(const TTrack* R)
{
    return R ? R->PlacedMark : 0;
}
inline void SetTrackPlacedMark(TTrack* R, std::uint8_t Value)
{
    if (R)
        R->PlacedMark = Value;
}
inline std::uint8_t GetTrackTeardrop(const TTrack* R)
{
    return R ? R->Teardrop : 0;
}
inline void SetTrackTeardrop(TTrack* R, std::uint8_t Value)
{
    if (R)
        R->Teardrop = Value;
}

// TVia
inline TVia* GetViaNext(const TVia* R)
{
    return R ? static_cast<TVia*>(R->Next) : nullptr;
}
inline TVia* GetViaPrev(const TVia* R)
{
    return R ? static_cast<TVia*>(R->Prev) : nullptr;
}
inline void SetViaNext(TVia* R, TVia* Next)
{
    if (R)
        R->Next = Next;
}
inline void SetViaPrev(TVia* R, TVia* Prev)
{
    if (R)
        R->Prev = Prev;
}
inline void AdvanceVia(TVia*& P)
{
    P = GetViaNext(P);
}
inline void RetreatVia(TVia*& P)
{
    P = GetViaPrev(P);
}
inline std::int16_t GetViaIndex(const TVia* R)
{
    return R ? R->Index : 0;
}
inline void SetViaIndex(TVia* R, std::int16_t Index)
{
    if (R)
        R->Index = Index;
}
inline TLayer GetViaLayer(const TVia* R)
{
    return R ? R->Layer : 0;
}
inline void SetViaLayer(TVia* R, TLayer Layer)
{
    if (R)
        R->Layer = Layer;
}
inline TNet* GetViaNet(const TVia* R)
{
    return R ? R->Net : nullptr;
}
inline void SetViaNet(TVia* R, TNet* Net)
{
    if (R)
        R->Net = Net;
}
inline TComponent* GetViaComponent(const TVia* R)
{
    return R ? R->Component : nullptr;
}
inline void SetViaComponent(TVia* R, TComponent* C)
{
    if (R)
        R->Component = C;
}
inline void ReadVia(const TVia* R, TVia& Buffer)
{
    if (R)
        Buffer = *R;
}
inline void WriteVia(TVia* R, const TVia& Value)
{
    if (R)
        *R = Value;
}
inline TCoord GetViaX(const TVia* R)
{
    return R ? R->X : 0;
}
inline void SetViaX(TVia* R, TCoord Value)
{
    if (R)
        R->X = Value;
}
inline TCoord GetViaY(const TVia* R)
{
    return R ? R->Y : 0;
}
inline void SetViaY(TVia* R, TCoord Value)
{
    if (R)
        R->Y = Value;
}
inline TCoord GetViaDiameter(const TVia* R)
{
    return R ? R->Diameter : 0;
}
inline void SetViaDiameter(TVia* R, TCoord Value)
{
    if (R)
        R->Diameter = Value;
}
inline TCoord GetViaHoleSize(const TVia* R)
{
    return R ? R->HoleSize : 0;
}
inline void SetViaHoleSize(TVia* R, TCoord Value)
{
    if (R)
        R->HoleSize = Value;
}
inline std::uint8_t GetViaPlacedMark(const TVia* R)
{
    return R ? R->PlacedMark : 0;
}
inline void SetViaPlacedMark(TVia* R, std::uint8_t Value)
{
    if (R)
        R->PlacedMark = Value;
}
inline TLayerPairCode GetViaLayerPair(const TVia* R)
{
    return R ? R->LayerPair : 0;
}
inline void SetViaLayerPair(TVia* R, TLayerPairCode Value)
{
    if (R)
        R->LayerPair = Value;
}
inline TConnection* GetViaRouteConnection(const TVia* R)
{
    return R ? R->RouteConnection : nullptr;
}
inline void SetViaRouteConnection(TVia* R, TConnection* Value)
{
    if (R)
        R->RouteConnection = Value;
}
inline TCoord GetViaSolderMaskExpansion(const TVia* R)
{
    return R ? R->SolderMaskExpansion : 0;
}
inline void SetViaSolderMaskExpansion(TVia* R, TCoord Value)
{
    if (R)
        R->SolderMaskExpansion = Value;
}
inline TCoord GetViaPlaneClearance(const TVia* R)
{
    return R ? R->PlaneClearance : 0;
}
inline void SetViaPlaneClearance(TVia* R, TCoord Value)
{
    if (R)
        R->PlaneClearance = Value;
}

// TPad
inline TPad* GetPadNext(const TPad* R)
{
    return R ? static_cast<TPad*>(R->Next) : nullptr;
}
inline TPad* GetPadPrev(const TPad* R)
{
    return R ? static_cast<TPad*>(R->Prev) : nullptr;
}
inline void SetPadNext(TPad* R, TPad* Next)
{
    if (R)
        R->Next = Next;
}
inline void SetPadPrev(TPad* R, TPad* Prev)
{
    if (R)
        R->Prev = Prev;
}
inline void AdvancePad(TPad*& P)
{
    P = GetPadNext(P);
}
inline void RetreatPad(TPad*& P)
{
    P = GetPadPrev(P);
}
inline std::int16_t GetPadIndex(const TPad* R)
{
    return R ? R->Index : 0;
}
inline void SetPadIndex(TPad* R, std::int16_t Index)
{
    if (R)
        R->Index = Index;
}
inline TLayer GetPadLayer(const TPad* R)
{
    return R ? R->Layer : 0;
}
inline void SetPadLayer(TPad* R, TLayer Layer)
{
    if (R)
        R->Layer = Layer;
}
inline TNet* GetPadNet(const TPad* R)
{
    return R ? R->Net : nullptr;
}
inline void SetPadNet(TPad* R, TNet* Net)
{
    if (R)
        R->Net = Net;
}
inline TComponent* GetPadComponent(const TPad* R)
{
    return R ? R->Component : nullptr;
}
inline void SetPadComponent(TPad* R, TComponent* C)
{
    if (R)
        R->Component = C;
}
inline void ReadPad(const TPad* R, TPad& Buffer)
{
    if (R)
        Buffer = *R;
}
inline void WritePad(TPad* R, const TPad& Value)
{
    if (R)
        *R = Value;
}
inline TCoord GetPadX(const TPad* R)
{
    return R ? R->X : 0;
}
inline void SetPadX(TPad* R, TCoord Value)
{
    if (R)
        R->X = Value;
}
inline TCoord GetPadY(const TPad* R)
{
    return R ? R->Y : 0;
}
inline void SetPadY(TPad* R, TCoord Value)
{
    if (R)
        R->Y = Value;
}
inline TCoord GetPadTopXSize(const TPad* R)
{
    return R ? R->TopXSize : 0;
}
inline void SetPadTopXSize(TPad* R, TCoord Value)
{
    if (R)
        R->TopXSize = Value;
}
inline TCoord GetPadTopYSize(const TPad* R)
{
    return R ? R->TopYSize : 0;
}
inline void SetPadTopYSize(TPad* R, TCoord Value)
{
    if (R)
        R->TopYSize = Value;
}
inline TCoord GetPadMidXSize(const TPad* R)
{
    return R ? R->MidXSize : 0;
}
inline void SetPadMidXSize(TPad* R, TCoord Value)
{
    if (R)
        R->MidXSize = Value;
}
inline TCoord GetPadMidYSize(const TPad* R)
{
    return R ? R->MidYSize : 0;
}
inline void SetPadMidYSize(TPad* R, TCoord Value)
{
    if (R)
        R->MidYSize = Value;
}
inline TCoord GetPadBottomXSize(const TPad* R)
{
    return R ? R->BottomXSize : 0;
}
inline void SetPadBottomXSize(TPad* R, TCoord Value)
{
    if (R)
        R->BottomXSize = Value;
}
inline TCoord GetPadBottomYSize(const TPad* R)
{
    return R ? R->BottomYSize : 0;
}
inline void SetPadBottomYSize(TPad* R, TCoord Value)
{
    if (R)
        R->BottomYSize = Value;
}
inline TCoord GetPadHoleSize(const TPad* R)
{
    return R ? R->HoleSize : 0;
}
inline void SetPadHoleSize(TPad* R, TCoord Value)
{
    if (R)
        R->HoleSize = Value;
}
inline std::uint8_t GetPadPlaneConnection(const TPad* R)
{
    return R ? R->PlaneConnection : 0;
}
inline void SetPadPlaneConnection(TPad* R, std::uint8_t Value)
{
    if (R)
        R->PlaneConnection = Value;
}
inline TCoord GetPadSolderMaskExpansion(const TPad* R)
{
    return R ? R->SolderMaskExpansion : 0;
}
inline void SetPadSolderMaskExpansion(TPad* R, TCoord Value)
{
    if (R)
        R->SolderMaskExpansion = Value;
}
inline TCoord GetPadPasteMaskExpansion(const TPad* R)
{
    return R ? R->PasteMaskExpansion : 0;
}
inline void SetPadPasteMaskExpansion(TPad* R, TCoord Value)
{
    if (R)
        R->PasteMaskExpansion = Value;
}
inline TCoord GetPadReliefWidth(const TPad* R)
{
    return R ? R->ReliefWidth : 0;
}
inline void SetPadReliefWidth(TPad* R, TCoord Value)
{
    if (R)
        R->ReliefWidth = Value;
}
inline TCoord GetPadReliefGap(const TPad* R)
{
    return R ? R->ReliefGap : 0;
}
inline void SetPadReliefGap(TPad* R, TCoord Value)
{
    if (R)
        R->ReliefGap = Value;
}
inline TCoord GetPadPlaneClearance(const TPad* R)
{
    return R ? R->PlaneClearance : 0;
}
inline void SetPadPlaneClearance(TPad* R, TCoord Value)
{
    if (R)
        R->PlaneClearance = Value;
}
inline std::int16_t GetPadReliefEntries(const TPad* R)
{
    return R ? R->ReliefEntries : 0;
}
inline void SetPadReliefEntries(TPad* R, std::int16_t Value)
{
    if (R)
        R->ReliefEntries = Value;
}

// TArc
inline TArc* GetArcNext(const TArc* R)
{
    return R ? static_cast<TArc*>(R->Next) : nullptr;
}
inline TArc* GetArcPrev(const TArc* R)
{
    return R ? static_cast<TArc*>(R->Prev) : nullptr;
}
inline void SetArcNext(TArc* R, TArc* Next)
{
    if (R)
        R->Next = Next;
}
inline void SetArcPrev(TArc* R, TArc* Prev)
{
    if (R)
        R->Prev = Prev;
}
inline void AdvanceArc(TArc*& P)
{
    P = GetArcNext(P);
}
inline void RetreatArc(TArc*& P)
{
    P = GetArcPrev(P);
}
inline std::int16_t GetArcIndex(const TArc* R)
{
    return R ? R->Index : 0;
}
inline void SetArcIndex(TArc* R, std::int16_t Index)
{
    if (R)
        R->Index = Index;
}
inline TLayer GetArcLayer(const TArc* R)
{
    return R ? R->Layer : 0;
}
inline void SetArcLayer(TArc* R, TLayer Layer)
{
    if (R)
        R->Layer = Layer;
}
inline TNet* GetArcNet(const TArc* R)
{
    return R ? R->Net : nullptr;
}
inline void SetArcNet(TArc* R, TNet* Net)
{
    if (R)
        R->Net = Net;
}
inline TComponent* GetArcComponent(const TArc* R)
{
    return R ? R->Component : nullptr;
}
inline void SetArcComponent(TArc* R, TComponent* C)
{
    if (R)
        R->Component = C;
}
inline void ReadArc(const TArc* R, TArc& Buffer)
{
    if (R)
        Buffer = *R;
}
inline void WriteArc(TArc* R, const TArc& Value)
{
    if (R)
        *R = Value;
}
inline TCoord GetArcCenterX(const TArc* R)
{
    return R ? R->CenterX : 0;
}
inline void SetArcCenterX(TArc* R, TCoord Value)
{
    if (R)
        R->CenterX = Value;
}
inline TCoord GetArcCenterY(const TArc* R)
{
    return R ? R->CenterY : 0;
}
inline void SetArcCenterY(TArc* R, TCoord Value)
{
    if (R)
        R->CenterY = Value;
}
inline TCoord GetArcRadius(const TArc* R)
{
    return R ? R->Radius : 0;
}
inline void SetArcRadius(TArc* R, TCoord Value)
{
    if (R)
        R->Radius = Value;
}
inline TCoord GetArcStartX(const TArc* R)
{
    return R ? R->StartX : 0;
}
inline void SetArcStartX(TArc* R, TCoord Value)
{
    if (R)
        R->StartX = Value;
}
inline TCoord GetArcStartY(const TArc* R)
{
    return R ? R->StartY : 0;
}
inline void SetArcStartY(TArc* R, TCoord Value)
{
    if (R)
        R->StartY = Value;
}
inline TCoord GetArcEndX(const TArc* R)
{
    return R ? R->EndX : 0;
}
inline void SetArcEndX(TArc* R, TCoord Value)
{
    if (R)
        R->EndX = Value;
}
inline TCoord GetArcEndY(const TArc* R)
{
    return R ? R->EndY : 0;
}
inline void SetArcEndY(TArc* R, TCoord Value)
{
    if (R)
        R->EndY = Value;
}
inline TCoord GetArcWidth(const TArc* R)
{
    return R ? R->Width : 0;
}
inline void SetArcWidth(TArc* R, TCoord Value)
{
    if (R)
        R->Width = Value;
}
inline TConnection* GetArcRouteConnection(const TArc* R)
{
    return R ? R->RouteConnection : nullptr;
}
inline void SetArcRouteConnection(TArc* R, TConnection* Value)
{
    if (R)
        R->RouteConnection = Value;
}
inline TPolygon* GetArcPolygon(const TArc* R)
{
    return R ? R->Polygon : nullptr;
}
inline void SetArcPolygon(TArc* R, TPolygon* Value)
{
    if (R)
        R->Polygon = Value;
}

// TFill
inline TFill* GetFillNext(const TFill* R)
{
    return R ? static_cast<TFill*>(R->Next) : nullptr;
}
inline TFill* GetFillPrev(const TFill* R)
{
    return R ? static_cast<TFill*>(R->Prev) : nullptr;
}
inline void SetFillNext(TFill* R, TFill* Next)
{
    if (R)
        R->Next = Next;
}
inline void SetFillPrev(TFill* R, TFill* Prev)
{
    if (R)
        R->Prev = Prev;
}
inline void AdvanceFill(TFill*& P)
{
    P = GetFillNext(P);
}
inline void RetreatFill(TFill*& P)
{
    P = GetFillPrev(P);
}
inline std::int16_t GetFillIndex(const TFill* R)
{
    return R ? R->Index : 0;
}
inline void SetFillIndex(TFill* R, std::int16_t Index)
{
    if (R)
        R->Index = Index;
}
inline TLayer GetFillLayer(const TFill* R)
{
    return R ? R->Layer : 0;
}
inline void SetFillLayer(TFill* R, TLayer Layer)
{
    if (R)
        R->Layer = Layer;
}
inline TNet* GetFillNet(const TFill* R)
{
    return R ? R->Net : nullptr;
}
inline void SetFillNet(TFill* R, TNet* Net)
{
    if (R)
        R->Net = Net;
}
inline TComponent* GetFillComponent(const TFill* R)
{
    return R ? R->Component : nullptr;
}
inline void SetFillComponent(TFill* R, TComponent* C)
{
    if (R)
        R->Component = C;
}
inline void ReadFill(const TFill* R, TFill& Buffer)
{
    if (R)
        Buffer = *R;
}
inline void WriteFill(TFill* R, const TFill& Value)
{
    if (R)
        *R = Value;
}
inline TCoord GetFillX1(const TFill* R)
{
    return R ? R->X1 : 0;
}
inline void SetFillX1(TFill* R, TCoord Value)
{
    if (R)
        R->X1 = Value;
}
inline TCoord GetFillY1(const TFill* R)
{
    return R ? R->Y1 : 0;
}
inline void SetFillY1(TFill* R, TCoord Value)
{
    if (R)
        R->Y1 = Value;
}
inline TCoord GetFillX2(const TFill* R)
{
    return R ? R->X2 : 0;
}
inline void SetFillX2(TFill* R, TCoord Value)
{
    if (R)
        R->X2 = Value;
}
inline TCoord GetFillY2(const TFill* R)
{
    return R ? R->Y2 : 0;
}
inline void SetFillY2(TFill* R, TCoord Value)
{
    if (R)
        R->Y2 = Value;
}
inline TPolygon* GetFillPolygon(const TFill* R)
{
    return R ? R->Polygon : nullptr;
}
inline void SetFillPolygon(TFill* R, TPolygon* Value)
{
    if (R)
        R->Polygon = Value;
}

// TStringPrim
inline TStringPrim* GetStringNext(const TStringPrim* R)
{
    return R ? static_cast<TStringPrim*>(R->Next) : nullptr;
}
inline TStringPrim* GetStringPrev(const TStringPrim* R)
{
    return R ? static_cast<TStringPrim*>(R->Prev) : nullptr;
}
inline void SetStringNext(TStringPrim* R, TStringPrim* Next)
{
    if (R)
        R->Next = Next;
}
inline void SetStringPrev(TStringPrim* R, TStringPrim* Prev)
{
    if (R)
        R->Prev = Prev;
}
inline void AdvanceString(TStringPrim*& P)
{
    P = GetStringNext(P);
}
inline void RetreatString(TStringPrim*& P)
{
    P = GetStringPrev(P);
}
inline std::int16_t GetStringIndex(const TStringPrim* R)
{
    return R ? R->Index : 0;
}
inline void SetStringIndex(TStringPrim* R, std::int16_t Index)
{
    if (R)
        R->Index = Index;
}
inline TLayer GetStringLayer(const TStringPrim* R)
{
    return R ? R->Layer : 0;
}
inline void SetStringLayer(TStringPrim* R, TLayer Layer)
{
    if (R)
        R->Layer = Layer;
}
inline TNet* GetStringNet(const TStringPrim* R)
{
    return R ? R->Net : nullptr;
}
inline void SetStringNet(TStringPrim* R, TNet* Net)
{
    if (R)
        R->Net = Net;
}
inline TComponent* GetStringComponent(const TStringPrim* R)
{
    return R ? R->Component : nullptr;
}
inline void SetStringComponent(TStringPrim* R, TComponent* C)
{
    if (R)
        R->Component = C;
}
inline void ReadString(const TStringPrim* R, TStringPrim& Buffer)
{
    if (R)
        Buffer = *R;
}
inline void WriteString(TStringPrim* R, const TStringPrim& Value)
{
    if (R)
        *R = Value;
}
inline TCoord GetStringX1(const TStringPrim* R)
{
    return R ? R->X1 : 0;
}
inline void SetStringX1(TStringPrim* R, TCoord Value)
{
    if (R)
        R->X1 = Value;
}
inline TCoord GetStringY1(const TStringPrim* R)
{
    return R ? R->Y1 : 0;
}
inline void SetStringY1(TStringPrim* R, TCoord Value)
{
    if (R)
        R->Y1 = Value;
}
inline TCoord GetStringX2(const TStringPrim* R)
{
    return R ? R->X2 : 0;
}
inline void SetStringX2(TStringPrim* R, TCoord Value)
{
    if (R)
        R->X2 = Value;
}
inline TCoord GetStringY2(const TStringPrim* R)
{
    return R ? R->Y2 : 0;
}
inline void SetStringY2(TStringPrim* R, TCoord Value)
{
    if (R)
        R->Y2 = Value;
}
inline TCoord GetStringX(const TStringPrim* R)
{
    return R ? R->X : 0;
}
inline void SetStringX(TStringPrim* R, TCoord Value)
{
    if (R)
        R->X = Value;
}
inline TCoord GetStringY(const TStringPrim* R)
{
    return R ? R->Y : 0;
}
inline void SetStringY(TStringPrim* R, TCoord Value)
{
    if (R)
        R->Y = Value;
}
inline TCoord GetStringHeight(const TStringPrim* R)
{
    return R ? R->Height : 0;
}
inline void SetStringHeight(TStringPrim* R, TCoord Value)
{
    if (R)
        R->Height = Value;
}
inline std::uint8_t GetStringMirrored(const TStringPrim* R)
{
    return R ? R->Mirrored : 0;
}
inline void SetStringMirrored(TStringPrim* R, std::uint8_t Value)
{
    if (R)
        R->Mirrored = Value;
}
inline TCoord GetStringLineWidth(const TStringPrim* R)
{
    return R ? R->LineWidth : 0;
}
inline void SetStringLineWidth(TStringPrim* R, TCoord Value)
{
    if (R)
        R->LineWidth = Value;
}

// TComponent
inline TComponent* GetComponentNext(const TComponent* R)
{
    return R ? static_cast<TComponent*>(R->Next) : nullptr;
}
inline TComponent* GetComponentPrev(const TComponent* R)
{
    return R ? static_cast<TComponent*>(R->Prev) : nullptr;
}
inline void SetComponentNext(TComponent* R, TComponent* Next)
{
    if (R)
        R->Next = Next;
}
inline void SetComponentPrev(TComponent* R, TComponent* Prev)
{
    if (R)
        R->Prev = Prev;
}
inline void AdvanceComponent(TComponent*& P)
{
    P = GetComponentNext(P);
}
inline void RetreatComponent(TComponent*& P)
{
    P = GetComponentPrev(P);
}
inline std::int16_t GetComponentIndex(const TComponent* R)
{
    return R ? R->Index : 0;
}
inline void SetComponentIndex(TComponent* R, std::int16_t Index)
{
    if (R)
        R->Index = Index;
}
inline TLayer GetComponentLayer(const TComponent* R)
{
    return R ? R->Layer : 0;
}
inline TNet* GetComponentNet(const TComponent* R)
{
    return R ? R->Net : nullptr;
}
inline void SetComponentNet(TComponent* R, TNet* Net)
{
    if (R)
        R->Net = Net;
}
inline void ReadComponent(const TComponent* R, TComponent& Buffer)
{
    if (R)
        Buffer = *R;
}
inline void WriteComponent(TComponent* R, const TComponent& Value)
{
    if (R)
        *R = Value;
}
inline TStringPrim* GetComponentDesignatorString(const TComponent* R)
{
    return R ? R->DesignatorString : nullptr;
}
inline void SetComponentDesignatorString(TComponent* R, TStringPrim* Value)
{
    if (R)
        R->DesignatorString = Value;
}
inline TStringPrim* GetComponentCommentString(const TComponent* R)
{
    return R ? R->CommentString : nullptr;
}
inline void SetComponentCommentString(TComponent* R, TStringPrim* Value)
{
    if (R)
        R->CommentString = Value;
}
inline std::uint8_t GetComponentDesignatorShown(const TComponent* R)
{
    return R ? R->DesignatorShown : 0;
}
inline void SetComponentDesignatorShown(TComponent* R, std::uint8_t Value)
{
    if (R)
        R->DesignatorShown = Value;
}
inline std::uint8_t GetComponentCommentShown(const TComponent* R)
{
    return R ? R->CommentShown : 0;
}
inline void SetComponentCommentShown(TComponent* R, std::uint8_t Value)
{
    if (R)
        R->CommentShown = Value;
}
inline TCoord GetComponentRefX(const TComponent* R)
{
    return R ? R->RefX : 0;
}
inline void SetComponentRefX(TComponent* R, TCoord Value)
{
    if (R)
        R->RefX = Value;
}
inline TCoord GetComponentRefY(const TComponent* R)
{
    return R ? R->RefY : 0;
}
inline void SetComponentRefY(TComponent* R, TCoord Value)
{
    if (R)
        R->RefY = Value;
}
inline TCoord GetComponentX1(const TComponent* R)
{
    return R ? R->X1 : 0;
}
inline void SetComponentX1(TComponent* R, TCoord Value)
{
    if (R)
        R->X1 = Value;
}
inline TCoord GetComponentY1(const TComponent* R)
{
    return R ? R->Y1 : 0;
}
inline void SetComponentY1(TComponent* R, TCoord Value)
{
    if (R)
        R->Y1 = Value;
}
inline TCoord GetComponentX2(const TComponent* R)
{
    return R ? R->X2 : 0;
}
inline void SetComponentX2(TComponent* R, TCoord Value)
{
    if (R)
        R->X2 = Value;
}
inline TCoord GetComponentY2(const TComponent* R)
{
    return R ? R->Y2 : 0;
}
inline void SetComponentY2(TComponent* R, TCoord Value)
{
    if (R)
        R->Y2 = Value;
}
inline TStringPrim* GetComponentStringList(const TComponent* R)
{
    return R ? R->StringList : nullptr;
}
inline void SetComponentStringList(TComponent* R, TStringPrim* Value)
{
    if (R)
        R->StringList = Value;
}
inline TTrack* GetComponentTrackList(const TComponent* R)
{
    return R ? R->TrackList : nullptr;
}
inline void SetComponentTrackList(TComponent* R, TTrack* Value)
{
    if (R)
        R->TrackList = Value;
}
inline TArc* GetComponentArcList(const TComponent* R)
{
    return R ? R->ArcList : nullptr;
}
inline void SetComponentArcList(TComponent* R, TArc* Value)
{
    if (R)
        R->ArcList = Value;
}
inline TFill* GetComponentFillList(const TComponent* R)
{
    return R ? R->FillList : nullptr;
}
inline void SetComponentFillList(TComponent* R, TFill* Value)
{
    if (R)
        R->FillList = Value;
}
inline TVia* GetComponentViaList(const TComponent* R)
{
    return R ? R->ViaList : nullptr;
}
inline void SetComponentViaList(TComponent* R, TVia* Value)
{
    if (R)
        R->ViaList = Value;
}
inline TPad* GetComponentPadList(const TComponent* R)
{
    return R ? R->PadList : nullptr;
}
inline void SetComponentPadList(TComponent* R, TPad* Value)
{
    if (R)
        R->PadList = Value;
}
inline std::uint8_t GetComponentLockedFlag(const TComponent* R)
{
    return R ? R->LockedFlag : 0;
}
inline void SetComponentLockedFlag(TComponent* R, std::uint8_t Value)
{
    if (R)
        R->LockedFlag = Value;
}
inline TComponent* GetComponentPlacerHungList(const TComponent* R)
{
    return R ? R->PlacerHungList : nullptr;
}
inline void SetComponentPlacerHungList(TComponent* R, TComponent* Value)
{
    if (R)
        R->PlacerHungList = Value;
}
inline TComponent* GetComponentPlacerHost(const TComponent* R)
{
    return R ? R->PlacerHost : nullptr;
}
inline void SetComponentPlacerHost(TComponent* R, TComponent* Value)
{
    if (R)
        R->PlacerHost = Value;
}
inline std::int16_t GetComponentPlacerGroup(const TComponent* R)
{
    return R ? R->PlacerGroup : 0;
}
inline void SetComponentPlacerGroup(TComponent* R, std::int16_t Value)
{
    if (R)
        R->PlacerGroup = Value;
}
inline std::int16_t GetComponentPlacerMark(const TComponent* R)
{
    return R ? R->PlacerMark : 0;
}
inline void SetComponentPlacerMark(TComponent* R, std::int16_t Value)
{
    if (R)
        R->PlacerMark = Value;
}
inline std::uint8_t GetComponentPrimitivesLocked(const TComponent* R)
{
    return R ? R->PrimitivesLocked : 0;
}
inline void SetComponentPrimitivesLocked(TComponent* R, std::uint8_t Value)
{
    if (R)
        R->PrimitivesLocked = Value;
}

// TPolygon
inline TPolygon* GetPolygonNext(const TPolygon* R)
{
    return R ? static_cast<TPolygon*>(R->Next) : nullptr;
}
inline TPolygon* GetPolygonPrev(const TPolygon* R)
{
    return R ? static_cast<TPolygon*>(R->Prev) : nullptr;
}
inline void SetPolygonNext(TPolygon* R, TPolygon* Next)
{
    if (R)
        R->Next = Next;
}
inline void SetPolygonPrev(TPolygon* R, TPolygon* Prev)
{
    if (R)
        R->Prev = Prev;
}
inline void AdvancePolygon(TPolygon*& P)
{
    P = GetPolygonNext(P);
}
inline void RetreatPolygon(TPolygon*& P)
{
    P = GetPolygonPrev(P);
}
inline std::int16_t GetPolygonIndex(const TPolygon* R)
{
    return R ? R->Index : 0;
}
inline void SetPolygonIndex(TPolygon* R, std::int16_t Index)
{
    if (R)
        R->Index = Index;
}
inline TLayer GetPolygonLayer(const TPolygon* R)
{
    return R ? R->Layer : 0;
}
inline void SetPolygonLayer(TPolygon* R, TLayer Layer)
{
    if (R)
        R->Layer = Layer;
}
inline TNet* GetPolygonNet(const TPolygon* R)
{
    return R ? R->Net : nullptr;
}
inline void SetPolygonNet(TPolygon* R, TNet* Net)
{
    if (R)
        R->Net = Net;
}
inline TComponent* GetPolygonComponent(const TPolygon* R)
{
    return R ? R->Component : nullptr;
}
inline void SetPolygonComponent(TPolygon* R, TComponent* C)
{
    if (R)
        R->Component = C;
}
inline void ReadPolygon(const TPolygon* R, TPolygon& Buffer)
{
    if (R)
        Buffer = *R;
}
inline void WritePolygon(TPolygon* R, const TPolygon& Value)
{
    if (R)
        *R = Value;
}
inline std::uint8_t GetPolygonRemoveDeadCopper(const TPolygon* R)
{
    return R ? R->RemoveDeadCopper : 0;
}
inline void SetPolygonRemoveDeadCopper(TPolygon* R, std::uint8_t Value)
{
    if (R)
        R->RemoveDeadCopper = Value;
}
inline std::uint8_t GetPolygonUseOctagons(const TPolygon* R)
{
    return R ? R->UseOctagons : 0;
}
inline void SetPolygonUseOctagons(TPolygon* R, std::uint8_t Value)
{
    if (R)
        R->UseOctagons = Value;
}
inline std::uint8_t GetPolygonUseFills(const TPolygon* R)
{
    return R ? R->UseFills : 0;
}
inline void SetPolygonUseFills(TPolygon* R, std::uint8_t Value)
{
    if (R)
        R->UseFills = Value;
}
inline std::uint8_t GetPolygonPourOverSameNet(const TPolygon* R)
{
    return R ? R->PourOverSameNet : 0;
}
inline void SetPolygonPourOverSameNet(TPolygon* R, std::uint8_t Value)
{
    if (R)
        R->PourOverSameNet = Value;
}
inline std::uint8_t GetPolygonHatchHorizontal(const TPolygon* R)
{
    return R ? R->HatchHorizontal : 0;
}
inline void SetPolygonHatchHorizontal(TPolygon* R, std::uint8_t Value)
{
    if (R)
        R->HatchHorizontal = Value;
}
inline std::uint8_t GetPolygonHatchVertical(const TPolygon* R)
{
    return R ? R->HatchVertical : 0;
}
inline void SetPolygonHatchVertical(TPolygon* R, std::uint8_t Value)
{
    if (R)
        R->HatchVertical = Value;
}
inline TCoord GetPolygonGridSize(const TPolygon* R)
{
    return R ? R->GridSize : 0;
}
inline void SetPolygonGridSize(TPolygon* R, TCoord Value)
{
    if (R)
        R->GridSize = Value;
}
inline TCoord GetPolygonTrackWidth(const TPolygon* R)
{
    return R ? R->TrackWidth : 0;
}
inline void SetPolygonTrackWidth(TPolygon* R, TCoord Value)
{
    if (R)
        R->TrackWidth = Value;
}
inline TCoord GetPolygonX1(const TPolygon* R)
{
    return R ? R->X1 : 0;
}
inline void SetPolygonX1(TPolygon* R, TCoord Value)
{
    if (R)
        R->X1 = Value;
}
inline TCoord GetPolygonY1(const TPolygon* R)
{
    return R ? R->Y1 : 0;
}
inline void SetPolygonY1(TPolygon* R, TCoord Value)
{
    if (R)
        R->Y1 = Value;
}
inline TCoord GetPolygonX2(const TPolygon* R)
{
    return R ? R->X2 : 0;
}
inline void SetPolygonX2(TPolygon* R, TCoord Value)
{
    if (R)
        R->X2 = Value;
}
inline TCoord GetPolygonY2(const TPolygon* R)
{
    return R ? R->Y2 : 0;
}
inline void SetPolygonY2(TPolygon* R, TCoord Value)
{
    if (R)
        R->Y2 = Value;
}
inline std::int16_t GetPolygonVertexCount(const TPolygon* R)
{
    return R ? R->VertexCount : 0;
}
inline void SetPolygonVertexCount(TPolygon* R, std::int16_t Value)
{
    if (R)
        R->VertexCount = Value;
}

// TNet
inline TNet* GetNetNext(const TNet* R)
{
    return R ? static_cast<TNet*>(R->Next) : nullptr;
}
inline TNet* GetNetPrev(const TNet* R)
{
    return R ? static_cast<TNet*>(R->Prev) : nullptr;
}
inline void SetNetNext(TNet* R, TNet* Next)
{
    if (R)
        R->Next = Next;
}
inline void SetNetPrev(TNet* R, TNet* Prev)
{
    if (R)
        R->Prev = Prev;
}
inline void AdvanceNet(TNet*& P)
{
    P = GetNetNext(P);
}
inline void RetreatNet(TNet*& P)
{
    P = GetNetPrev(P);
}
inline std::int16_t GetNetIndex(const TNet* R)
{
    return R ? R->Index : 0;
}
inline void SetNetIndex(TNet* R, std::int16_t Index)
{
    if (R)
        R->Index = Index;
}
inline void ReadNet(const TNet* R, TNet& Buffer)
{
    if (R)
        Buffer = *R;
}
inline void WriteNet(TNet* R, const TNet& Value)
{
    if (R)
        *R = Value;
}
inline TNode* GetNetNodeList(const TNet* R)
{
    return R ? R->NodeList : nullptr;
}
inline void SetNetNodeList(TNet* R, TNode* Value)
{
    if (R)
        R->NodeList = Value;
}
inline TConnection* GetNetConnectionList(const TNet* R)
{
    return R ? R->ConnectionList : nullptr;
}
inline void SetNetConnectionList(TNet* R, TConnection* Value)
{
    if (R)
        R->ConnectionList = Value;
}
inline TCoord GetNetTrackWidth(const TNet* R)
{
    return R ? R->TrackWidth : 0;
}
inline void SetNetTrackWidth(TNet* R, TCoord Value)
{
    if (R)
        R->TrackWidth = Value;
}
inline TCoord GetNetViaDiameter(const TNet* R)
{
    return R ? R->ViaDiameter : 0;
}
inline void SetNetViaDiameter(TNet* R, TCoord Value)
{
    if (R)
        R->ViaDiameter = Value;
}
inline TNode* GetNetSourceNode(const TNet* R)
{
    return R ? R->SourceNode : nullptr;
}
inline void SetNetSourceNode(TNet* R, TNode* Value)
{
    if (R)
        R->SourceNode = Value;
}
inline TNode* GetNetTerminalNode(const TNet* R)
{
    return R ? R->TerminalNode : nullptr;
}
inline void SetNetTerminalNode(TNet* R, TNode* Value)
{
    if (R)
        R->TerminalNode = Value;
}
inline std::int16_t GetNetClass(const TNet* R)
{
    return R ? R->Class : 0;
}
inline void SetNetClass(TNet* R, std::int16_t Value)
{
    if (R)
        R->Class = Value;
}
inline std::uint8_t GetNetPlaneConnection(const TNet* R)
{
    return R ? R->PlaneConnection : 0;
}
inline void SetNetPlaneConnection(TNet* R, std::uint8_t Value)
{
    if (R)
        R->PlaneConnection = Value;
}

// TNode
inline TNode* GetNodeNext(const TNode* R)
{
    return R ? static_cast<TNode*>(R->Next) : nullptr;
}
inline TNode* GetNodePrev(const TNode* R)
{
    return R ? static_cast<TNode*>(R->Prev) : nullptr;
}
inline void SetNodeNext(TNode* R, TNode* Next)
{
    if (R)
        R->Next = Next;
}
inline void SetNodePrev(TNode* R, TNode* Prev)
{
    if (R)
        R->Prev = Prev;
}
inline void AdvanceNode(TNode*& P)
{
    P = GetNodeNext(P);
}
inline void RetreatNode(TNode*& P)
{
    P = GetNodePrev(P);
}
inline std::int16_t GetNodeIndex(const TNode* R)
{
    return R ? R->Index : 0;
}
inline void SetNodeIndex(TNode* R, std::int16_t Index)
{
    if (R)
        R->Index = Index;
}
inline void ReadNode(const TNode* R, TNode& Buffer)
{
    if (R)
        Buffer = *R;
}
inline void WriteNode(TNode* R, const TNode& Value)
{
    if (R)
        *R = Value;
}
inline TComponent* GetNodeComponent(const TNode* R)
{
    return R ? R->Component : nullptr;
}
inline void SetNodeComponent(TNode* R, TComponent* Value)
{
    if (R)
        R->Component = Value;
}
inline TPad* GetNodePad(const TNode* R)
{
    return R ? R->Pad : nullptr;
}
inline void SetNodePad(TNode* R, TPad* Value)
{
    if (R)
        R->Pad = Value;
}

// TConnection
inline TConnection* GetConnectionNext(const TConnection* R)
{
    return R ? static_cast<TConnection*>(R->Next) : nullptr;
}
inline TConnection* GetConnectionPrev(const TConnection* R)
{
    return R ? static_cast<TConnection*>(R->Prev) : nullptr;
}
inline void SetConnectionNext(TConnection* R, TConnection* Next)
{
    if (R)
        R->Next = Next;
}
inline void SetConnectionPrev(TConnection* R, TConnection* Prev)
{
    if (R)
        R->Prev = Prev;
}
inline void AdvanceConnection(TConnection*& P)
{
    P = GetConnectionNext(P);
}
inline void RetreatConnection(TConnection*& P)
{
    P = GetConnectionPrev(P);
}
inline std::int16_t GetConnectionIndex(const TConnection* R)
{
    return R ? R->Index : 0;
}
inline void SetConnectionIndex(TConnection* R, std::int16_t Index)
{
    if (R)
        R->Index = Index;
}
inline void ReadConnection(const TConnection* R, TConnection& Buffer)
{
    if (R)
        Buffer = *R;
}
inline void WriteConnection(TConnection* R, const TConnection& Value)
{
    if (R)
        *R = Value;
}
inline TNode* GetConnectionNode1(const TConnection* R)
{
    return R ? R->Node1 : nullptr;
}
inline void SetConnectionNode1(TConnection* R, TNode* Value)
{
    if (R)
        R->Node1 = Value;
}
inline TNode* GetConnectionNode2(const TConnection* R)
{
    return R ? R->Node2 : nullptr;
}
inline void SetConnectionNode2(TConnection* R, TNode* Value)
{
    if (R)
        R->Node2 = Value;
}
inline std::uint8_t GetConnectionFlags(const TConnection* R)
{
    return R ? R->Flags : 0;
}
inline void SetConnectionFlags(TConnection* R, std::uint8_t Value)
{
    if (R)
        R->Flags = Value;
}
inline TRoutedBy GetConnectionRoutedBy(const TConnection* R)
{
    return R ? R->RoutedBy : 0;
}
inline void SetConnectionRoutedBy(TConnection* R, TRoutedBy Value)
{
    if (R)
        R->RoutedBy = Value;
}
