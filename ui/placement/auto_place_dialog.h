// The "Auto Place" options dialog: the placement settings of the current board, stored on OK (or on
// Run Auto Place) before the run is started.
#pragma once

#include "resources/dialog_ids.h"
#include "uikit/dialog_base.h"

constexpr int AutoPlaceGridEdit = Dlg::SetupAutoplace::ComponentPlacementGrid;
constexpr int AutoPlaceLargeClearanceEdit = Dlg::SetupAutoplace::LargeComponentClearance;
constexpr int AutoPlaceSmallClearanceEdit = Dlg::SetupAutoplace::SmallComponentClearance;
constexpr int AutoPlaceRotateCheck = Dlg::SetupAutoplace::RotateComponents;
constexpr int AutoPlaceGroupCheck = Dlg::SetupAutoplace::GroupComponents;
constexpr int AutoPlaceLocalRadio = Dlg::SetupAutoplace::LocalPlacement;
constexpr int AutoPlaceGlobalRadio = Dlg::SetupAutoplace::GlobalPlacement;
constexpr int AutoPlaceRunButton = Dlg::SetupAutoplace::RunAutoPlace;
constexpr int AutoPlaceNetList1Edit = Dlg::SetupAutoplace::NetList1;
constexpr int AutoPlaceNetList2Edit = Dlg::SetupAutoplace::NetList2;

constexpr int NetListTextLimit = 255;
constexpr std::size_t StoredNetListLength = 79;

class TAutoPlaceDialog : public TBaseDialog {
public:
    explicit TAutoPlaceDialog(Window* Parent);
    void SetupWindow() override;
    void Ok(Message& Msg) override;

private:
    void RunClicked(Message& Msg);
};
