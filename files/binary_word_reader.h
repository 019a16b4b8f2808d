// The word stream of a binary board file as its readers see it: blocks, tag words and typed items, with
// the corruption and integrity reports of a damaged stream.
#pragma once

#include "model/model_types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

enum class TItemKind : std::uint8_t { None, Word, String, End, Attribute };

class TBinaryWordReader {
public:
    // Version: binary version index 0 (1.10, longs low word first, coordinates in mil words) .. 8 (2.70).
    TBinaryWordReader(std::string_view Bytes, int Version)
        : Bytes(Bytes)
        , Version(Version)
    {
    }

    // Loads the first block; false (a read error reported) when the file holds no whole block.
    bool Start() { return LoadBlock(0); }

    // The kind of the next item, without taking it; fillers are passed over.
    TItemKind NextItemKind();
    // The code of the attribute item that NextItemKind found.
    int PeekAttributeCode() const { return WordAt(Position) & 0xFF; }
    // The next word as it stands.
    std::uint16_t Take();

    // Typed reads: an item of another kind is reported as corrupt and gives 0 or "".
    std::uint16_t ReadWord();
    std::int32_t ReadLong();
    TCoord ReadCoordinate();
    std::string ReadString();
    double ReadReal();
    bool ReadFlag() { return ReadWord() != 0; }
    std::uint8_t ReadByte() { return static_cast<std::uint8_t>(ReadWord() & 0xFF); }

    // "File Corruption Error" once, and AbortRequested.
    void Corrupt();
    bool Failed() const;

protected:
    std::uint16_t WordAt(std::size_t Index) const;
    bool LoadBlock(std::size_t Start);

    std::string_view Bytes;
    int Version;
    std::size_t BlockStart = 0;
    std::size_t Position = 0;
    bool HaveBlock = false;
    bool EndSeen = false;
    bool IntegrityReported = false;
};
