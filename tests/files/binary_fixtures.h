// Binary board fixtures made with the test word-stream builder: a "one of each" board in any version,
// built item by item so that tests can damage any one of them.
#pragma once

#include "files/binary_format.h"
#include "tests/files/word_stream_builder.h"

#include <functional>
#include <string>

// Lengths in mils: whole mil words in 1.10, internal units (1/10,000 mil) from 2.00 on.
inline std::int32_t MilsIn(int Version, std::int32_t Mils)
{
    // 60 mils stay 60 in 1.10 and become 600,000 later. The product fits 32 bits up to 214,748
    // mils.
    return Version == bv_110 ? Mils : Mils * 10'000;
}

// Hooks to change the stream at chosen places of the "one of each" board.
struct TFixtureEdits {
    // Runs after the free string and before the first free track. That "TH" track sets its own
    // width, layer and net, but any other attribute changed here stays as it is unless a later
    // record sets it.
    std::function<void(TWordStream&)> BeforeFreeTracks;
    // Runs inside the free pad's record, after its sizes and position and before its body, so an
    // attribute put here applies to that pad.
    std::function<void(TWordStream&)> InFreePads;
    // Runs after the view block and just before the closing "Z".
    std::function<void(TWordStream&)> BeforeEnd;
    bool WithView = true;
    // The index of the last vertex, not the count: 3 gives four vertices.
    int PolygonLastVertex = 3;
    // Goes into each shape word of the free pad: three of them from 2.50 on, one before.
    int FreePadShape = 2;
    int FillLayer = 28;
    int ViaLayerPair = 0;
};

// The closing part of a pad, after its attributes. From 2.70 it also holds the rotation (45), the
// solder mask expansion (4 mils) and, last, the relief entries (2). These values differ from the
// ones the reader gives older files, so the tests can tell read from default.
inline void PutPadBody(TWordStream& S, int Shape, const char* Designator)
{
    const int V = S.VersionIndex();
    if (V >= bv_250)
        S.Word(Shape).Word(Shape).Word(Shape);
    else
        S.Word(Shape);
    if (V >= bv_270)
        S.Real(45.0)
            .Coord(MilsIn(V, 4))
            .Coord(MilsIn(V, 1))
            .Coord(MilsIn(V, 12))
            .Coord(MilsIn(V, 11))
            .Coord(MilsIn(V, 13))
            .Word(2);
    S.Str(Designator);
}

inline void PutPadSizes(TWordStream& S, int Mils)
{
    const int V = S.VersionIndex();
    // Steps through the attribute codes, so the pad size codes must stay consecutive in the format
    // header.
    for (int Code = ba_PadTopX; Code <= ba_PadBottomY; ++Code)
        S.AttrLong(Code, MilsIn(V, Mils));
}

inline void PutStringBody(TWordStream& S, int X, int Y, const char* Text)
{
    const int V = S.VersionIndex();
    S.Coord(MilsIn(V, X)).Coord(MilsIn(V, Y)).Real(0.0);
    S.Coord(MilsIn(V, X)).Coord(MilsIn(V, Y)).Coord(MilsIn(V, X + 100)).Coord(MilsIn(V, Y + 60)).Str(Text);
}

// Connection is the number of a connection within the net, counted from 1, with 0 for none.
inline void PutTrackTail(TWordStream& S, int Connection)
{
    S.Word(Connection);
    if (S.VersionIndex() >= bv_270)
        S.Word(0);
}

// The board: component U1 (pattern DIP2) with a pad and a track; a polygon of four vertices (the second
// with an edge arc from 2.20); a free string; one track of each form (the last one locked); a fill, an arc,
// a via and a free pad; net GND with three nodes (the third names no pad) and two connections (the second
// to the dropped node); the view block.
inline TWordStream OneOfEachBoard(int V, const TFixtureEdits& E = {})
{
    TWordStream S(V);
    S.Str(BinaryVersionHeader(V));
    // Ten counts come before the records. The edits add records without raising them, and the
    // reader's tests still expect such streams to load.
    for (int Count : { 2, 6, 3, 1, 2, 1, 1, 1, 2, 3 })
        S.Long(Count);

    S.Str("M").Str("DIP2").Word(0);
    for (int Mils : { 1000, 1000, 900, 900, 1200, 1100 })
        S.Coord(MilsIn(V, Mils));
    S.Word(1).Word(1).Word(0);
    if (V >= bv_270)
        S.Word(1).Word(1).Real(90.0);
    S.AttrWord(ba_Layer, 17).AttrLong(ba_StringHeight, MilsIn(V, 60));
    PutStringBody(S, 1000, 1150, "U1");
    PutStringBody(S, 1000, 850, "LM358");
    // Lower-case tags belong to the component and upper-case ones to the board. A tag may have no
    // records behind it, as "a" and "f" here, and "E" closes the component.
    S.Str("a").Str("f").Str("p");
    PutPadSizes(S, 60);
    S.AttrLong(ba_PadHole, MilsIn(V, 28)).AttrWord(ba_Layer, 34);
    S.AttrLong(ba_PadX, MilsIn(V, 1000)).AttrLong(ba_PadY, MilsIn(V, 1000)).AttrWord(ba_Net, 1);
    PutPadBody(S, 1, "1");
    S.Str("x").Str("th").AttrWord(ba_Layer, 17).AttrLong(ba_TrackWidth, MilsIn(V, 10)).AttrWord(ba_Net, 0);
    // A horizontal track stores its two X values and then the Y they share; a vertical one stores
    // X and then its two Y values.
    S.Coord(MilsIn(V, 900)).Coord(MilsIn(V, 1200)).Coord(MilsIn(V, 900));
    PutTrackTail(S, 0);
    S.Str("tv").Str("t+").Str("t-").Str("tn").Str("v").Str("E");

    S.Str("G").AttrWord(ba_Layer, 1).AttrWord(ba_Net, 1);
    S.Word(1).Word(1).Word(0).Word(0);
    if (V >= bv_220)
        S.Word(1);
    if (V >= bv_260)
        S.Word(0);
    S.Coord(MilsIn(V, 20)).Coord(MilsIn(V, 10)).Word(E.PolygonLastVertex);
    // Gives (2000,2000), (2100,2000), (2000,2100) and (2100,2100) for the usual four vertices.
    for (int I = 0; I <= E.PolygonLastVertex; ++I)
        S.Coord(MilsIn(V, 2000 + 100 * (I % 2))).Coord(MilsIn(V, 2000 + 100 * (I / 2)));
    if (V >= bv_220) {
        // One flag for each vertex comes first, then the arc data for the flagged ones, here just
        // vertex 1.
        for (int I = 0; I <= E.PolygonLastVertex; ++I)
            S.Word(I == 1 ? 1 : 0);
        S.AttrWord(ba_Layer, 1);
        S.Coord(MilsIn(V, 2100)).Coord(MilsIn(V, 2050)).Coord(MilsIn(V, 50)).Real(270.0).Real(90.0);
        S.Coord(MilsIn(V, 10)).Word(0);
    }

    S.Str("X").AttrWord(ba_Layer, 17).AttrLong(ba_StringHeight, MilsIn(V, 80)).AttrWord(ba_StringFont, 2);
    if (V >= bv_270)
        S.AttrLong(ba_StringLineWidth, MilsIn(V, 8));
    // The blanks around the word and the control character at its end are there to be trimmed; the
    // reader should give "HELLO".
    PutStringBody(S, 500, 500, "  HELLO \x01");

    if (E.BeforeFreeTracks)
        E.BeforeFreeTracks(S);
    S.Str("TH").AttrLong(ba_TrackWidth, MilsIn(V, 12)).AttrWord(ba_Layer, 1).AttrWord(ba_Net, 1);
    // The larger X comes first, so the reader has to put the ends in order.
    S.Coord(MilsIn(V, 300)).Coord(MilsIn(V, 100)).Coord(MilsIn(V, 200));
    PutTrackTail(S, 1);
    S.Str("TV").AttrWord(ba_Net, 0);
    S.Coord(MilsIn(V, 400)).Coord(MilsIn(V, 100)).Coord(MilsIn(V, 300));
    PutTrackTail(S, 0);
    S.Str("T+").Coord(MilsIn(V, 500)).Coord(MilsIn(V, 100)).Coord(MilsIn(V, 50));
    PutTrackTail(S, 0);
    // A diagonal stores its start and its extent: from (100,200) with 200 it falls to (300,0).
    S.Str("T-").Coord(MilsIn(V, 100)).Coord(MilsIn(V, 200)).Coord(MilsIn(V, 200));
    PutTrackTail(S, 0);
    // Locks this track. The attribute stays in force, so the fill below has to set it back to 1.
    S.Str("TN").AttrWord(ba_Unlocked, 0);
    S.Coord(MilsIn(V, 10)).Coord(MilsIn(V, 20)).Coord(MilsIn(V, 30)).Coord(MilsIn(V, 70));
    PutTrackTail(S, 0);

    S.Str("F").AttrWord(ba_Unlocked, 1).AttrWord(ba_Layer, E.FillLayer);
    S.Coord(MilsIn(V, 10)).Coord(MilsIn(V, 20)).Coord(MilsIn(V, 5)).Coord(MilsIn(V, 40));
    S.Str("A").AttrWord(ba_Layer, 1).Coord(MilsIn(V, 500)).Coord(MilsIn(V, 500)).Coord(MilsIn(V, 50));
    // Equal start and end angles stand for a full circle, which the reader turns into 0 to 360.
    S.Real(90.0).Real(90.0).Coord(MilsIn(V, 10)).Word(0);
    S.Str("V").AttrLong(ba_ViaDiameter, MilsIn(V, 50)).AttrLong(ba_ViaHole, MilsIn(V, 28));
    S.AttrWord(ba_ViaLayerPair, E.ViaLayerPair).Coord(MilsIn(V, 100)).Coord(MilsIn(V, 200));
    if (V >= bv_270)
        S.Coord(MilsIn(V, 3)).Coord(MilsIn(V, 15));
    S.Word(0);
    S.Str("P").AttrWord(ba_Layer, 1);
    PutPadSizes(S, 70);
    S.AttrLong(ba_PadX, MilsIn(V, 100)).AttrLong(ba_PadY, MilsIn(V, 200));
    if (E.InFreePads)
        E.InFreePads(S);
    PutPadBody(S, E.FreePadShape, "2");

    S.Str("N").Str("GND").Coord(MilsIn(V, 12)).Coord(MilsIn(V, 50)).Word(2).Word(2);
    // Pairs of component and pad number, where component 0 means a free pad. There is no free pad
    // 99, so the third node is dropped.
    S.Str("(").Word(1).Word(1).Word(0).Word(1).Word(0).Word(99).Str(")");
    S.Str("{").Word(1).Word(2).Word(1);
    if (V == bv_110)
        S.Word(7);
    // The leading 2 still belongs to the first connection, which joins nodes 1 and 2. The second
    // joins nodes 1 and 3 and goes when node 3 is dropped.
    S.Word(2).Word(1).Word(3).Word(0);
    if (V == bv_110)
        S.Word(7);
    S.Word(0).Str("}");
    if (V >= bv_210)
        S.Word(2).Word(1);
    if (V >= bv_240)
        S.Word(3);
    if (V >= bv_230)
        S.Word(34);
    if (V >= bv_270)
        S.Long(0x00FF00).Word(1);

    if (E.WithView) {
        S.Str("D").Coord(MilsIn(V, 10)).Coord(MilsIn(V, 20)).Coord(MilsIn(V, 1000)).Coord(MilsIn(V, 1000));
        S.Word(1).Word(1);
        if (V >= bv_200)
            S.Word(1);
        S.Word(1).Word(1);
        // The grids are whole mils in 1.10 and reals in internal units later: 100 and 1,000,000
        // are the same grid.
        if (V == bv_110)
            S.Word(100).Word(20).Word(50).Word(10);
        else
            S.Real(1'000'000.0).Real(200'000.0).Real(500'000.0).Real(100'000.0);
        S.Word(16).Real(0.001);
        // Layer 5 alone is hidden, so a visibility list read one place off shows up in the tests.
        for (int I = 1; I <= 42; ++I)
            S.Word(I == 5 ? 0 : 1);
        if (V >= bv_240)
            S.Word(0).Str("LOG.ECO");
    }
    if (E.BeforeEnd)
        E.BeforeEnd(S);
    S.Str("Z").End();
    return S;
}
