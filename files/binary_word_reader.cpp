// The word stream of binary board files: blocks of 2,048 words, fillers, tags and typed items.
#include "files/binary_word_reader.h"

#include "files/binary_format.h"
#include "services/confirmations.h"
#include "services/services.h"

// Cuts the file into blocks and hands out its words as typed items. NextItemKind looks at the next
// item without taking it, the typed reads check that kind, and Take moves on, loading the next
// block when one is used up. Failure is the shared AbortRequested flag, so an abort set elsewhere
// also stops reading, and later reads give 0 or empty text.
bool TBinaryWordReader::Failed() const
{
    return AbortRequested;
}

// Words are stored low byte first: the bytes 34 12 give 0x1234.
std::uint16_t TBinaryWordReader::WordAt(std::size_t Index) const
{
    const std::size_t Offset = BlockStart + 2 * Index;
    return static_cast<std::uint16_t>(
        static_cast<unsigned char>(Bytes[Offset]) | static_cast<unsigned char>(Bytes[Offset + 1]) << 8);
}

bool TBinaryWordReader::LoadBlock(std::size_t Start)
{
    // Only whole blocks of 4096 bytes count: in a file of 5000 bytes the second block fails.
    if (Start + BinaryBlockBytes > Bytes.size()) {
        // The file ended before its end word (a short or missing block).
        HaveBlock = false;
        if (!AbortRequested) {
            SetIOResult(io_ReadError);
            CheckIOResultIgnoreDenied();
        }
        AbortRequested = true;
        return false;
    }
    BlockStart = Start;
    Position = 0;
    HaveBlock = true;
    return true;
}

std::uint16_t TBinaryWordReader::Take()
{
    if (!HaveBlock)
        return 0;
    const std::uint16_t W = WordAt(Position);
    // The next block is loaded as soon as the last word is taken, so Position is always a valid
    // index while HaveBlock holds.
    if (++Position == BinaryBlockWords)
        LoadBlock(BlockStart + BinaryBlockBytes);
    return W;
}

TItemKind TBinaryWordReader::NextItemKind()
{
    if (EndSeen || !HaveBlock)
        return TItemKind::None;
    for (;;) {
        std::uint16_t W = WordAt(Position);
        const int High = W >> 8;
        if (High == 0xA0) {
            const std::size_t First = Position;
            // Fillers count as such only when they run to the end of the block. The bound keeps
            // Position on the block's last word.
            while ((WordAt(Position) >> 8) == 0xA0 && Position < BinaryBlockWords - 1)
                ++Position;
            if ((WordAt(Position) >> 8) == 0xA0) {
                if (!LoadBlock(BlockStart + BinaryBlockBytes))
                    return TItemKind::None;
                continue;
            }
            // A data word with a filler's high byte: taken as data.
            if (!IntegrityReported)
                ShowDataIntegrityRecovering();
            IntegrityReported = true;
            Position = First;
            return TItemKind::Word;
        }
        if (High == 0xA1)
            return TItemKind::String;
        if (High == 0xA2) {
            // End is returned once; later calls give None.
            EndSeen = true;
            return TItemKind::End;
        }
        if (High == 0xA3)
            return (W & 0xFF) < BinaryAttributeCount ? TItemKind::Attribute : TItemKind::None;
        return TItemKind::Word;
    }
}

// The end word met inside a record is damage too: the load must not fail without a word.
void TBinaryWordReader::Corrupt()
{
    if (!AbortRequested)
        ShowFileCorruptionError();
    AbortRequested = true;
}

std::uint16_t TBinaryWordReader::ReadWord()
{
    if (Failed())
        return 0;
    if (NextItemKind() != TItemKind::Word) {
        Corrupt();
        return 0;
    }
    return Take();
}

std::int32_t TBinaryWordReader::ReadLong()
{
    if (Failed())
        return 0;
    if (NextItemKind() != TItemKind::Word) {
        Corrupt();
        return 0;
    }
    // Only the first word's kind is checked, as the second may look like a tag. The words 1 and 2
    // give 0x00020001 in 1.10 and 0x00010002 later.
    const std::uint32_t First = Take();
    const std::uint32_t Second = Take();
    const std::uint32_t Value = Version == bv_110 ? (Second << 16 | First) : (First << 16 | Second);
    return static_cast<std::int32_t>(Value);
}

TCoord TBinaryWordReader::ReadCoordinate()
{
    return Version == bv_110 ? static_cast<std::int16_t>(ReadWord()) : ReadLong();
}

std::string TBinaryWordReader::ReadString()
{
    if (Failed())
        return {};
    if (NextItemKind() != TItemKind::String) {
        Corrupt();
        return {};
    }
    // The tag's low byte is the length. Characters come two to a word, low byte first, so a length
    // of 3 takes two words and drops the last high byte.
    const std::size_t Length = Take() & 0xFF;
    std::string Text;
    Text.reserve(Length);
    for (std::size_t I = 0; I < Length && !Failed(); I += 2) {
        const std::uint16_t W = Take();
        Text.push_back(static_cast<char>(W & 0xFF));
        if (I + 1 < Length)
            Text.push_back(static_cast<char>(W >> 8));
    }
    return Text;
}

double TBinaryWordReader::ReadReal()
{
    const std::string Text = ReadString();
    if (Failed())
        return 0.0;
    const auto Value = ParseBinaryReal(Text);
    if (!Value) {
        Corrupt();
        return 0.0;
    }
    return *Value;
}
