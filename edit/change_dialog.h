// The one change dialog of every kind of object. Its controls are numbered: an attribute's value control
// has an id in 101..200, its Match By box the id 100 higher and its Copy box the id 200 higher, and the
// dialog moves them to and from ChangeFields. Controls a kind's template lacks are skipped both ways.
#pragma once

#include "model/model_types.h"

#include <array>
#include <cstdint>
#include <string>

using TChangeDialogKind = std::int16_t;
constexpr TChangeDialogKind cd_Net = 0;
constexpr TChangeDialogKind cd_Pad = 1;
constexpr TChangeDialogKind cd_Via = 2;
constexpr TChangeDialogKind cd_Track = 3;
constexpr TChangeDialogKind cd_Fill = 4;
constexpr TChangeDialogKind cd_Arc = 5;
constexpr TChangeDialogKind cd_Component = 6;
constexpr TChangeDialogKind cd_Aperture = 7;
constexpr TChangeDialogKind cd_PadType = 8;
constexpr TChangeDialogKind cd_Comment = 9;
constexpr TChangeDialogKind cd_Designator = 10;
constexpr TChangeDialogKind cd_String = 11;
constexpr TChangeDialogKind cd_PadStack = 12;

// Match By choices; the selection box reads Selected / Un-Selected / Any, the group box This Component
// Only / Free Primitives / Any.
constexpr std::uint8_t mb_Same = 0;
constexpr std::uint8_t mb_Different = 1;
constexpr std::uint8_t mb_Any = 2;

// The dialog's results besides OK and Cancel.
constexpr int cr_DesignatorButton = 601;
constexpr int cr_CommentButton = 602;
constexpr int cr_PadStackButton = 606;

struct TChangeFields {
    std::array<std::string, 3> TextArray; // 101..103
    std::array<std::int32_t, 90> ValueArray {}; // 111..200
    std::array<std::uint8_t, 100> MatchArray {}; // 201..300
    std::array<bool, 100> CopyArray {}; // 301..400
    bool ChangeAllMatched = false;
    std::string Wildcard;
    std::string NetTitle;
    double StartAngle = 0, EndAngle = 0, Rotation = 0;
    bool Locked = false, PrimitivesLocked = false;
    std::int16_t ReliefEntries = 4;
    std::int32_t Color = 0;
    std::string SourceNode, TerminalNode;
    bool ResetRotation = false, UpdateFromLibrary = false;
    bool OkPressed = false;
    // The board origin the position fields are shown against; a position that would leave the board
    // is refused.
    TCoord OriginX = 0, OriginY = 0;

    std::string& Text(int Id) { return TextArray[static_cast<std::size_t>(Id - 101)]; }
    std::int32_t& Value(int Id) { return ValueArray[static_cast<std::size_t>(Id - 111)]; }
    std::uint8_t& MatchBy(int Id) { return MatchArray[static_cast<std::size_t>(Id - 201)]; }
    bool& CopyAttr(int Id) { return CopyArray[static_cast<std::size_t>(Id - 301)]; }
};

extern TChangeFields ChangeFields;

// Every Match By choice Any and every Copy box clear.
void ResetMatchAndCopy();
// Runs the kind's dialog over the frame: 1 OK, 2 Cancel, or one of the cr_ button results.
int RunChangeDialog(TChangeDialogKind Kind);
// What a nested dialog must not disturb of the outer one.
struct TChangeFieldsBuffer {
    TChangeFields Fields;
};
void SaveChangeFields(TChangeFieldsBuffer& Buffer);
void RestoreChangeFields(const TChangeFieldsBuffer& Buffer);

// The template of a kind ("CHANGE_TRACK" ...).
const char* ChangeDialogResource(TChangeDialogKind Kind);
