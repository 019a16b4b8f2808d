// The shared engine session with one open board, and builders for components with pads, nets with nodes and
// connections, for the netlist engine tests.
#pragma once

#include "model/board.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/model_hooks.h"
#include "model/primitive_access.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "services/services.h"
#include "tests/support/model_session.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

class NetlistTest : public ModelSession {
protected:
    // Board is the fixture's own (tests may replace it), not one of the session's boards.
    void SetUp() override
    {
        ModelSession::SetUp();
        Board = NewBoard();
    }

    void TearDown() override
    {
        DisposeBoard(Board);
        Board = nullptr;
        ModelSession::TearDown();
    }

    struct TPin {
        const char* Name;
        TCoord X, Y;
    };

    // A component at the head of the board list with pads at the given points.
    TComponent* Part(const std::string& Designator, std::initializer_list<TPin> Pins = {})
    {
        TComponent* C = AddComponent(TComponent {});
        TStringPrim S;
        S.Text = Designator;
        C->DesignatorString = NewString(S);
        C->DesignatorString->Component = C;
        for (const TPin& Pin : Pins) {
            TPad P;
            P.Designator = Pin.Name;
            P.X = Pin.X;
            P.Y = Pin.Y;
            P.Layer = MultiLayer;
            InsertComponentPad(NewPad(P), C);
        }
        return C;
    }

    TPad* PadOf(TComponent* C, const std::string& Name)
    {
        for (TPad* P = C->PadList; P; P = static_cast<TPad*>(P->Next))
            if (P->Designator == Name)
                return P;
        return nullptr;
    }

    TNet* Net(const std::string& Name)
    {
        TNet* N = AddNet();
        N->Name = Name;
        return N;
    }

    // A node of Net on the pad, which joins the net; added at the head of the node list.
    TNode* Node(TNet* Net, TComponent* C, TPad* Pad)
    {
        Pad->Net = Net;
        TNode* N = AddNodeToList(Net->NodeList);
        N->Component = C;
        N->Pad = Pad;
        return N;
    }

    TConnection* Connect(TNet* Net, TNode* A, TNode* B)
    {
        TConnection* C = AddConnectionToList(Net->ConnectionList);
        C->Node1 = A;
        C->Node2 = B;
        C->Flags = 0;
        return C;
    }

    TBoard* Board = nullptr;
};
