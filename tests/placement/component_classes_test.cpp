// Placement classes, the whole-word net-name test and the power-net lists.
#include "placement/component_classes.h"

#include "model/primitive_access.h"
#include "tests/placement/placement_fixture.h"

#include <gtest/gtest.h>

namespace {

using ComponentClassesTest = PlacementTest;

// Only the first place where the name occurs is tested. In "VCC5 VCC" that is the start of VCC5,
// which is not a whole word, and the later match is not tried. A space separates words but a comma
// does not, and an empty name or list never matches.
TEST_F(ComponentClassesTest, NameListMatchesOnlyTheFirstOccurrenceAsAWholeWord)
{
    struct TCase {
        const char* Name;
        const char* List;
        bool Expected;
    };
    const TCase Cases[] = {
        { "VCC", "VCC GND", true },
        { "GND", "VCC GND", true },
        { "VCC", "VCC5 VCC", false },
        { "VCC", "AVCC", false },
        { "VCC", "VCC,GND", false },
        { "V", "", false },
        { "", "VCC", false },
        { "VCC", "+5 VCC", true },
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(IsNameInNameList(C.Name, C.List), C.Expected) << C.Name << " in '" << C.List << "'";
}

TEST_F(ComponentClassesTest, ClassesFollowPadCountLockAndPowerTests)
{
    GetPlacementSetup()->BypassNet1 = "VCC";
    GetPlacementSetup()->BypassNet2 = "GND";
    TNet* Vcc = Net("VCC");
    TNet* Gnd = Net("GND");
    TNet* Sig = Net("S1");
    // C1 and C2 are on no net and differ only in length, so 400 against 600 decides between
    // by-pass capacitor and small part.
    TComponent* Cap = Box("C1", 0, 0, 400, 100, 2);
    TComponent* LongCap = Box("C2", 0, 0, 600, 100, 2);
    TComponent* Railed = Box("C3", 0, 0, 100, 50, 2);
    TComponent* Reversed = Box("C4", 0, 0, 100, 50, 2);
    TComponent* HalfRailed = Box("C5", 0, 0, 100, 50, 2);
    TComponent* Powered = Box("U1", 0, 0, 300, 100, 5);
    TComponent* Big = Box("U2", 0, 0, 800, 300, 8);
    TComponent* Large = Box("U3", 0, 0, 800, 300, 14);
    TComponent* LockedBig = Box("U4", 0, 0, 800, 300, 8);
    TComponent* LockedLarge = Box("U5", 0, 0, 800, 300, 14);
    TComponent* LockedSmall = Box("R1", 0, 0, 100, 50, 2);
    LockComponent(LockedBig);
    LockComponent(LockedLarge);
    LockComponent(LockedSmall);
    Node(Vcc, Railed, Pin(Railed, 1));
    Node(Gnd, Railed, Pin(Railed, 2));
    // The rails are swapped between the pads here, which must not change the class.
    Node(Gnd, Reversed, Pin(Reversed, 1));
    Node(Vcc, Reversed, Pin(Reversed, 2));
    // One rail and one signal do not make a by-pass capacitor.
    Node(Vcc, HalfRailed, Pin(HalfRailed, 1));
    Node(Sig, HalfRailed, Pin(HalfRailed, 2));
    Node(Vcc, Powered, Pin(Powered, 1));
    Node(Gnd, Powered, Pin(Powered, 3));

    ClassifyComponents();

    // The class is left in the component's Index. Locking drops the difference between big and
    // large: 8 and 14 pads both become pc_BigLocked.
    const std::pair<TComponent*, TPlacementClass> Expected[] = {
        { Cap, pc_BypassCap },
        { LongCap, pc_Small },
        { Railed, pc_BypassCap },
        { Reversed, pc_BypassCap },
        { HalfRailed, pc_Small },
        { Powered, pc_PowerSmall },
        { Big, pc_Big },
        { Large, pc_Large },
        { LockedBig, pc_BigLocked },
        { LockedLarge, pc_BigLocked },
        { LockedSmall, pc_SmallLocked },
    };
    for (const auto& [C, Class] : Expected)
        EXPECT_EQ(C->Index, Class) << ReadStringText(C->DesignatorString);
}

// With both name lists empty, pads on planes stand in for the supply nets. Two pads with
// connections 1 and 4 make a power part, while a single one does not.
TEST_F(ComponentClassesTest, WithoutNetListsPowerComesFromPlaneConnections)
{
    TComponent* Planes = Box("U1", 0, 0, 300, 100, 5);
    TComponent* OnePlane = Box("U2", 0, 0, 300, 100, 5);
    Pin(Planes, 2)->PlaneConnection = 1;
    Pin(Planes, 4)->PlaneConnection = 4;
    Pin(OnePlane, 2)->PlaneConnection = 1;
    TNet* A = Net("A");
    Node(A, OnePlane, Pin(OnePlane, 1));

    ClassifyComponents();

    EXPECT_EQ(Planes->Index, pc_PowerSmall);
    EXPECT_EQ(OnePlane->Index, pc_Small);
    EXPECT_TRUE(IsSignalNet(A));
    EXPECT_FALSE(IsSignalNet(nullptr));
}

TEST_F(ComponentClassesTest, AFullPowerListKeepsTakingNetsIntoItsLastSlot)
{
    std::string Names;
    std::vector<TNet*> Nets;
    for (int I = 1; I <= 12; ++I) {
        // P1 stands ahead of P10, P11 and P12, so its first occurrence is a whole word and all
        // twelve names match.
        Names += "P" + std::to_string(I) + " ";
        Nets.push_back(Net("P" + std::to_string(I)));
    }
    GetPlacementSetup()->BypassNet1 = Names;

    BuildPowerNetLists();

    // The board's net list runs newest first.
    EXPECT_EQ(PowerNetList1.Count, PowerNetListMax);
    // P12 down to P3 fill slots 0 to 9. P2 and then P1 each overwrite slot 9, so P1 ends there,
    // and P3 is in no list and counts as a signal net.
    EXPECT_EQ(PowerNetList1.Nets[0], Nets[11]);
    EXPECT_EQ(PowerNetList1.Nets[9], Nets[0]);
    EXPECT_FALSE(IsInPowerNetList1(Nets[2]));
    EXPECT_TRUE(IsSignalNet(Nets[2]));
    EXPECT_EQ(PowerNetList2.Count, 0);
}

} // namespace
