// What "Used On" checks and how the flip dialog's drill flags spread.
#include "output/walk/artwork_options.h"

#include "model/containers.h"
#include "model/extents.h"
#include "output/walk/plot_walk.h"

namespace {

// Free pads are looked at first; component pads are walked only when there are none.
bool BoardHasPads()
{
    bool Found = false;
    ForEachPad([&](TPad*) { Found = true; });
    if (!Found)
        ForEachComponentPad([&](TPad*) { Found = true; });
    return Found;
}

} // namespace

// Codes 1 to 26 are layer numbers themselves. The keep-out code and the four after it map by
// offset onto the keep-out layer and the four that follow, so both numberings must stay
// consecutive. A code outside these groups, such as 0, has nothing to show.
bool PlotHasContent(int Code)
{
    if (Code >= 1 && Code <= 26)
        return IsLayerInUse(Code);
    if (Code >= pc_KeepOut && Code <= pc_KeepOut + 4)
        return IsLayerInUse(KeepOutLayer + Code - pc_KeepOut);
    if (const int Pair = PlotCodeDrillPair(Code); Pair >= 0)
        return IsDrillPairUsed(Pair);
    if (Code == pc_TopPadMaster || Code == pc_BottomPadMaster)
        return BoardHasPads();
    return false;
}

// Each loop starts one past the through-hole code, which is the source and keeps its own flag.
void ShareDrillMirrors(TArtworkOptions& Options)
{
    for (int Code = pc_DrillGuide + 1; Code <= pc_LastDrillGuide; ++Code)
        Options.FlipLayers[static_cast<std::size_t>(Code)] = Options.FlipLayers[pc_DrillGuide];
    for (int Code = pc_DrillDrawing + 1; Code <= pc_LastDrillDrawing; ++Code)
        Options.FlipLayers[static_cast<std::size_t>(Code)] = Options.FlipLayers[pc_DrillDrawing];
}
