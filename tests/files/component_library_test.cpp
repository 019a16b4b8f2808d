// Component libraries: the file layout, pattern round trips, the index operations, the guarded writes
// and the converters of the two older formats.
#include "tests/files/files_fixture.h"

#include "files/component_library.h"
#include "files/file_services.h"
#include "files/library_converters.h"
#include "files/library_format.h"
#include "model/containers.h"
#include "model/extents.h"
#include "model/units.h"
#include "services/name_lists.h"
#include "tests/support/pipe_watch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

// These tests write component libraries to files, read them back and compare bytes, index slots
// and decoded primitives. A library is a header record, a fixed number of index slots and then the
// primitive records that the slots point to by record number. The fixture creates libraries
// through the user command and supplies a turned bottom-side component. Files in older formats are
// built byte by byte and opened through OpenComponentLibrary, which converts them once the queued
// answers agree. Open libraries hang on the global list OpenLibraries.
class LibraryTest : public FilesTest {
protected:
    void TearDown() override
    {
        // The list of open libraries is global, so it is emptied before the base fixture is torn
        // down and cannot reach the next test.
        CloseAllComponentLibraries();
        FilesTest::TearDown();
    }

    // A new, empty library through the Create command's own path.
    TComponentLibrary* NewLibrary(const std::string& Name = "parts.lib")
    {
        // The answer is queued before the command runs, because the command asks for the file
        // name. The new library is then the head of OpenLibraries, which is why the head is
        // returned.
        Services->AnswerFile(PathOf(Name));
        CreateComponentLibrary();
        return OpenLibraries;
    }

    // A bottom-side component turned by 90 degrees with one pad, one track, one arc and one string.
    TComponent* BottomComponent()
    {
        OpenBoard();
        TComponent C;
        CopyComponentDefaults(&C);
        C.Layer = BottomLayer;
        C.Rotation = 90;
        C.RefX = MilToUnits(1000);
        C.RefY = MilToUnits(2000);
        C.Pattern = "TEST";
        TComponent* Made = AddComponent(C);
        Made->Rotation = 90; // a new record starts at rotation 0
        TPad P;
        CopyPadDefaults(&P);
        P.Layer = BottomLayer;
        P.X = MilToUnits(1000);
        P.Y = MilToUnits(2100); // 100 mil "up" after turning by 90: 100 mil along +X at rotation 0
        P.TopXSize = MilToUnits(60);
        P.BottomXSize = MilToUnits(80);
        P.TopShape = ShapeRound;
        P.BottomShape = ShapeRectangle;
        P.Rotation = 90;
        P.Designator = "1";
        InsertComponentPad(NewPad(P), Made);
        TTrack T;
        CopyTrackDefaults(&T);
        T.Layer = BottomOverlayLayer;
        T.X1 = MilToUnits(1000);
        T.Y1 = MilToUnits(2000);
        T.X2 = MilToUnits(900);
        T.Y2 = MilToUnits(2000);
        T.Width = MilToUnits(10);
        InsertComponentTrack(NewTrack(T), Made);
        return Made;
    }
};

TEST(LibraryFormat, Real48RoundTripsAndKnownBytes)
{
    for (double V : { 0.0, 1.0, -1.0, 0.5, 90.0, 270.0, 359.5, 1e-30, 123456.75, -0.1 }) {
        std::uint8_t B[6];
        EncodeReal48(V, B);
        // The tolerance is relative to the value, so for 0.0 it is zero as well and the value must
        // come back exactly.
        EXPECT_NEAR(DecodeReal48(B), V, std::fabs(V) * 1e-11) << V;
    }
    std::uint8_t One[6];
    EncodeReal48(1.0, One);
    EXPECT_EQ(One[0], 129); // 2^0 with the bias of 129, no fraction bits
    for (int I = 1; I < 6; ++I)
        EXPECT_EQ(One[I], 0);
    std::uint8_t Minus[6];
    EncodeReal48(-2.0, Minus);
    // -2.0 is 2^1, so the exponent byte is 129 + 1 = 130. The sign is the top bit of the last
    // byte, and the fraction is empty.
    EXPECT_EQ(Minus[0], 130);
    EXPECT_EQ(Minus[5], 0x80);
}

TEST(LibraryFormat, StringsTakeOneChunkPer32CharactersPlusOne)
{
    struct Row {
        std::size_t Length;
        std::size_t Records;
    };
    // The count is one leading record plus Length / 32 + 1 chunks: 31 gives 1 + 1 = 2, 32 gives 1
    // + 2 = 3, and 254 gives 1 + 8 = 9.
    for (Row R : { Row { 0, 2 }, Row { 31, 2 }, Row { 32, 3 }, Row { 33, 3 }, Row { 254, 9 } }) {
        TStringPrim S;
        S.Text = std::string(R.Length, 'x');
        S.Rotation = 44.6;
        auto Out = EncodeLibraryString(S, 0, 0);
        EXPECT_EQ(Out.size(), R.Records) << R.Length;
        EXPECT_EQ(GetInt16(Out[0], 24), static_cast<std::int16_t>(R.Length));
        EXPECT_EQ(LibraryContinuationCount(Out[0]), static_cast<int>(R.Records - 1));
        EXPECT_EQ(DecodeReal48(Out[0].data() + 18), 45.0); // whole degrees
        if (R.Length == 32) {
            EXPECT_EQ(Out[2], TLibraryRecord {}); // exactly 32: an all-zero chunk follows
        }
    }
}

TEST(LibraryFormat, PadAndViaRecordsHoldTheirFieldsWhereTheFormatSays)
{
    TPad P;
    P.Designator = "12";
    P.PlaneConnection = 3;
    auto Pad = EncodeLibraryPad(P, 0, 0);
    ASSERT_EQ(Pad.size(), 3u);
    // The designator is stored as a length byte followed by its characters, in the second of the
    // pad's three records.
    EXPECT_EQ(Pad[1][0], 2);
    EXPECT_EQ(Pad[1][1], '1');
    EXPECT_EQ(Pad[1][2], '2');
    EXPECT_EQ(GetInt16(Pad[1], 9), 3);
    P.TopShape = ShapeVirtual;
    // A virtual pad produces no records at all, so a writer must cope with an empty result.
    EXPECT_TRUE(EncodeLibraryPad(P, 0, 0).empty());
    TVia V;
    V.LayerPair = 3;
    auto Via = EncodeLibraryVia(V, 0, 0);
    EXPECT_EQ(Via[0][22], 3);
    EXPECT_EQ(GetInt16(Via[0], 20), 1);
    EXPECT_EQ(GetInt16(Via[0], 2), 0);
}

TEST_F(LibraryTest, ANewLibraryIsTheHeaderAndTwoThousandFreeSlots)
{
    TComponentLibrary* L = NewLibrary();
    ASSERT_NE(L, nullptr);
    std::string Bytes = ReadFile(L->FileName);
    // 64032 bytes are 2001 records of 32: one header and 2000 index slots. After the 16 characters
    // of the signature every byte is zero, and a zero slot is a free one.
    EXPECT_EQ(Bytes.size(), 64032u);
    EXPECT_EQ(Bytes.substr(0, 16), "KESTRA PCBLIB 22");
    EXPECT_EQ(Bytes.find_first_not_of('\0', 16), std::string::npos);
    EXPECT_EQ(L->Capacity, 2000);
    EXPECT_EQ(L->LastUsed, 0);
}

TEST_F(LibraryTest, ABottomSideTurnedPartIsStoredTopSideAtRotationZeroAndTheBoardKeepsIt)
{
    TComponentLibrary* L = NewLibrary();
    TComponent* C = BottomComponent();
    // A copy is taken because the write has to turn and mirror the geometry for the file, and the
    // board's pad must show no trace of it.
    TPad Before = *C->PadList;
    ASSERT_TRUE(WriteComponentToLibrary(L, C, "TEST"));
    // The board's component did not move.
    EXPECT_EQ(C->PadList->X, Before.X);
    EXPECT_EQ(C->PadList->Layer, BottomLayer);
    EXPECT_EQ(C->Rotation, 90);
    EXPECT_EQ(C->Layer, BottomLayer);

    TVia* Vias;
    TPad* Pads;
    TTrack* Tracks;
    TFill* Fills;
    TArc* Arcs;
    TStringPrim* Strings;
    ASSERT_TRUE(FindLibraryComponent(Vias, Pads, Tracks, Fills, Arcs, Strings, "TEST"));
    ASSERT_NE(Pads, nullptr);
    // Mirrored in X, then turned back by 90 degrees: (0, 100) -> (0, 100) -> (100, 0).
    EXPECT_EQ(Pads->X, MilToUnits(100));
    EXPECT_EQ(Pads->Y, 0);
    EXPECT_EQ(Pads->Layer, TopLayer);
    // Changing sides swaps the pad's two faces: the bottom's rectangle of 80 mil becomes the top,
    // and the round top of 60 mil becomes the bottom.
    EXPECT_EQ(Pads->TopShape, ShapeRectangle);
    EXPECT_EQ(Pads->TopXSize, MilToUnits(80));
    EXPECT_EQ(Pads->BottomXSize, MilToUnits(60));
    EXPECT_EQ(Pads->Designator, "1");
    ASSERT_NE(Tracks, nullptr);
    EXPECT_EQ(Tracks->Layer, TopOverlayLayer);
    // From the reference point 100 mil along -X on the board: mirrored to +X, turned back to -Y.
    EXPECT_EQ(Tracks->X1, 0);
    EXPECT_EQ(Tracks->X2, 0);
    // The track's ends are compared through min and max, so the check does not depend on which end
    // comes first.
    EXPECT_EQ(std::min(Tracks->Y1, Tracks->Y2), MilToUnits(-100));
    EXPECT_EQ(std::max(Tracks->Y1, Tracks->Y2), 0);
    // The lists filled by FindLibraryComponent belong to the caller, who frees them.
    TLibraryPatternLists Lists { Vias, Pads, Tracks, Fills, Arcs, Strings };
    FreeLibraryPatternLists(Lists);
}

TEST_F(LibraryTest, ReplacingAPatternAppendsAndSwitchesItsSlotOnlyAfterTheWrite)
{
    TComponentLibrary* L = NewLibrary();
    TComponent* C = BottomComponent();
    ASSERT_TRUE(WriteComponentToLibrary(L, C, "TEST"));
    const std::size_t FirstSize = ReadFile(L->FileName).size();
    ASSERT_TRUE(WriteComponentToLibrary(L, C, "TEST"));
    std::string Bytes = ReadFile(L->FileName);
    EXPECT_GT(Bytes.size(), FirstSize); // the old records stay, unreferenced
    EXPECT_EQ(FindLibraryEntry(L, "TEST"), 1);
    // The replacement takes over slot 1, so slot 2 must still be free.
    EXPECT_FALSE(IsLibrarySlotUsed(GetLibraryEntry(L, 2)));
    // FirstRecord counts 32-byte records from the start of the file. The second copy begins where
    // the file ended before, so its number is the old size divided by 32.
    EXPECT_EQ(GetLibraryEntry(L, 1).FirstRecord, FirstSize / LibraryRecordSize);
    // A new library object reading the same file sees the same index.
    CloseAllComponentLibraries();
    TComponentLibrary* Again = OpenComponentLibrary(PathOf("parts.LIB"));
    ASSERT_NE(Again, nullptr);
    EXPECT_EQ(FindLibraryEntry(Again, "TEST"), 1);
}

TEST_F(LibraryTest, RenameDeleteAndNamesOfThirteenCharacters)
{
    TComponentLibrary* L = NewLibrary();
    ASSERT_TRUE(WriteComponentToLibrary(L, BottomComponent(), "DIP14"));
    // Renaming a pattern to its own name succeeds and must not be refused as a duplicate.
    EXPECT_TRUE(RenameLibraryComponent(L, "DIP14", "DIP14"));
    EXPECT_EQ(FindLibraryEntry(L, "DIP14"), 1);
    EXPECT_TRUE(RenameLibraryComponent(L, "DIP14", "DIP-14-300MIL"));
    // The index keeps 12 characters, so the thirteenth is lost on storing. The search does not
    // shorten its argument, which is why the full name is no longer found.
    EXPECT_EQ(FindLibraryEntry(L, "DIP-14-300MI"), 1);
    EXPECT_EQ(FindLibraryEntry(L, "DIP-14-300MIL"), 0);
    ASSERT_TRUE(ListLibraryComponents(L));
    EXPECT_EQ(GetNameListCount(), 1);
    EXPECT_EQ(GetNameListItem(1), "DIP-14-300MI");
    EXPECT_TRUE(DeleteLibraryComponent(L, "DIP-14-300MI"));
    EXPECT_EQ(FindLibraryEntry(L, "DIP-14-300MI"), 0);
    // The first deletion freed the slot, so a second one finds nothing and reports failure.
    EXPECT_FALSE(DeleteLibraryComponent(L, "DIP-14-300MI"));
}

TEST_F(LibraryTest, FullReadOnlyAndOverlongLibrariesAreRefusedUntouched)
{
    TComponentLibrary* L = NewLibrary();
    TComponent* C = BottomComponent();
    // Every slot in use.
    {
        std::string Bytes = ReadFile(L->FileName);
        for (int Slot = 1; Slot <= 2000; ++Slot) {
            // A primitive count of 0 still makes a used slot as long as the entry is named, so
            // these 2000 entries fill the index without any data records.
            TLibraryIndexEntry E { "P" + std::to_string(Slot), 0, 5 };
            TLibraryRecord R = EncodeIndexEntry(E);
            std::memcpy(Bytes.data() + Slot * LibraryRecordSize, R.data(), LibraryRecordSize);
        }
        WriteFile(L->FileName, Bytes);
    }
    // The slots were changed behind the open library's back, so it is closed and opened again to
    // read the index from the file.
    CloseAllComponentLibraries();
    L = OpenComponentLibrary(PathOf("parts.LIB"));
    ASSERT_NE(L, nullptr);
    std::string Before = ReadFile(L->FileName);
    EXPECT_FALSE(WriteComponentToLibrary(L, C, "NEW"));
    EXPECT_EQ(ReadFile(L->FileName), Before);
    EXPECT_EQ(Messages().back(), "This Library is Full");

    // Records past what an index entry can name.
    TComponentLibrary* Long = NewLibrary("long.lib");
    // Growing the file leaves the index empty, so only the length can cause the refusal. The next
    // record would be number 65535.
    std::filesystem::resize_file(Long->FileName, std::uintmax_t(0xFFFF) * LibraryRecordSize);
    const auto LongSize = std::filesystem::file_size(Long->FileName);
    EXPECT_FALSE(WriteComponentToLibrary(Long, C, "NEW"));
    EXPECT_EQ(std::filesystem::file_size(Long->FileName), LongSize);
    EXPECT_EQ(FindLibraryEntry(Long, "NEW"), 0);

    TComponentLibrary* Locked = NewLibrary("locked.lib");
    std::filesystem::permissions(Locked->FileName, std::filesystem::perms::owner_read);
    std::string LockedBefore = ReadFile(Locked->FileName);
    EXPECT_FALSE(WriteComponentToLibrary(Locked, C, "NEW"));
    EXPECT_EQ(ReadFile(Locked->FileName), LockedBefore);
    // Full permissions are restored so that the file can be removed afterwards.
    std::filesystem::permissions(Locked->FileName, std::filesystem::perms::owner_all);
}

TEST_F(LibraryTest, OpeningTwiceAndTheSettingsListOrder)
{
    TComponentLibrary* A = NewLibrary("a.lib");
    TComponentLibrary* B = NewLibrary("b.lib");
    EXPECT_EQ(OpenLibraries, B);
    // A library that is already open is not opened a second time; the call returns null and the
    // list keeps its two entries.
    EXPECT_EQ(OpenComponentLibrary(A->FileName), nullptr);
    TTextLines Lines;
    TransferLibraryList(true, Lines);
    // The first line holds the number of libraries, and one line for each of the two follows.
    ASSERT_EQ(Lines.Lines.size(), 3u);
    EXPECT_EQ(Lines.Lines[0], "2");
    CloseAllComponentLibraries();
    TransferLibraryList(false, Lines);
    ASSERT_NE(OpenLibraries, nullptr);
    // Read back, the earlier library heads the list.
    EXPECT_EQ(OpenLibraries->FileName, PathOf("a.LIB"));
    // A save and a load therefore turn the list round: b, a before, and a, b after.
    EXPECT_EQ(OpenLibraries->Next->FileName, PathOf("b.LIB"));
}

TEST_F(LibraryTest, AnUnknownFileIsRefusedWithItsMessage)
{
    WriteFile(PathOf("junk.lib"), std::string(64, 'j'));
    EXPECT_EQ(OpenComponentLibrary(PathOf("junk.lib")), nullptr);
    EXPECT_EQ(Messages().back(), "Unrecognised Library File Format");
    EXPECT_EQ(OpenLibraries, nullptr);
    // A named pipe as well, at once.
    ASSERT_TRUE(MakeNamedPipe(PathOf("pipe.lib")));
    // The watch starts before the open, and Stop then tells whether the open was held up on the
    // pipe.
    TPipeWatch Watch(PathOf("pipe.lib"));
    EXPECT_EQ(OpenComponentLibrary(PathOf("pipe.lib")), nullptr);
    EXPECT_FALSE(Watch.Stop()) << "the open waited on the pipe";
    EXPECT_EQ(Messages().back(), "Unrecognised Library File Format");
    EXPECT_EQ(OpenLibraries, nullptr);
}

TEST_F(LibraryTest, AVersion20LibraryHasFiveHundredSlots)
{
    // 501 records are the header and 500 slots, so the first data record, appended below, is
    // number 501.
    std::string Bytes(501 * LibraryRecordSize, '\0');
    std::memcpy(Bytes.data(), LibraryMagic20, 16);
    // The entry has one primitive starting at record 501. It goes into slot 3 with the slots
    // before it free, so the search has to pass over gaps and return the slot number, not a
    // running count.
    TLibraryIndexEntry E { "R0805", 1, 501 };
    TLibraryRecord R = EncodeIndexEntry(E);
    std::memcpy(Bytes.data() + 3 * LibraryRecordSize, R.data(), LibraryRecordSize);
    TTrack T;
    T.Layer = TopOverlayLayer;
    T.X2 = MilToUnits(50);
    T.Width = MilToUnits(8);
    TLibraryRecord Data = EncodeLibraryTrack(T, 0, 0)[0];
    Bytes.append(reinterpret_cast<const char*>(Data.data()), LibraryRecordSize);
    WriteFile(PathOf("old20.lib"), Bytes);
    TComponentLibrary* L = OpenComponentLibrary(PathOf("old20.lib"));
    ASSERT_NE(L, nullptr);
    EXPECT_EQ(L->Capacity, 500);
    EXPECT_EQ(FindLibraryEntry(L, "R0805"), 3);
    TLibraryPatternLists Lists;
    ASSERT_TRUE(
        ReadLibraryComponent(L, Lists.Vias, Lists.Pads, Lists.Tracks, Lists.Fills, Lists.Arcs, Lists.Strings, "R0805"));
    ASSERT_NE(Lists.Tracks, nullptr);
    EXPECT_EQ(Lists.Tracks->X2, MilToUnits(50));
    FreeLibraryPatternLists(Lists);
}

TEST(LibraryConverterRules, QuadrantsOrientationsAndLayers)
{
    struct Row {
        int Mask;
        double Start, End;
        bool Second;
    };
    // Bit 0 stands for 0 to 90 degrees, bit 1 for 90 to 180, bit 2 for 180 to 270 and bit 3 for
    // 270 to 360. Neighbouring quadrants join into one arc, also across zero: 9 is bits 0 and 3,
    // giving 270 to 90. Masks 5 and 10 hold opposite quadrants, which one arc cannot cover, so
    // Start and End describe the first and Second asks for another.
    for (Row R : { Row { 0, 0, 0, false }, Row { 1, 0, 90, false }, Row { 3, 0, 180, false }, Row { 9, 270, 90, false },
             Row { 11, 270, 180, false }, Row { 15, 0, 360, false }, Row { 5, 0, 90, true },
             Row { 10, 90, 180, true } }) {
        TQuadrantArcs Q = QuadrantsToAngles(static_cast<std::uint8_t>(R.Mask));
        EXPECT_EQ(Q.Start, R.Start) << R.Mask;
        EXPECT_EQ(Q.End, R.End) << R.Mask;
        EXPECT_EQ(Q.Second, R.Second) << R.Mask;
    }
    double Rotation = 0;
    bool Mirrored = false;
    DecodeOldOrientation(0x21, Rotation, Mirrored);
    EXPECT_EQ(Rotation, 270);
    EXPECT_TRUE(Mirrored);
    DecodeOldOrientation(0x12, Rotation, Mirrored);
    EXPECT_EQ(Rotation, 180);
    EXPECT_TRUE(Mirrored);
    EXPECT_EQ(OldLayerToLayer(5), 15);
    EXPECT_EQ(OldLayerToLayer(13), 34);
    // A layer number outside the old range falls back to layer 1.
    EXPECT_EQ(OldLayerToLayer(200), 1);
}

// Little-endian 16-bit fields of hand-built old records.
void Put16(std::string& Bytes, std::size_t At, int V)
{
    // The low byte goes first: 501 is 0x1F5 and is stored as F5 01. The bytes are overwritten in
    // place, so the string must already be long enough.
    Bytes[At] = static_cast<char>(V & 0xFF);
    Bytes[At + 1] = static_cast<char>((V >> 8) & 0xFF);
}

TEST_F(LibraryTest, AVersion10LibraryConvertsItsOnlyUsedEntryIntoSlotOne)
{
    // The old format uses records of 16 bytes. The header and 500 index records come first, so
    // data starts at record 501, and the last two records here are the pad's.
    std::string Old(503 * 16, '\0');
    std::memcpy(Old.data(), "KESTRA PCBLIB 10", 16);
    // The third index entry: a pad and a string.
    std::memcpy(Old.data() + 3 * 16, "SIP1", 4);
    // An old index entry holds the primitive count at byte 12 and the first record number at byte
    // 14.
    Put16(Old, 3 * 16 + 12, 2);
    Put16(Old, 3 * 16 + 14, 501);
    std::size_t Pad = 501 * 16;
    // Kind 3 is a pad. The values that follow are the layer, X 100, sizes 60 by 40, hole 32 and
    // shape 2, which must come out as a rectangle. The second record holds the designator behind
    // its length byte.
    Put16(Old, Pad + 0, 3);
    Put16(Old, Pad + 2, 34);
    Put16(Old, Pad + 4, 100);
    Put16(Old, Pad + 8, 60);
    Put16(Old, Pad + 10, 40);
    Put16(Old, Pad + 12, 32);
    Put16(Old, Pad + 14, 2);
    Old[Pad + 16] = 1;
    Old[Pad + 17] = '1';
    // The string needs two more records, and the file has to grow before they are written at
    // record 503.
    Old.append(32, '\0');
    std::size_t Str = 503 * 16;
    // Kind 6 is a string, with the rotation of 90 at byte 12 and the length of 3 at byte 14. The
    // characters start in the next record.
    Put16(Old, Str + 0, 6);
    Put16(Old, Str + 2, 17);
    Put16(Old, Str + 8, 60);
    Put16(Old, Str + 12, 90);
    Put16(Old, Str + 14, 3);
    std::memcpy(Old.data() + Str + 16, "ABC", 3);
    WriteFile(PathOf("old10.lib"), Old);

    // The answers are queued in advance: Yes to the conversion, then the name of the new library.
    Services->AnswerMessage(id_Yes);
    Services->AnswerFile(PathOf("new.lib"));
    TComponentLibrary* L = OpenComponentLibrary(PathOf("old10.lib"));
    ASSERT_NE(L, nullptr);
    EXPECT_EQ(L->FileName, PathOf("new.LIB"));
    EXPECT_EQ(L->Capacity, 2000);
    // Free slots are not carried over, so the entry moves from slot 3 to slot 1.
    EXPECT_EQ(FindLibraryEntry(L, "SIP1"), 1);
    EXPECT_EQ(GetLibraryEntry(L, 1).PrimitiveCount, 2);
    EXPECT_EQ(ReadFile(PathOf("old10.lib")), Old);
    // The working file must be gone once the conversion has succeeded.
    EXPECT_FALSE(std::filesystem::exists(PathOf("LIB.$$$")));
    TLibraryPatternLists Lists;
    ASSERT_TRUE(
        ReadLibraryComponent(L, Lists.Vias, Lists.Pads, Lists.Tracks, Lists.Fills, Lists.Arcs, Lists.Strings, "SIP1"));
    ASSERT_NE(Lists.Pads, nullptr);
    EXPECT_EQ(Lists.Pads->X, MilToUnits(100));
    EXPECT_EQ(Lists.Pads->TopYSize, MilToUnits(40));
    EXPECT_EQ(Lists.Pads->BottomShape, ShapeRectangle);
    EXPECT_EQ(Lists.Pads->HoleSize, MilToUnits(32));
    ASSERT_NE(Lists.Strings, nullptr);
    EXPECT_EQ(Lists.Strings->Text, "ABC");
    EXPECT_EQ(Lists.Strings->Rotation, 90);
    FreeLibraryPatternLists(Lists);
}

TEST_F(LibraryTest, APcb4LibraryConvertsArcsPadsAndVias)
{
    // This format has 16-byte records too, but an index entry takes two of them. Record 0 is the
    // header and records 1 to 400 are the index, so data starts at record 401.
    std::string Old(401 * 16, '\0');
    Old[2] = 13;
    std::memcpy(Old.data() + 3, "PCB 4 LIBRARY", 13);
    // Entry 1 (records 1 and 2): an arc over two opposite quadrants, a pad and a via.
    Old[16 + 2] = 4;
    std::memcpy(Old.data() + 16 + 3, "TO92", 4);
    // Counted from the start of the entry, the count of 3 is at byte 18 and the first record at
    // byte 20, both in the entry's second record.
    Put16(Old, 16 + 18, 3);
    Put16(Old, 16 + 20, 401);
    // The four records are one for the arc, two for the pad and one for the via. The byte at
    // offset 1 tells the kind: 1, 3 and 8.
    std::string Data(4 * 16, '\0');
    Data[0] = 7; // old layer 7: top overlay
    Data[1] = 1;
    Put16(Data, 6, 50);
    // Mask 5 sets the first and third quadrants, which do not touch, so the converter has to write
    // two arcs.
    Data[8] = 5;
    Data[9] = 10;
    Data[16 + 0] = 1;
    Data[16 + 1] = 3;
    Put16(Data, 16 + 6, 60);
    // A Y size of 40 is stored on purpose, to show that a round pad ignores it.
    Put16(Data, 16 + 8, 40);
    Data[16 + 12] = 1;
    Data[16 + 13] = 6;
    Data[32 + 2] = 1;
    Data[32 + 3] = 'E';
    Data[48 + 1] = 8;
    // 255 fills the byte, so the converter has to read it as unsigned; as a signed value it would
    // be -1.
    Data[48 + 6] = static_cast<char>(255);
    Put16(Data, 48 + 10, 28);
    Old += Data;
    WriteFile(PathOf("pcb4.lib"), Old);

    Services->AnswerMessage(id_Yes);
    Services->AnswerFile(PathOf("conv.lib"));
    TComponentLibrary* L = OpenComponentLibrary(PathOf("pcb4.lib"));
    ASSERT_NE(L, nullptr);
    EXPECT_EQ(GetLibraryEntry(L, 1).PrimitiveCount, 4); // the split arc counts twice
    TLibraryPatternLists Lists;
    ASSERT_TRUE(
        ReadLibraryComponent(L, Lists.Vias, Lists.Pads, Lists.Tracks, Lists.Fills, Lists.Arcs, Lists.Strings, "TO92"));
    int Arcs = 0;
    for (TArc* A = Lists.Arcs; A; A = static_cast<TArc*>(A->Next)) {
        ++Arcs;
        EXPECT_EQ(A->Layer, TopOverlayLayer);
        EXPECT_EQ(A->Width, MilToUnits(10));
    }
    EXPECT_EQ(Arcs, 2);
    ASSERT_NE(Lists.Pads, nullptr);
    EXPECT_EQ(Lists.Pads->TopXSize, MilToUnits(60));
    EXPECT_EQ(Lists.Pads->TopYSize, MilToUnits(60)); // shape code 1: round, Y follows X
    EXPECT_EQ(Lists.Pads->PlaneConnection, 3); // plane code 6
    EXPECT_EQ(Lists.Pads->Designator, "E");
    ASSERT_NE(Lists.Vias, nullptr);
    EXPECT_EQ(Lists.Vias->LayerPair, 0);
    EXPECT_EQ(Lists.Vias->Diameter, MilToUnits(255));
    FreeLibraryPatternLists(Lists);
}

// Entries whose record counts run past the end of the file (a damaged index) stop there: what the
// file holds is converted and the short entries are named, once, one a line.
TEST_F(LibraryTest, OldLibrariesWhoseCountsRunPastTheEndStopThereAndNameTheEntry)
{
    struct TCase {
        std::string Old;
        std::string Short;
    };
    std::string V10(502 * 16, '\0');
    std::memcpy(V10.data(), "KESTRA PCBLIB 10", 16);
    // All twelve entries point at the same record and claim 32000 primitives, so every one of them
    // runs past the end. Twelve is more than the message lists: ten names appear and the other two
    // are counted.
    for (int E = 1; E <= 12; ++E) {
        const std::string Name = "P" + std::to_string(E);
        std::memcpy(V10.data() + E * 16, Name.data(), Name.size());
        Put16(V10, E * 16 + 12, 32000);
        Put16(V10, E * 16 + 14, 501);
    }
    Put16(V10, 501 * 16 + 0, 3); // one pad, then the end of the file
    Put16(V10, 501 * 16 + 8, 60);
    // A pad takes two records, and this adds the second, so exactly one whole pad fits before the
    // end.
    V10.append(16, '\0');
    std::string Pcb4(401 * 16, '\0');
    Pcb4[2] = 13;
    std::memcpy(Pcb4.data() + 3, "PCB 4 LIBRARY", 13);
    Pcb4[16 + 2] = 4;
    std::memcpy(Pcb4.data() + 16 + 3, "TO92", 4);
    Put16(Pcb4, 16 + 18, 32000);
    Put16(Pcb4, 16 + 20, 401);
    std::string Via(16, '\0');
    Via[1] = 8;
    Via[6] = 60;
    Pcb4 += Via;
    const TCase Cases[] = {
        { V10, "\nP1\nP2\nP3\nP4\nP5\nP6\nP7\nP8\nP9\nP10\n(2 more)" },
        { Pcb4, "\nTO92" },
    };
    int Made = 0;
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Short);
        const std::string Old = PathOf("short" + std::to_string(Made) + ".lib");
        const std::string New = PathOf("conv" + std::to_string(Made++) + ".lib");
        WriteFile(Old, Case.Old);
        // Earlier messages are dropped so that the count below covers this case alone.
        Services->Messages.clear();
        Services->AnswerMessage(id_Yes);
        Services->AnswerFile(New);
        TComponentLibrary* L = OpenComponentLibrary(Old);
        ASSERT_NE(L, nullptr);
        // The new entry holds the number of primitives actually converted, 1, and not the 32000
        // claimed by the old index.
        EXPECT_EQ(GetLibraryEntry(L, 1).PrimitiveCount, 1);
        const std::string Told = "The library " + Old
            + " ends inside these patterns; what the file holds of them was converted:" + Case.Short;
        int Seen = 0;
        for (const auto& M : Services->Messages)
            Seen += M.Text == Told;
        // Equality with 1 catches both a missing message and one repeated for each short entry.
        EXPECT_EQ(Seen, 1);
    }
}

// The converters read their old library only when it is a regular file: a named pipe is refused at once
// with the open's error, and no new library is written.
TEST_F(LibraryTest, AConverterGivenAPipeRefusesItAtOnce)
{
    ASSERT_TRUE(MakeNamedPipe(PathOf("old.lib")));
    const struct {
        const char* Converter;
        // Both converters take the old name and the new name and return success, so one loop can
        // call them directly, without the opening step and its questions.
        bool (*Convert)(const std::string&, const std::string&);
    } Cases[] = { { "version 1.0", ConvertVersion10Library }, { "PCB4", ConvertPcb4Library } };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Converter);
        TPipeWatch Watch(PathOf("old.lib"));
        EXPECT_FALSE(C.Convert(PathOf("old.lib"), PathOf("new.LIB")));
        EXPECT_FALSE(Watch.Stop()) << "the converter waited on the pipe";
        EXPECT_EQ(Messages().back(), "Invalid File Access");
        EXPECT_FALSE(std::filesystem::exists(PathOf("new.LIB")));
        // The flag is lowered so that one converter's refusal cannot stop the next one.
        AbortRequested = false;
    }
}

TEST_F(LibraryTest, ARefusedConversionOpensNothing)
{
    std::string Old(501 * 16, '\0');
    std::memcpy(Old.data(), "KESTRA PCBLIB 10", 16);
    WriteFile(PathOf("old.lib"), Old);
    // A file with other content stands by to show that a refused conversion writes nothing over
    // it.
    WriteFile(PathOf("other.LIB"), "unrelated");
    Services->AnswerMessage(id_No);
    EXPECT_EQ(OpenComponentLibrary(PathOf("old.lib")), nullptr);
    EXPECT_EQ(OpenLibraries, nullptr);
    EXPECT_EQ(ReadFile(PathOf("other.LIB")), "unrelated");
}

} // namespace

namespace {

TEST_F(LibraryTest, TheDefaultLibraryHoldsTheCommonFootprints)
{
    TComponentLibrary* L = OpenComponentLibrary(KDX_DEFAULT_LIBRARY);
    ASSERT_NE(L, nullptr);
    struct Row {
        const char* Name;
        int Pads;
        bool Through;
    };
    // Each row gives a pattern's name, its number of pads and whether the pads are drilled through
    // the board.
    for (Row R : { Row { "DIP14", 14, true }, Row { "SO8", 8, false }, Row { "QFP44", 44, false },
             Row { "SOT23", 3, false }, Row { "R0805", 2, false }, Row { "AXIAL0.4", 2, true },
             Row { "RAD0.1", 2, true }, Row { "HDR2X5", 10, true }, Row { "TO220", 3, true } }) {
        TLibraryPatternLists Lists;
        ASSERT_TRUE(ReadLibraryComponent(
            L, Lists.Vias, Lists.Pads, Lists.Tracks, Lists.Fills, Lists.Arcs, Lists.Strings, R.Name))
            << R.Name;
        int Pads = 0;
        std::vector<std::string> Numbers;
        for (TPad* P = Lists.Pads; P; P = static_cast<TPad*>(P->Next)) {
            ++Pads;
            // A drilled part needs a hole in every pad and the multi-layer, while a surface part
            // has no holes and lies on the top layer. A mixture within one pattern fails.
            EXPECT_EQ(P->HoleSize > 0, R.Through) << R.Name;
            EXPECT_EQ(P->Layer, R.Through ? MultiLayer : TopLayer) << R.Name;
            Numbers.push_back(P->Designator);
        }
        EXPECT_EQ(Pads, R.Pads) << R.Name;
        std::sort(Numbers.begin(), Numbers.end());
        // Sorting brings equal numbers together, and std::unique returns the end only if it found
        // no equal neighbours.
        EXPECT_EQ(std::unique(Numbers.begin(), Numbers.end()), Numbers.end()) << R.Name << ": pad numbers repeat";
        EXPECT_TRUE(Lists.Tracks || Lists.Arcs) << R.Name << " has an outline";
        FreeLibraryPatternLists(Lists);
    }
}

} // namespace
