// Foreign layer translation: the PDIF default table, lookups in the filled table, and the PADS map.
#include "tests/support/model_session.h"

#include "exchange/common/layer_translation.h"
#include "model/session_settings.h"

#include <string>
#include <tuple>
#include <vector>

namespace {

class LayerTranslationTest : public ModelSession { };

TEST_F(LayerTranslationTest, PdifNamesTakeTheirDefaultBoardLayers)
{
    const std::vector<std::tuple<std::string, TLayer>> Cases
        = { { "PADCOM", 1 }, { "PINTOP", 1 }, { "SOLDER", 16 }, { "PADINT", 34 }, { "FLINT1", 15 }, { "FLINT6", 10 },
              { "INT1", 2 }, { "INT6", 7 }, { "GNDCON", 23 }, { "FLPCON", 24 }, { "PWRMRG", 26 }, { "FRAME", 28 },
              { "SLDMSK", 21 }, { "FLSMSK", 22 }, { "PSTFBT", 19 }, { "MSKFTP", 20 }, { "FLDRLL", 27 },
              { "PIN", HoleLayer }, { "BRDOUT", 31 }, { "DEVICE", 17 }, { "DVCBOT", 18 }, { "REFDBT", 29 },
              { "ASSY", 32 }, { "DRLFIN", 33 }, { "BUS1", 8 }, { "BUS2", 9 }, { "$$NULL", 30 }, { "TITBLK", 30 },
              // Unknown, lower case (the comparison is exact), and a long name cut to 10 before the lookup.
              { "WHATEVER", 30 }, { "padcom", 30 }, { "PADCOMXXXXYY", 30 }, { "", 30 } };
    for (const auto& [Name, Layer] : Cases)
        EXPECT_EQ(DefaultPdifLayerFor(Name), Layer) << Name;
}

TEST_F(LayerTranslationTest, LookupsFindTheFirstEntryAndAnswerTopOverlayOtherwise)
{
    TPdifLayerTable T;
    EXPECT_EQ(FindPdifLayer(T, "PADCOM"), 17); // empty table
    ASSERT_TRUE(T.Add("PADCOM", 3));
    ASSERT_TRUE(T.Add("PADSLD", 4));
    ASSERT_TRUE(T.Add("PADCOMXXXXYY", 5)); // kept as its first 10 characters
    T.Entries[1].TargetLayer = 2;
    ASSERT_TRUE(T.Add("PADSLD", 6));
    T.Entries[3].TargetLayer = 9;
    EXPECT_EQ(T.Entries[2].Name, "PADCOMXXXX");
    EXPECT_EQ(T.Entries[2].TargetLayer, 30);
    EXPECT_EQ(T.Entries[0].PdifNumber, 3);
    EXPECT_EQ(FindPdifLayer(T, "PADCOM"), 1);
    EXPECT_EQ(FindPdifLayer(T, "PADSLD"), 2); // the first of two entries of that name
    EXPECT_EQ(FindPdifLayer(T, "padsld"), 17); // case-sensitive
    // The file spells the long name the same way in its layer groups; it must find the cut entry.
    EXPECT_EQ(FindPdifLayer(T, "PADCOMXXXXYY"), 30);
    EXPECT_EQ(FindPdifLayer(T, "NOSUCH"), 17);
    EXPECT_EQ(T.At(3), &T.Entries[3]);
    EXPECT_EQ(T.At(4), nullptr);
    EXPECT_EQ(T.At(-1), nullptr);
}

TEST_F(LayerTranslationTest, TheTableTakes257NamesAndRefusesMore)
{
    TPdifLayerTable T;
    for (int I = 0; I < PdifLayerTableSize; ++I)
        ASSERT_TRUE(T.Add("L" + std::to_string(I), static_cast<std::int16_t>(I)));
    EXPECT_FALSE(T.Add("ONEMORE", 0));
    EXPECT_EQ(T.LastIndex, 256);
    T.Clear();
    EXPECT_EQ(T.LastIndex, -1);
    EXPECT_EQ(FindPdifLayer(T, "L0"), 17);
}

TEST_F(LayerTranslationTest, PadsLayersGoThroughTheSessionMapAndBadNumbersGiveNoLayer)
{
    EXPECT_EQ(TranslatePadsLayer(1), 1);
    EXPECT_EQ(TranslatePadsLayer(30), 30);
    SessionSettings->PadsLoaderLayers[2] = 16;
    SessionSettings->PadsLoaderLayers[3] = 99; // a damaged settings file
    SessionSettings->PadsLoaderLayers[4] = 0;
    EXPECT_EQ(TranslatePadsLayer(2), 16);
    for (long Bad : { 0L, -1L, 31L, 100000L, 3L, 4L })
        EXPECT_EQ(TranslatePadsLayer(Bad), 0) << Bad;
}

} // namespace
