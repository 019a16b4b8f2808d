// The RS-274 photoplot writer: the one open Gerber file, its header and end, the coordinate format, the
// aperture selection, moves, draws, flashes and circular draws, with the file's modal state so nothing
// already in force is written again. Coordinates go through PlotX/PlotY of the output walk.
#pragma once

#include "model/model_types.h"

#include <cstddef>
#include <cstdint>
#include <string>

class TSafeFileBatch;

// The D-code of the pass being written; set by the driver before each walk.
extern std::int32_t CurrentDCode;

struct TGerberWriterState {
    std::int32_t SelectedDCode = -32000;
    TCoord PenX = 0, PenY = 0;
    bool MultiQuadrant = false; // "G75*" is in force
    bool Circular = false; // the last draw was circular: a straight one needs "G01*" first
    std::uint8_t LastDOperation = 0; // 0 none, 1 draw, 2 move or selection
};
extern TGerberWriterState GerberWriter;

// Creates the file (written in full when it ends, so an old file survives a failed run). With an
// empty name the text is only kept in memory, for GerberOutputText(). With a batch only the directory
// is checked now, and the finished text goes to the batch, which makes the file.
bool OpenGerberOutput(const std::string& FileName, TSafeFileBatch* Batch = nullptr);
// The text written since the file was opened.
const std::string& GerberOutputText();
void WriteGerberHeader();
void SelectAperture(std::int32_t D);
void PlotMoveTo(TCoord X, TCoord Y);
void PlotDrawTo(TCoord X, TCoord Y);
void PlotFlash(TCoord X, TCoord Y);
// A move to the first of Points (X, Y pairs), then draws through the others: the blocks of
// PlotMoveTo and PlotDrawTo point by point.
void PlotPath(const TCoord* XY, std::size_t Points);
// I, J: the centre's offset from the start, in board units.
void PlotArcCCW(TCoord SX, TCoord SY, TCoord EX, TCoord EY, TCoord I, TCoord J);
void PlotArcCW(TCoord SX, TCoord SY, TCoord EX, TCoord EY, TCoord I, TCoord J);
void PlotLine(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2);
// Whether (X1, Y1) lies farther from (PX, PY) than (X2, Y2), as their distances in doubles compare:
// which end of a stroke or arc is written first. The squares decide where they differ by more than
// the rounding of the distances could hide (a few parts in 2^52), the distances themselves elsewhere.
bool IsFartherFromPointByDistance(TCoord PX, TCoord PY, TCoord X1, TCoord Y1, TCoord X2, TCoord Y2);
inline bool IsFartherFromPoint(TCoord PX, TCoord PY, TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    auto Size = [](TCoord A, TCoord B) {
        const std::int64_t D = static_cast<std::int64_t>(A) - B;
        return static_cast<std::uint64_t>(D < 0 ? -D : D);
    };
    const std::uint64_t A1 = Size(X1, PX), B1 = Size(Y1, PY), A2 = Size(X2, PX), B2 = Size(Y2, PY);
    if (A1 == A2 && B1 == B2)
        return false; // the very same distance (a full circle's two ends, say)
    if (((A1 | B1 | A2 | B2) >> 31) == 0) {
        const std::uint64_t S1 = A1 * A1 + B1 * B1, S2 = A2 * A2 + B2 * B2;
        const std::uint64_t Margin = ((S1 > S2 ? S1 : S2) >> 48) + 1;
        if (S1 > S2 + Margin)
            return true;
        if (S2 > S1 + Margin)
            return false;
    }
    return IsFartherFromPointByDistance(PX, PY, X1, Y1, X2, Y2);
}
void EndDrawing();
// "M02*", then the file is written and closed; a write error is reported once (CheckIOResult) and
// sets AbortRequested. False when the file could not be written. A file opened with a batch is
// handed to it instead, and its commit reports the errors.
bool EndGerberFile();
// Drops an open file without writing it (a run that ended before the file's end).
void AbandonGerberOutput();
