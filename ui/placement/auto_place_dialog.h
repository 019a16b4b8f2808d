// The "Auto Place" options dialog: the placement settings of the current board, stored on OK (or on
// Run Auto Place) before the run is started.
#pragma once

#include "uikit/dialog_base.h"

constexpr int AutoPlaceGridEdit = 101;
constexpr int AutoPlaceLargeClearanceEdit = 103;
constexpr int AutoPlaceSmallClearanceEdit = 104;
constexpr int AutoPlaceRotateCheck = 204;
constexpr int AutoPlaceGroupCheck = 301;
constexpr int AutoPlaceLocalRadio = 302;
constexpr int AutoPlaceGlobalRadio = 303;
constexpr int AutoPlaceRunButton = 500;
constexpr int AutoPlaceNetList1Edit = 601;
constexpr int AutoPlaceNetList2Edit = 602;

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
