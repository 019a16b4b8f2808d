// Putting primitives read from a foreign file onto the board: coordinates arrive in 64 bits and a
// primitive any of whose coordinates lies off the board is counted and dropped, never wrapped. What is
// read is staged off the board and handed over when the read ends, each insertion recorded into the
// open undo group, so an import undoes as one step.
#pragma once

#include "files/staged_board.h"
#include "model/model_types.h"

#include <cstdint>

struct TPad;
struct TTrack;
struct TFill;
struct TStringPrim;

// 64-bit board units, checked against the board before they are stored.
using TBig = std::int64_t;

// The hatch tracks one import may lay: twenty copper layers of the largest board, hatched whole at the
// usual 10 mil. More would only exhaust memory; the outlines beyond it are left unfilled and counted.
constexpr std::int32_t MaxImportHatchTracks = 200000;

struct TImportResult {
    std::int32_t Inserted = 0; // primitives put on the board
    std::int32_t Skipped = 0; // primitives dropped for coordinates off the board
    std::int32_t HatchTracks = 0; // hatch tracks laid so far by the import
    std::int32_t OutlinesCut = 0; // outlines not filled in whole: the hatch bound or an abort stopped them
};

// True when the current board holds no primitive, component, polygon or net: an import read nothing.
bool BoardHoldsNothing();

bool IsOnBoard(TBig V);
// A width, size or radius the board can hold.
bool IsBoardLength(TBig V);
// Nearest integer, with non-finite values as -1 (off the board) and huge ones saturated.
TBig RoundToBig(double V);

// What an import has read, held off the board until the read ends, and the counts it adds to.
class TImportStage {
public:
    explicit TImportStage(TImportResult& R);
    // Puts the records on the current board in the order they were read; what the board refuses (a
    // track of no length) is freed and no longer counted as inserted. Whatever is not handed over is
    // freed with the stage.
    void HandOver();

    TImportResult& Result;
    TStagedBoard Board;
};

// The record staged (nil when it was dropped), for the caller to give a net or owner.
TTrack* AddImportedTrack(
    TImportStage& S, TLayer Layer, TBig X1, TBig Y1, TBig X2, TBig Y2, TBig Width, bool Placed = false);
// Angles in degrees; the whole circle must lie on the board.
void AddImportedArc(TImportStage& S, TLayer Layer, TBig CX, TBig CY, TBig Radius, double Start, double End, TBig Width);
// The corners in any order.
TFill* AddImportedFill(TImportStage& S, TLayer Layer, TBig X1, TBig Y1, TBig X2, TBig Y2);
// Pad is a filled-in record (from the pad defaults); its position and sizes are checked here.
void AddImportedPad(TImportStage& S, const TPad& Pad);
// Str is a new record, filled in and checked.
void AddImportedString(TImportStage& S, TStringPrim* Str);
