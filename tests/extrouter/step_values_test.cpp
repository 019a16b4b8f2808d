// Step-list values round-trip through a text file; bad input leaves the value and a pending read error.
#include <gtest/gtest.h>

#include "extrouter/step_values.h"
#include "services/services.h"

#include <sstream>

TEST(StepValues, RoundTripOneValueALine)
{
    // One stream carries all four values in turn, so each read must stop where the next value
    // starts.
    std::stringstream File;
    WriteStepFlag(File, true);
    File << "\r\n";
    WriteStepInteger(File, -1234);
    File << "\r\n";
    WriteStepReal(File, 0.1);
    File << "\r\n";
    WriteStepString(File, "route \"net\" first");
    bool Flag = false;
    std::int16_t Value = 0;
    double Real = 0;
    std::string Text;
    ReadStepFlag(File, Flag);
    ReadStepInteger(File, Value);
    ReadStepReal(File, Real);
    // Passes the line break left after the real, so that the string read starts at its own text.
    File >> std::ws;
    ReadStepString(File, Text);
    EXPECT_TRUE(Flag);
    EXPECT_EQ(Value, -1234);
    // Compared within a tolerance, since the value has gone through decimal text.
    EXPECT_NEAR(Real, 0.1, 1e-11);
    EXPECT_EQ(Text, "route \"net\" first");
    EXPECT_EQ(IOResult(), 0);
    std::ostringstream Width;
    WriteStepReal(Width, 1.5);
    EXPECT_EQ(Width.str().size(), 23u);
}

TEST(StepValues, BadInputKeepsTheValueAndLeavesAReadError)
{
    // Drops an error left pending by earlier code, so the checks below see this test's own.
    ClearIOResult();
    std::istringstream File("x\n99999\n");
    std::int16_t Value = 5;
    ReadStepInteger(File, Value);
    EXPECT_EQ(Value, 5);
    EXPECT_EQ(IOResult(), io_ReadError);
    // 99999 is above 32767, the largest 16-bit value; cutting it to 16 bits would give -31073
    // instead of an error.
    std::istringstream Big("99999\n");
    ReadStepInteger(Big, Value);
    EXPECT_EQ(Value, 5);
    EXPECT_EQ(IOResult(), io_ReadError);
    std::istringstream Empty("");
    std::string Text = "kept";
    ReadStepString(Empty, Text);
    EXPECT_EQ(Text, "kept");
    EXPECT_EQ(IOResult(), io_ReadError);
}
