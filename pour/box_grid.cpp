/*
 * Sorts boxed primitives by shape into three flat grids and answers which boxes meet a query
 * rectangle. Add stores the item and queues its Id, Finish has Lay build the cells, and only then
 * do queries find anything. A query asks the three grids in turn and stops as soon as the callback
 * answers false. Items holds the records, while the cells hold copies of the boxes and refer back
 * by Id.
 */
#include "pour/box_grid.h"

#include "services/rounding.h"

#include <algorithm>

namespace {

constexpr int Wide = 0, Tall = 1, Squarish = 2;

// Both ends count, so a box with Lo == Hi still has extent 1; the 64-bit sum keeps the subtraction
// from overflowing.
std::int64_t Extent(TCoord Lo, TCoord Hi)
{
    return std::int64_t(Hi) - Lo + 1;
}

// Reorders V, and for an even count takes the upper of the two middle values. V must not be empty;
// Lay makes sure of that by returning early.
std::int64_t Median(std::vector<std::int64_t>& V)
{
    const auto Mid = V.begin() + std::ptrdiff_t(V.size() / 2);
    std::nth_element(V.begin(), Mid, V.end());
    return *Mid;
}

} // namespace

void TBoxGrid::Add(TPrimitive* Prim, TSpatialKind Kind, bool Grow)
{
    TGridItem Item;
    Item.Prim = Prim;
    Item.Kind = Kind;
    // The Id is the index the item is about to get in Items, so the push_back below must stay in
    // step with it. The top two bits of a listing hold marks, which limits Ids to values below 1
    // << 30.
    Item.Id = std::uint32_t(Items.size());
    int Layer = 0;
    GetSpatialBox(Prim, Kind, Grow, Item.XMin, Item.YMin, Item.XMax, Item.YMax, Layer);
    if (Kind == sx_Track) {
        const auto* T = static_cast<const TTrack*>(Prim);
        Item.X1 = T->X1, Item.Y1 = T->Y1, Item.X2 = T->X2, Item.Y2 = T->Y2, Item.Width = T->Width;
    }
    const std::int64_t W = Extent(Item.XMin, Item.XMax), H = Extent(Item.YMin, Item.YMax);
    // A box 400 by 100 goes to the wide grid and 100 by 400 to the tall one; 300 by 100 is still
    // squarish.
    Grids[std::size_t(W >= 4 * H ? Wide : H >= 4 * W ? Tall : Squarish)].Pending.push_back(Item.Id);
    Items.push_back(Item);
}

void TBoxGrid::Finish()
{
    for (TCells& G : Grids)
        G.Lay(Items);
}

std::size_t TBoxGrid::Size() const
{
    return Items.size();
}

// By multiplying rather than dividing: queries ask for cells hundreds of thousands of times. Any rounding
// is the same for the items laid out and the boxes asked, and the cells still run in coordinate order;
// below the grid's first cell the answer is that cell, so truncating is flooring.
std::int32_t TBoxGrid::TCells::Column(std::int64_t X) const
{
    return X <= X0 ? 0 : std::int32_t(std::min<std::int64_t>(std::int64_t(double(X - X0) * PerWidth), Columns - 1));
}

std::int32_t TBoxGrid::TCells::Row(std::int64_t Y) const
{
    return Y <= Y0 ? 0 : std::int32_t(std::min<std::int64_t>(std::int64_t(double(Y - Y0) * PerHeight), Rows - 1));
}

// Chooses a cell size, then fills the cells in two passes as a counting sort: count the listings
// per cell, turn the counts into offsets, write the listings.
void TBoxGrid::TCells::Lay(const std::vector<TGridItem>& Items)
{
    if (Pending.empty())
        return;
    const TGridItem& F = Items[Pending[0]];
    X0 = F.XMin, Y0 = F.YMin, X1 = F.XMax, Y1 = F.YMax;
    std::vector<std::int64_t> Widths, Heights;
    Widths.reserve(Pending.size());
    Heights.reserve(Pending.size());
    for (const std::uint32_t Id : Pending) {
        const TGridItem& I = Items[Id];
        X0 = std::min(X0, I.XMin), Y0 = std::min(Y0, I.YMin);
        X1 = std::max(X1, I.XMax), Y1 = std::max(Y1, I.YMax);
        Widths.push_back(Extent(I.XMin, I.XMax));
        Heights.push_back(Extent(I.YMin, I.YMax));
    }
    const std::int64_t SpanX = Extent(X0, X1), SpanY = Extent(Y0, Y1);
    const std::int64_t N = std::int64_t(Pending.size());
    // Cells of the typical item's size, but no more cells than a few per item, nor listings.
    Width = std::max<std::int64_t>(1, Median(Widths));
    Height = std::max<std::int64_t>(1, Median(Heights));
    const std::int64_t Most = 2 * N + 64;
    for (;;) {
        const std::int64_t C = (SpanX + Width - 1) / Width, R = (SpanY + Height - 1) / Height;
        // Dividing avoids overflowing C * R. The axis with more cells is coarsened: with 100 items
        // Most is 264, so 40 columns by 10 rows fails (40 > 26), Width doubles, and 20 columns
        // pass.
        if (C > Most / R) {
            (C < R ? Height : Width) *= 2;
            continue;
        }
        Columns = std::int32_t(C), Rows = std::int32_t(R);
        PerWidth = 1.0 / double(Width), PerHeight = 1.0 / double(Height);
        std::int64_t Listings = 0;
        for (const std::uint32_t Id : Pending) {
            const TGridItem& I = Items[Id];
            // Column and Row use the Columns, Rows, PerWidth and PerHeight just set, so those must
            // be assigned before this count.
            Listings += std::int64_t(Column(I.XMax) - Column(I.XMin) + 1) * (Row(I.YMax) - Row(I.YMin) + 1);
        }
        if (Listings <= 8 * N + 1024)
            break;
        Width *= 2, Height *= 2;
    }
    const std::size_t Cells = std::size_t(Columns) * std::size_t(Rows);
    auto Each = [&](auto&& Proc) {
        for (const std::uint32_t Id : Pending) {
            const TGridItem& I = Items[Id];
            const std::int32_t C1 = Column(I.XMin), C2 = Column(I.XMax), R1 = Row(I.YMin), R2 = Row(I.YMax);
            for (std::int32_t R = R1; R <= R2; ++R)
                for (std::int32_t C = C1; C <= C2; ++C)
                    Proc(I, std::size_t(R) * std::size_t(Columns) + std::size_t(C), C == C1, R == R1);
        }
    };
    Start.assign(Cells + 1, 0);
    Each([&](const TGridItem&, std::size_t Cell, bool, bool) { ++Start[Cell + 1]; });
    for (std::size_t I = 1; I <= Cells; ++I)
        Start[I] += Start[I - 1];
    Listed.resize(Start[Cells]);
    // A separate write position per cell, so that Start keeps the offsets queries need.
    std::vector<std::uint32_t> Fill(Start.begin(), Start.end() - 1);
    Each([&](const TGridItem& I, std::size_t Cell, bool FirstColumn, bool FirstRow) {
        Listed[Fill[Cell]++] = { I.XMin, I.YMin, I.XMax, I.YMax,
            I.Id | (FirstColumn ? FirstColumnMark : 0) | (FirstRow ? FirstRowMark : 0) };
    });
    Pending.clear();
    Pending.shrink_to_fit();
}

bool TBoxGrid::TCells::Visit(const std::vector<TGridItem>& Items, TCoord QX1, TCoord QY1, TCoord QX2, TCoord QY2,
    TFunctionRef<bool(const TGridItem&)> Proc) const
{
    // The Listed test also covers a grid that got no items, whose Columns and Rows are still 0.
    if (Listed.empty() || QX2 < X0 || QX1 > X1 || QY2 < Y0 || QY1 > Y1)
        return true;
    const std::int32_t C1 = Column(QX1), C2 = Column(QX2), R1 = Row(QY1), R2 = Row(QY2);
    for (std::int32_t R = R1; R <= R2; ++R)
        for (std::int32_t C = C1; C <= C2; ++C) {
            // An item over several cells is taken in the first of them the query reads: its own first
            // column and row, or the query's.
            const std::uint32_t Needed = (C == C1 ? 0 : FirstColumnMark) | (R == R1 ? 0 : FirstRowMark);
            const std::size_t Cell = std::size_t(R) * std::size_t(Columns) + std::size_t(C);
            for (std::uint32_t L = Start[Cell]; L < Start[Cell + 1]; ++L) {
                const TListing& E = Listed[L];
                if ((E.IdAndMarks & Needed) != Needed)
                    continue;
                if (E.XMin > QX2 || QX1 > E.XMax || E.YMin > QY2 || QY1 > E.YMax)
                    continue;
                if (!Proc(Items[E.IdAndMarks & ~(FirstColumnMark | FirstRowMark)]))
                    return false;
            }
        }
    return true;
}

bool TBoxGrid::ForEachMeeting(
    TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TFunctionRef<bool(const TGridItem&)> Visit) const
{
    // An item lives in just one grid, so nothing is reported twice across the three.
    for (const TCells& G : Grids)
        if (!G.Visit(Items, X1, Y1, X2, Y2, Visit))
            return false;
    return true;
}

bool TBoxGrid::ForEachNear(const TClearanceShape& Shape, TFunctionRef<bool(const TGridItem&)> Visit) const
{
    // Answers true, as for a walk that ran to its end, without calling Visit.
    if (!IsSignalLayer(Shape.Layer) && Shape.Layer != MultiLayer)
        return true;
    return ForEachMeeting(
        Trunc(Shape.XMin), Trunc(Shape.YMin), Round(Shape.XMax + 0.5), Round(Shape.YMax + 0.5), Visit);
}
