// The state of one binary board read, shared by the units of the reader: the word stream, the values of
// the current attributes, and the staged board that holds what was read until the whole file has read cleanly.
#pragma once

#include "files/binary_format.h"
#include "files/binary_word_reader.h"
#include "files/load_validation.h"
#include "files/staged_board.h"
#include "model/board.h"
#include "model/load_support.h"
#include "model/primitives.h"
#include "model/settings_records.h"
#include "model/status_word.h"
#include "services/services.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

inline constexpr TCoord OneMil = UnitsPerMil;

inline bool IsBlankOrControl(char C)
{
    return static_cast<unsigned char>(C) <= ' ';
}

inline std::string TrimBlanks(const std::string& Text)
{
    std::size_t First = 0, Last = Text.size();
    while (First < Last && IsBlankOrControl(Text[First]))
        ++First;
    while (Last > First && IsBlankOrControl(Text[Last - 1]))
        --Last;
    return Text.substr(First, Last - First);
}

inline TCoord StrokeWidthForHeight(TCoord Height)
{
    const double V = std::round(double(Height) * 0.1);
    if (V <= 3.0 * OneMil)
        return 6 * OneMil;
    if (V < 6.0 * OneMil)
        return static_cast<TCoord>(6 * OneMil + std::round((V - 3.0 * OneMil) * 2.0 / 3.0));
    if (V < 8.0 * OneMil)
        return 8 * OneMil;
    return static_cast<TCoord>(std::clamp(V, -2147483648.0, 2147483647.0));
}

inline TCoord SaturatedScale(TCoord Value, double Factor)
{
    return static_cast<TCoord>(std::clamp(std::round(double(Value) * Factor), -2147483648.0, 2147483647.0));
}

class TBinaryReader : TBinaryWordReader, TStagedBoard {
public:
    TBinaryReader(std::string_view Bytes, int Version, const std::string& FileName)
        : TBinaryWordReader(Bytes, Version)
        , FileName(FileName)
    {
        Current.fill(0);
        Current[ba_Unlocked] = 1;
    }
    TBinaryReader(const TBinaryReader&) = delete;
    TBinaryReader& operator=(const TBinaryReader&) = delete;

    bool Read(bool& ViewRestored);

private:
    // Reads the attribute items that a record of Kind accepts into the current values.
    void ReadAttributes(TBinaryRecordKind Kind)
    {
        while (!Failed() && NextItemKind() == TItemKind::Attribute) {
            const int Code = PeekAttributeCode();
            if (!SectionAcceptsAttribute(Kind, Code))
                return;
            Take();
            std::int32_t Value;
            if (IsLongAttribute(Code) && Version != bv_110) {
                const std::uint32_t High = Take();
                Value = static_cast<std::int32_t>(High << 16 | Take());
            } else if (Version == bv_110 && IsLongAttribute(Code)) {
                Value = static_cast<std::int16_t>(Take());
            } else {
                Value = Take();
            }
            if (Code == ba_PadXSize)
                Current[ba_PadTopX] = Current[ba_PadMidX] = Current[ba_PadBottomX] = Value;
            else if (Code == ba_PadYSize)
                Current[ba_PadTopY] = Current[ba_PadMidY] = Current[ba_PadBottomY] = Value;
            else
                Current[static_cast<std::size_t>(Code)] = Value;
        }
    }
    std::int32_t Attr(int Code) const { return Current[static_cast<std::size_t>(Code)]; }

    // A code of the file as the record's field would hold it: a value the field cannot hold is stored as one
    // that its rule repairs, never cut into a valid one.
    template <class T>
    static T Narrow(std::int32_t Value, T OutOfRange)
    {
        return Value >= std::numeric_limits<T>::min() && Value <= std::numeric_limits<T>::max() ? static_cast<T>(Value)
                                                                                                : OutOfRange;
    }
    // Records whose lengths are still in the mils of 1.10 have only their codes checked here; the lengths are
    // validated once the board is scaled.
    TRecordScope Scope() const { return Version == bv_110 ? TRecordScope::Codes : TRecordScope::CodesAndSizes; }

    void ApplyHeader(TPrimitive* P)
    {
        P->Next = P->Prev = nullptr;
        P->Unlocked = Attr(ba_Unlocked) != 0 ? 1 : 0;
        const auto Status = static_cast<std::uint16_t>(Attr(ba_Status));
        P->Status = 0;
        if (Status >= bs_Selected)
            SelectPrimitive(P);
        if (Status & 0xFF)
            SetPrimitiveDrcError(P);
    }
    void Hold(TPrimitive* P, TStagedKind Kind, std::uint16_t Connection, bool HasPolygon, std::uint32_t Node = 0)
    {
        Refer(P, Kind, static_cast<std::uint16_t>(Attr(ba_Net)), Connection,
            HasPolygon ? static_cast<std::uint16_t>(Attr(ba_Polygon)) : 0, Node);
    }

    TTrack* ReadTrack(TTrackForm Form);
    TArc* ReadArc();
    TFill* ReadFill();
    TVia* ReadVia(bool Free);
    TPad* ReadPad();
    TStringPrim* ReadStringRecord(bool Check = true);
    void ReadPolygon();
    void ReadComponent();
    void ReadNet();
    void ReadViewBlock();
    void ReadOptionsBlock();

    template <class F>
    void ReadSection(TBinaryRecordKind Kind, F&& ReadRecord)
    {
        for (;;) {
            ReadAttributes(Kind);
            if (Failed() || EndSeen)
                return;
            const TItemKind Next = NextItemKind();
            if (Next == TItemKind::String || Next == TItemKind::End || Next == TItemKind::None) {
                if (Next == TItemKind::None && !EndSeen)
                    Corrupt();
                return;
            }
            StepProgress();
            if ((++Steps & 63) == 0)
                PollAbortAndMemory();
            ReadRecord();
        }
    }
    bool ReadTaggedSection(const std::string& Tag, const TStagedTarget& Target);

    // The older files name no ends: the first two nodes of the list as it was built head first, that is the
    // last two of the file.
    void NameOlderNetEnds();

    std::string FileName;
    // The component whose sections are being read (nil for free records).
    TComponent* Owner = nullptr;
    std::uint32_t Steps = 0;
    std::array<std::int32_t, BinaryAttributeCount> Current {};
};
