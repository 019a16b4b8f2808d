// The component library file: fixed 32-byte records (header, index, pattern data), the 6-byte real, and
// the encoding of each primitive kind into its head and continuation records.
#pragma once

#include "model/primitives.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr std::size_t LibraryRecordSize = 32;
using TLibraryRecord = std::array<std::uint8_t, LibraryRecordSize>;

constexpr int LibraryLargeCapacity = 2000;
constexpr int LibrarySmallCapacity = 500;
constexpr const char* LibraryMagic22 = "KESTRA PCBLIB 22";
constexpr const char* LibraryMagic21 = "KESTRA PCBLIB 21";
constexpr const char* LibraryMagic20 = "KESTRA PCBLIB 20";
// Free slots have FirstRecord 0 or 0xFFFF.
constexpr std::uint16_t LibraryFreeMark = 0xFFFF;
// The largest record number an index entry can name.
constexpr std::uint32_t LibraryMaxRecord = 0xFFFE;

using TLibraryRecordKind = std::int16_t;
constexpr TLibraryRecordKind lrk_Arc = 1;
constexpr TLibraryRecordKind lrk_Fill = 2;
constexpr TLibraryRecordKind lrk_OldPad = 3;
constexpr TLibraryRecordKind lrk_Track = 5;
constexpr TLibraryRecordKind lrk_String = 6;
constexpr TLibraryRecordKind lrk_Via = 8;
constexpr TLibraryRecordKind lrk_Pad = 9;

struct TLibraryIndexEntry {
    std::string Name; // at most 12 characters
    std::uint16_t PrimitiveCount = 0;
    std::uint16_t FirstRecord = 0;
};

bool IsLibrarySlotUsed(const TLibraryIndexEntry& Entry);

// Little-endian fields of a record.
std::int16_t GetInt16(const TLibraryRecord& R, std::size_t At);
std::uint16_t GetWord(const TLibraryRecord& R, std::size_t At);
std::int32_t GetInt32(const TLibraryRecord& R, std::size_t At);
void PutInt16(TLibraryRecord& R, std::size_t At, std::int16_t V);
void PutWord(TLibraryRecord& R, std::size_t At, std::uint16_t V);
void PutInt32(TLibraryRecord& R, std::size_t At, std::int32_t V);

// The 6-byte real: exponent byte (bias 129, 0 for zero), then 39 fraction bits and the sign bit.
double DecodeReal48(const std::uint8_t* Bytes);
void EncodeReal48(double Value, std::uint8_t* Bytes);

TLibraryRecord MakeLibraryHeader(const char* Magic);
std::string LibraryHeaderMagic(const TLibraryRecord& Header);
TLibraryIndexEntry DecodeIndexEntry(const TLibraryRecord& R);
TLibraryRecord EncodeIndexEntry(const TLibraryIndexEntry& Entry);

// The records of one primitive, positions made relative to (RefX, RefY). A virtual pad gives none.
std::vector<TLibraryRecord> EncodeLibraryArc(const TArc& Arc, TCoord RefX, TCoord RefY);
std::vector<TLibraryRecord> EncodeLibraryFill(const TFill& Fill, TCoord RefX, TCoord RefY);
std::vector<TLibraryRecord> EncodeLibraryTrack(const TTrack& Track, TCoord RefX, TCoord RefY);
std::vector<TLibraryRecord> EncodeLibraryString(const TStringPrim& String, TCoord RefX, TCoord RefY);
std::vector<TLibraryRecord> EncodeLibraryVia(const TVia& Via, TCoord RefX, TCoord RefY);
std::vector<TLibraryRecord> EncodeLibraryPad(const TPad& Pad, TCoord RefX, TCoord RefY);

// How many continuation records follow a head record of its kind (strings: from their TextLength).
int LibraryContinuationCount(const TLibraryRecord& Head);

// One pattern read back: the caller owns the six lists (each in the reverse of the file order).
struct TLibraryPatternLists {
    TVia* Vias = nullptr;
    TPad* Pads = nullptr;
    TTrack* Tracks = nullptr;
    TFill* Fills = nullptr;
    TArc* Arcs = nullptr;
    TStringPrim* Strings = nullptr;
};
void FreeLibraryPatternLists(TLibraryPatternLists& Lists);

// Makes the primitive of a head record and its continuation records into its list; false when the record
// made nothing (an unknown kind, a virtual pad, no memory).
bool DecodeLibraryPrimitive(
    const TLibraryRecord& Head, const std::vector<TLibraryRecord>& Continuation, TLibraryPatternLists& Lists);
