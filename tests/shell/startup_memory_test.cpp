// Start-up when the default settings records cannot be had: the program stops with its message
// instead of running on without them.
#include <gtest/gtest.h>

#include "model/settings_records.h"
#include "platform/message_box.h"
#include "shell/pcb_application.h"

#include <cstddef>
#include <new>
#include <string>
#include <vector>

namespace {

// The size of the one nothrow allocation to refuse next (0: none).
std::size_t RefusedSize = 0;

} // namespace

// Every nothrow allocation of this test program comes here; one of a chosen size can be refused.
void* operator new(std::size_t Size, const std::nothrow_t&) noexcept
{
    if (RefusedSize != 0 && Size == RefusedSize) {
        RefusedSize = 0;
        return nullptr;
    }
    try {
        return ::operator new(Size);
    } catch (...) {
        return nullptr;
    }
}

TEST(StartupMemory, SettingsRecordsThatCannotBeMadeStopTheStart)
{
    ASSERT_TRUE(InitModules());
    std::vector<std::string> Shown;
    SetMessageBoxResponder([&](MessageBoxKind, const std::string& Text, const std::string&) {
        Shown.push_back(Text);
        return 1;
    });
    TShapeRouterSetup* Kept = DefaultShapeRouterSetup;
    DefaultShapeRouterSetup = nullptr;
    RefusedSize = sizeof(TShapeRouterSetup);
    EXPECT_FALSE(InitModules());
    EXPECT_EQ(DefaultShapeRouterSetup, nullptr) << "the refusal hit the settings record";
    EXPECT_EQ(Shown, std::vector<std::string> { "Not Enough Memory To Start KDX" });
    RefusedSize = 0;
    DefaultShapeRouterSetup = Kept;
    SetMessageBoxResponder({});
    EXPECT_TRUE(InitModules());
}
