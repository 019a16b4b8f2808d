// The current connection's overlay painter draws the connection the kernel follows, and nothing
// without one.
#include "tests/shell/frame_fixture.h"

#include "model/containers.h"
#include "model/factory.h"
#include "model/primitive_access.h"
#include "netlist/clearance_kernel.h"
#include "platform/gdi.h"
#include "ui/netlist/current_connection_painter.h"
#include "view/grid_overlay.h"
#include "view/redraw.h"
#include "view/view_transform.h"
#include "view/zoom_pan.h"

#include <vector>

namespace {

// Calls the overlay painter twice, first with no current connection and then with one, and
// compares a single pixel on the connection's line each time. Two pads of one net, 20,000,000
// units apart, supply the nodes at its ends. The reference pixel is read after the board is
// painted but before the connection is flagged as shown, so the first call must leave it alone and
// the second must change it.
TEST_F(FrameTest, CurrentConnectionPainterDrawsTheKernelsConnection)
{
    TBoardWindow* Window = OpenBoardWindow("CONN.PCB", 0, 0, 400, 300);
    Window->StoreClientRect();
    CurrentBoard = Window->Document;
    TNet* Net = AddNet();
    TComponent* C = AddComponent(TComponent {});
    const auto PadAt = [&](TCoord X) {
        TPad R;
        R.Layer = MultiLayer;
        R.X = X, R.Y = 20'000'000;
        TPad* P = NewPad(R);
        InsertComponentPad(P, C);
        P->Net = Net;
        TNode* N = AddNodeToList(Net->NodeList);
        N->Component = C;
        N->Pad = P;
        return N;
    };
    TNode* A = PadAt(10'000'000);
    TNode* B = PadAt(30'000'000);
    TConnection* Conn = AddConnectionToList(Net->ConnectionList);
    Conn->Node1 = A, Conn->Node2 = B;
    ZoomToBoardExtents();
    RefreshBoardWindow();
    Pump();
    // Halfway between the pads, (10,000,000 + 30,000,000) / 2, so the line crosses this point well
    // away from both pad centres.
    std::int32_t X = 20'000'000, Y = 20'000'000;
    BoardToScreenPoint(X, Y);
    const ColorRef Before = GetWindowPixel(Window->Handle(), X, Y);
    Conn->Flags = cf_Shown;
    Net->Color = MakeRgb(255, 255, 255);
    SetCurrentConnection(nullptr);
    DrawCurrentConnection();
    EXPECT_EQ(GetWindowPixel(Window->Handle(), X, Y), Before);
    SetCurrentConnection(Conn);
    EXPECT_EQ(CurrentNet, Net);
    DrawCurrentConnection();
    EXPECT_NE(GetWindowPixel(Window->Handle(), X, Y), Before);
    SetCurrentConnection(nullptr);
}

} // namespace
