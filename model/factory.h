// The primitive factory: records made from a caller's value, from the current templates or from the default
// records, the templates themselves, freeing, and moving a connection end during interactive routing.
#pragma once

#include "model/primitives.h"

// The default record of each kind (factory values, never changed after start-up) and the current templates
// (copies of the defaults that dialogs and the settings file may change).
extern TPad* DefaultPad;
extern TTrack* DefaultTrack;
extern TVia* DefaultVia;
extern TArc* DefaultArc;
extern TFill* DefaultFill;
extern TStringPrim* DefaultString;
extern TComponent* DefaultComponent;
extern TStringPrim* StringTemplate;
extern TArc* ArcTemplate;
extern TTrack* TrackTemplate;
extern TFill* FillTemplate;
extern TVia* ViaTemplate;
extern TPad* PadTemplate;

// Allocates and fills the defaults and templates (once; a second call refills them); false when memory runs
// out, which stops the program at start-up.
bool InitPrimitiveFactory();

// From the templates, inserted into the current board; nil when nothing was made.
TTrack* AddTrackFromTemplate(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2);
// The records those two put on the board, made but not put there (an import stages them).
TTrack* NewTrackFromTemplate(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2);
TVia* NewViaFromTemplate(TCoord X, TCoord Y);
TFill* AddFillFromTemplate(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2);
TVia* AddViaFromTemplate(TCoord X, TCoord Y);
TPad* AddPadFromTemplate(TCoord X, TCoord Y);

// From a record value: New makes, Add makes and inserts into the current board (nil, with nothing left
// behind, when the board refuses the record), ToList makes and pushes at the head of Head.
TTrack* NewTrack(const TTrack& R);
TTrack* AddTrack(const TTrack& R);
TTrack* AddTrackToList(const TTrack& R, TTrack*& Head);
TVia* NewVia(const TVia& R);
TVia* AddVia(const TVia& R);
TVia* AddViaToList(const TVia& R, TVia*& Head);
TArc* NewArc(const TArc& R);
TArc* AddArc(const TArc& R);
TArc* AddArcToList(const TArc& R, TArc*& Head);
TFill* NewFill(const TFill& R);
TFill* AddFill(const TFill& R);
TFill* AddFillToList(const TFill& R, TFill*& Head);
TStringPrim* NewString(const TStringPrim& R);
TStringPrim* AddString(const TStringPrim& R);
TStringPrim* AddStringToList(const TStringPrim& R, TStringPrim*& Head);
TPad* NewPad(const TPad& R);
TPad* AddPad(const TPad& R);
TPad* AddPadToList(const TPad& R, TPad*& Head);
TComponent* NewComponent(const TComponent& R);
TComponent* AddComponent(const TComponent& R);
TComponent* AddComponentToList(const TComponent& R, TComponent*& Head);

TNet* NewNet();
TNet* AddNet();
TNode* NewNode();
TNode* AddNodeToList(TNode*& Head);
TConnection* NewConnection();
TConnection* AddConnectionToList(TConnection*& Head);

// Plane-connection codes of a new pad: a multi-layer pad has relief in place of no connection, any other pad
// no connection in place of relief or direct.
std::uint8_t NormalizePadPlaneConnection(TLayer Layer, std::uint8_t Code);

// Default records for the file readers.
void CopyPadDefaults(TPad* R);
void CopyTrackDefaults(TTrack* R);
void CopyViaDefaults(TVia* R);
void CopyArcDefaults(TArc* R);
void CopyFillDefaults(TFill* R);
void CopyStringDefaults(TStringPrim* R);
void CopyComponentDefaults(TComponent* R);
bool NewDefaultPad(TPad*& P);
bool NewDefaultTrack(TTrack*& P);
bool NewDefaultVia(TVia*& P);
bool NewDefaultArc(TArc*& P);
bool NewDefaultFill(TFill*& P);
bool NewDefaultString(TStringPrim*& P);
bool AllocComponentRecord(TComponent*& P);
bool AllocNodeRecord(TNode*& N);
bool AllocConnectionRecord(TConnection*& C);
bool AllocNetRecord(TNet*& N);
bool AllocPolygonRecord(TPolygon*& P);

// Freeing: nothing is unlinked.
void FreeTrack(TTrack* R);
void FreeVia(TVia* R);
void FreePad(TPad* R);
void FreeArc(TArc* R);
void FreeFill(TFill* R);
void FreeString(TStringPrim* R);
void FreePolygon(TPolygon* R);
void FreeNode(TNode* R);
void FreeConnection(TConnection* R);
void FreeComponentWithContents(TComponent* C);
void FreeNetWithContents(TNet* N);

// Moves one end of Conn to a point, through a virtual pad made (once) for that end.
void MoveConnectionEnd(TCoord X, TCoord Y, TLayer Layer, TNet* Net, TConnection* Conn, bool FirstEnd);
// The virtual pad of Net at (X, Y) on Layer that MoveConnectionEnd makes to stand for StandsFor's end,
// not yet on the board; nil without memory or pad defaults.
TPad* NewVirtualEndPad(TCoord X, TCoord Y, TLayer Layer, TNet* Net, TNode* StandsFor);
