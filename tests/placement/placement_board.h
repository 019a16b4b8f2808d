// The placement tests' board: components made of square pads around their reference point, with a
// designator, on a fresh current board; and a look at what the undo journal holds.
#pragma once

#include "tests/support/model_session.h"

#include "model/containers.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/primitives.h"
#include "model/undo_journal.h"

#include <string>
#include <utility>
#include <vector>

constexpr TCoord Mil = 10'000;

class PlacementBoard : public ModelSession {
protected:
    void SetUp() override
    {
        ModelSession::SetUp();
        Board = OpenBoard();
        ASSERT_NE(Board, nullptr);
        CurrentBoard = Board;
    }

    // Pads of Size at the given offsets from (X, Y), on Net when one is given.
    TComponent* AddPart(const std::string& Designator, TCoord X, TCoord Y,
        const std::vector<std::pair<TCoord, TCoord>>& PadOffsets, TCoord Size = 100'000, TNet* Net = nullptr)
    {
        TComponent R;
        R.RefX = X, R.RefY = Y, R.Layer = TopLayer;
        TComponent* C = AddComponent(R);
        TStringPrim S;
        S.Text = Designator, S.X = X, S.Y = Y, S.Layer = TopOverlayLayer, S.Component = C;
        C->DesignatorString = NewString(S);
        int N = 0;
        for (const auto& [DX, DY] : PadOffsets) {
            TPad P;
            P.Layer = MultiLayer, P.X = X + DX, P.Y = Y + DY, P.Designator = std::to_string(++N);
            P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = Size;
            P.HoleSize = Size / 2, P.Component = C;
            TPad* Made = NewPad(P);
            Made->Net = Net;
            InsertComponentPad(Made, C);
        }
        UpdateComponentExtents(C);
        return C;
    }
    // A part whose box is W x H centred on its reference point: two pads span it, any further pads
    // lie on its middle line.
    TComponent* AddBlock(const std::string& Designator, TCoord X, TCoord Y, TCoord W, TCoord H, int Pads = 2)
    {
        const TCoord S = 100'000;
        std::vector<std::pair<TCoord, TCoord>> Offsets { { -W / 2 + S / 2, -H / 2 + S / 2 },
            { W / 2 - S / 2, H / 2 - S / 2 } };
        for (int I = 2; I < Pads; ++I)
            Offsets.push_back({ -W / 2 + S / 2 + (I - 1) * (W - S) / Pads, 0 });
        return AddPart(Designator, X, Y, Offsets, S);
    }
    TNet* AddNamedNet(const std::string& Name)
    {
        TNet* Net = AddNet();
        Net->Name = Name;
        return Net;
    }
    void AddBoardFill(TLayer Layer, TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
    {
        TFill F;
        F.Layer = Layer, F.X1 = X1, F.Y1 = Y1, F.X2 = X2, F.Y2 = Y2;
        AddFill(F);
    }

    static std::size_t LastGroupChanges() { return UndoGroupChangeCount(GetBoardUndoList()); }
    static std::string LastGroupName() { return GetUndoGroupName(GetBoardUndoList()); }

    TBoard* Board = nullptr;
};
