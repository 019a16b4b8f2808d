// Ownership links and Recalculate Rotations against a fake library.
#include <gtest/gtest.h>

#include "model/component_ownership.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/status_word.h"
#include "tests/model/model_fixture.h"
#include "tests/support/fake_services.h"

#include <string>
#include <vector>

namespace {

// The library: pattern "DIP" with pad 1 at (0, 0) and pad 2 at (0, 1000).
TPad LibraryPads[2];
// Read at each library lookup, so a test can take pad "2" away at any point after its parts are
// made.
bool LibraryHasPad2 = true;
std::vector<std::string> UndoGroups;
std::vector<double> RecordedRotations;

// Stands in for the library lookup and answers only for "DIP". The two pads are static and linked
// afresh on each call, so the caller must not free them. Without pad 2 the second pad is called
// "9", and a search for "2" finds nothing although the pattern exists.
bool FakeLibrary(TVia*&, TPad*& Pads, TTrack*&, TFill*&, TArc*&, TStringPrim*&, const std::string& Name)
{
    if (Name != "DIP")
        return false;
    LibraryPads[0].Designator = "1";
    LibraryPads[1].Designator = LibraryHasPad2 ? "2" : "9";
    LibraryPads[1].Y = 1000;
    LibraryPads[0].Next = &LibraryPads[1];
    Pads = &LibraryPads[0];
    return true;
}

class Ownership : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        ASSERT_NE(OpenBoard(), nullptr);
        // The hooks are global, so they are reset before the three used here are set; none set by
        // an earlier test stays in force.
        OwnershipHooks = TOwnershipHooks {};
        OwnershipHooks.FindLibraryComponent = FakeLibrary;
        OwnershipHooks.BeginUndoGroup = [](const std::string& Name) { UndoGroups.push_back(Name); };
        OwnershipHooks.RecordComponentRotation
            = [](TComponent*, double, double New) { RecordedRotations.push_back(New); };
        // The records below are globals too and would otherwise carry over into the next test's
        // counts.
        UndoGroups.clear();
        RecordedRotations.clear();
        LibraryHasPad2 = true;
    }
    void TearDown() override
    {
        OwnershipHooks = TOwnershipHooks {};
        ModelTest::TearDown();
    }

    // A component with pads (designator, X, Y) in list order.
    TComponent* Part(const std::string& Pattern, int Layer, std::vector<std::tuple<std::string, TCoord, TCoord>> Pads)
    {
        TComponent R;
        R.Pattern = Pattern;
        R.Layer = static_cast<TLayer>(Layer);
        TComponent* C = AddComponent(R);
        // An inserted pad becomes the head of the component's list, so the pads go in back to
        // front. For "1", "2" the insertion order is "2", "1" and the list then reads "1", "2".
        for (auto It = Pads.rbegin(); It != Pads.rend(); ++It) {
            TPad P;
            P.Designator = std::get<0>(*It);
            P.X = std::get<1>(*It);
            P.Y = std::get<2>(*It);
            InsertComponentPad(NewPad(P), C);
        }
        return C;
    }
    FakeServices Fake;
};

} // namespace

TEST_F(Ownership, RotationsFromTheLibrary)
{
    TComponent* Top = Part("DIP", 1, { { "1", 0, 0 }, { "2", 1000, 0 } });
    TComponent* Bottom = Part("DIP", 16, { { "1", 0, 0 }, { "2", 1000, 0 } });
    TComponent* ByPads34 = Part("DIP", 1, { { "1", 0, 0 }, { "1", 5, 5 }, { "1", 0, 0 }, { "2", 0, -1000 } });
    RecalculateAllRotations();
    // The library's pads 1 and 2 point along +Y (90 degrees) and the board's along +X (0 degrees).
    // On layer 1 the result is 0 - 90, or 270; on layer 16 the difference counts the other way and
    // gives 90.
    EXPECT_DOUBLE_EQ(Top->Rotation, 270);
    EXPECT_DOUBLE_EQ(Bottom->Rotation, 90);
    // "1" repeats in every pair, so no pair qualifies: the designator string's rotation
    // (no string here: 0) is taken.
    EXPECT_DOUBLE_EQ(ByPads34->Rotation, 0);
    EXPECT_EQ(UndoGroups, (std::vector<std::string> { "Recalculate Rotations" }));
    EXPECT_EQ(RecordedRotations.size(), 3u);
    EXPECT_FALSE(RotationsUnmatched);
    EXPECT_FALSE(IsComponentSelected(Top));
}

TEST_F(Ownership, PadsThreeAndFourWhenTheFirstPairRepeats)
{
    // The first pair is "7" and "7" and tells no direction, so pads three and four are used. They
    // lie along +X as in the test above, hence 270 again.
    TComponent* C = Part("DIP", 1, { { "7", 0, 0 }, { "7", 5, 5 }, { "1", 0, 0 }, { "2", 1000, 0 } });
    RecalculateComponentRotation(C);
    EXPECT_DOUBLE_EQ(C->Rotation, 270);
}

TEST_F(Ownership, UnmatchedComponentsKeepTheirRotationAndStaySelected)
{
    TComponent* Unknown = Part("SOIC", 1, { { "1", 0, 0 }, { "2", 1000, 0 } });
    Unknown->Rotation = 45;
    // This part fails differently from the other: its pattern is found, but the library has no pad
    // "2". Both keep their rotation, share a single message and record nothing for undo.
    TComponent* NoPad2 = Part("DIP", 1, { { "1", 0, 0 }, { "2", 1000, 0 } });
    NoPad2->Rotation = 30;
    LibraryHasPad2 = false;
    RecalculateAllRotations();
    EXPECT_DOUBLE_EQ(Unknown->Rotation, 45);
    EXPECT_DOUBLE_EQ(NoPad2->Rotation, 30);
    EXPECT_TRUE(IsComponentSelected(Unknown));
    EXPECT_TRUE(IsPadSelected(Unknown->PadList));
    EXPECT_TRUE(RotationsUnmatched);
    EXPECT_EQ(Fake.MessageTexts().size(), 1u);
    EXPECT_TRUE(RecordedRotations.empty());
}

TEST_F(Ownership, SelectedOnlyAfterConfirmation)
{
    TComponent* A = Part("DIP", 1, { { "1", 0, 0 }, { "2", 1000, 0 } });
    TComponent* B = Part("DIP", 1, { { "1", 0, 0 }, { "2", 1000, 0 } });
    SelectComponent(B);
    // No answer has been prepared for this first call, so nothing turns. After the answer 6 the
    // same call turns B, the selected part, and leaves A at 0.
    RecalculateSelectedRotations();
    EXPECT_DOUBLE_EQ(B->Rotation, 0);
    Fake.AnswerMessage(6);
    RecalculateSelectedRotations();
    EXPECT_DOUBLE_EQ(A->Rotation, 0);
    EXPECT_DOUBLE_EQ(B->Rotation, 270);
    EXPECT_TRUE(IsBoardModified());
}

TEST_F(Ownership, RecalculateRotationsWithoutComponentsAsksNothing)
{
    RecalculateSelectedRotations();
    EXPECT_TRUE(Fake.Boxes.empty());
    EXPECT_TRUE(Fake.Messages.empty());
}

TEST_F(Ownership, OwnerLinks)
{
    TComponent* C = Part("DIP", 1, { { "1", 0, 0 } });
    TStringPrim S;
    C->DesignatorString = NewString(S);
    // Cleared by hand so that the next call has something to restore. The designator string was
    // also never told its owner, as it was assigned directly.
    C->PadList->Component = nullptr;
    SetComponentOwnership(C);
    EXPECT_EQ(C->PadList->Component, C);
    EXPECT_EQ(C->DesignatorString->Component, C);
    TTrack T;
    T.X2 = 100;
    TTrack* Free = AddTrack(T);
    // A free track that names an owner is in no sublist of that component. The rebuild goes by the
    // lists, so it drops this link and keeps the pad's.
    Free->Component = C;
    RebuildOwnerLinks();
    EXPECT_EQ(Free->Component, nullptr);
    EXPECT_EQ(C->PadList->Component, C);
    // With a pad missing there is no angle, and -99 is the answer that says so. It lies outside
    // the range 0 to 360 and cannot be taken for a real one.
    EXPECT_DOUBLE_EQ(AngleBetweenPads(nullptr, C->PadList, false), -99);
}
