// A test-only builder of binary board word streams, written from the format's own description (blocks of
// 2,048 little-endian words, tag words, the block rule) and apart from the production writer, so that
// fixtures of every version and damaged streams can be made item by item.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

class TWordStream {
public:
    // Version index 0 (1.10) .. 8 (2.70): 1.10 writes longs low word first and coordinates as mil words.
    explicit TWordStream(int Version)
        : Version(Version)
    {
    }

    int VersionIndex() const { return Version; }

    TWordStream& Word(std::int32_t V)
    {
        Reserve(1);
        return Put(static_cast<std::uint16_t>(V));
    }
    TWordStream& Long(std::int32_t V)
    {
        Reserve(2);
        const auto U = static_cast<std::uint32_t>(V);
        const auto High = static_cast<std::uint16_t>(U >> 16), Low = static_cast<std::uint16_t>(U);
        return Version == 0 ? Put(Low).Put(High) : Put(High).Put(Low);
    }
    // A coordinate or length: a long from 2.00 on, a signed mil word in 1.10.
    TWordStream& Coord(std::int32_t V) { return Version == 0 ? Word(V) : Long(V); }
    TWordStream& Str(std::string_view Text)
    {
        Reserve(1 + (Text.size() + 1) / 2);
        Put(static_cast<std::uint16_t>(0xA100 + Text.size()));
        for (std::size_t I = 0; I < Text.size(); I += 2) {
            std::uint16_t W = static_cast<unsigned char>(Text[I]);
            if (I + 1 < Text.size())
                W = static_cast<std::uint16_t>(W | static_cast<unsigned char>(Text[I + 1]) << 8);
            Put(W);
        }
        return *this;
    }
    // Any decimal form converts; the production writer's fixed exponent form is not needed to read.
    TWordStream& Real(double V)
    {
        char Text[64];
        std::snprintf(Text, sizeof Text, "%.17g", V);
        return Str(Text);
    }
    TWordStream& AttrWord(int Code, std::int32_t V)
    {
        Reserve(2);
        return Put(static_cast<std::uint16_t>(0xA300 + Code)).Put(static_cast<std::uint16_t>(V));
    }
    // A 32-bit attribute: two words high first, one signed word in 1.10.
    TWordStream& AttrLong(int Code, std::int32_t V)
    {
        if (Version == 0)
            return AttrWord(Code, V);
        Reserve(3);
        const auto U = static_cast<std::uint32_t>(V);
        return Put(static_cast<std::uint16_t>(0xA300 + Code))
            .Put(static_cast<std::uint16_t>(U >> 16))
            .Put(static_cast<std::uint16_t>(U));
    }
    TWordStream& End()
    {
        Reserve(1);
        return Put(0xA200);
    }
    // A word stored as it stands, with no block rule (for damaged streams).
    TWordStream& Raw(std::uint16_t W) { return Put(W); }
    // Fills the current block to its end.
    TWordStream& FinishBlock()
    {
        while (Words.size() % 2048 != 0)
            Put(0xA000);
        return *this;
    }

    std::size_t WordCount() const { return Words.size(); }
    std::uint16_t& At(std::size_t Index) { return Words[Index]; }

    // The file: whole blocks, the words after the last item filled.
    std::string Bytes() const
    {
        std::vector<std::uint16_t> All = Words;
        while (All.empty() || All.size() % 2048 != 0)
            All.push_back(0xA000);
        std::string Out;
        Out.reserve(All.size() * 2);
        for (std::uint16_t W : All) {
            Out.push_back(static_cast<char>(W & 0xFF));
            Out.push_back(static_cast<char>(W >> 8));
        }
        return Out;
    }

private:
    // An item goes into the current block only when one word stays free after it.
    void Reserve(std::size_t N)
    {
        const std::size_t Used = Words.size() % 2048;
        if (Used + N + 1 > 2048)
            FinishBlock();
    }
    TWordStream& Put(std::uint16_t W)
    {
        Words.push_back(W);
        return *this;
    }

    int Version;
    std::vector<std::uint16_t> Words;
};
