// Every model-file reader reports a malformed value and an unknown
// sub-keyword in the same form: one warning each, naming the reader, the
// file, the line and the keyword.
#include <gtest/gtest.h>

#include <functional>

#include "conditions/boundary_condition.h"
#include "conditions/initial_condition.h"
#include "conditions/source_term.h"
#include "control/time_control.h"
#include "geometry/geo_objects.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "output/output_request.h"
#include "processes/process.h"
#include "processes/process_file.h"
#include "solvers/numerics.h"
#include "test_support.h"

namespace
{
struct ReaderCase
{
    const char* reader;
    const char* extension;
    const char* text;
    // The lines and keywords of the two warnings.
    const char* malformed;  // "<line>: <keyword>: \"<value>\" is not ..."
    const char* unknown;    // "<line>: <keyword>"
    std::function<void(const std::string& base)> read;
    std::function<void()> clear;
};

TEST(ReaderMessages, MalformedValueAndUnknownKeyword)
{
    const ReaderCase cases[] = {
        {"NUMRead", ".num", "#NUMERICS\n $ELE_GAUSS_POINTS\n  two\n $GAUSS\n  2\n#STOP\n",
         "3: $ELE_GAUSS_POINTS: \"two\" is not an integer", "4: $GAUSS",
         [](const std::string& base) { NUMRead(base); }, DeleteAllNumerics},
        {"TIMRead", ".tim", "#TIME_STEPPING\n $TIME_END\n  late\n $TIME_STOP\n  2\n#STOP\n",
         "3: $TIME_END: \"late\" is not a number", "4: $TIME_STOP",
         [](const std::string& base) { TIMRead(base); }, TIMClear},
        {"OUTRead", ".out", "#OUTPUT\n $AMPLIFIER\n  loud\n $NOD_VALUE\n  HEAD\n#STOP\n",
         "3: $AMPLIFIER: \"loud\" is not a number", "4: $NOD_VALUE",
         [](const std::string& base) { OUTRead(base, GEOLIB::GEOObjects(), base + ".gli"); },
         [] { output_requests.clear(); }},
        {"MMPRead", ".mmp", "#MEDIUM_PROPERTIES\n $WIDTH\n  wide\n $COLOUR\n  red\n#STOP\n",
         "3: $WIDTH: \"wide\" is not a number", "4: $COLOUR",
         [](const std::string& base) { MMPRead(base); }, [] { medium_properties.clear(); }},
        {"MFPRead", ".mfp", "#FLUID_PROPERTIES\n $GRAVITY\n  heavy\n $COLOUR\n  red\n#STOP\n",
         "3: $GRAVITY: \"heavy\" is not a number", "4: $COLOUR",
         [](const std::string& base) { MFPRead(base); }, [] { fluid_properties.clear(); }},
        {"PCSRead", ".pcs",
         "#PROCESS\n $PCS_TYPE\n  LIQUID_FLOW\n $MEMORY_TYPE\n  much\n $MEMORY\n#STOP\n",
         "5: $MEMORY_TYPE: \"much\" is not an integer", "6: $MEMORY",
         [](const std::string& base) { PCSRead(base); }, DeleteAllProcesses},
        {"BCRead", ".bc", "#BOUNDARY_CONDITION\n $EPSILON\n  tiny\n $COLOUR\n  red\n#STOP\n",
         "3: $EPSILON: \"tiny\" is not a number", "4: $COLOUR",
         [](const std::string& base) { BCRead(base, GEOLIB::GEOObjects(), base + ".gli"); },
         DeleteBoundaryConditions},
        {"ICRead", ".ic", "#INITIAL_CONDITION\n $DIS_TYPE\n  CONSTANT x\n $COLOUR\n  red\n#STOP\n",
         "3: $DIS_TYPE: \"x\" is not a number", "4: $COLOUR",
         [](const std::string& base) { ICRead(base, GEOLIB::GEOObjects(), base + ".gli"); },
         DeleteInitialConditions},
        {"STRead", ".st", "#SOURCE_TERM\n $CHANNEL\n  wide\n $COLOUR\n  red\n#STOP\n",
         "3: $CHANNEL: \"wide\" is not a number", "4: $COLOUR",
         [](const std::string& base) { STRead(base, GEOLIB::GEOObjects(), base + ".gli"); },
         DeleteSourceTerms},
    };
    for (const ReaderCase& c : cases)
    {
        SCOPED_TRACE(c.reader);
        pmx_test::TempDir dir;
        const std::string path = dir.Write(std::string("m") + c.extension, c.text);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        c.read(dir / "m");
        const std::string err = testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        c.clear();
        const std::string at = std::string("Warning in ") + c.reader + ": " + path + ":";
        EXPECT_EQ(
            err,
            at + c.malformed + "; the value keeps its default\n" + at + c.unknown +
                ": matches no keyword of the block; the line and its values are passed over\n");
    }
}
}  // namespace
