// Every model-file reader reports a malformed value and an unknown
// sub-keyword in the same form, naming the reader, the file, the line and the
// keyword: the malformed value ends the run, the unknown sub-keyword is
// warned about and passed over.
#include <gtest/gtest.h>

#include <functional>

#include "conditions/boundary_condition.h"
#include "conditions/initial_condition.h"
#include "conditions/source_term.h"
#include "control/base/curves.h"
#include "control/base/functions.h"
#include "control/time_control.h"
#include "geometry/geo_objects.h"
#include "geometry/gli_reader.h"
#include "geometry/gli_store.h"
#include "materials/component_properties.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "materials/solid_properties.h"
#include "output/output_request.h"
#include "processes/process.h"
#include "processes/process_file.h"
#include "solvers/numerics.h"
#include "test_support.h"

namespace
{
// One row per reader. Its text holds one malformed value and one unknown sub-keyword, and the test
// reads it twice: first as it stands, then with the value repaired so that the reader gets as far
// as the unknown keyword.
struct ReaderCase
{
    const char* reader;
    const char* extension;
    // The line numbers in the two expected messages are counted in this text, so adding or
    // removing a line here means changing them as well.
    const char* text;
    // The malformed value and a value that the keyword takes in its place.
    const char* bad;
    // Must not contain a line break, or the unknown keyword would move to another line than the
    // one its warning names.
    const char* good;
    // The error and the warning after "Error in <reader>: <file>:" and
    // "Warning in <reader>: <file>:".
    std::string malformed;
    std::string unknown;
    // Takes the path without extension. The wrapper hides the different parameters of the readers,
    // some of which also need a geometry store and the name of the .gli file.
    std::function<void(const std::string& base)> read;
    // Empties the global lists that the reader filled, so that the next row starts without them.
    std::function<void()> clear;
};

// The common end of the warnings; each row puts the line number and the keyword in front of it.
const std::string kPassed =
    ": matches no keyword of the block; the line and its values are passed over";

TEST(ReaderMessages, MalformedValueAndUnknownKeyword)
{
    const ReaderCase cases[] = {
        {"NUMRead", ".num", "#NUMERICS\n $ELE_GAUSS_POINTS\n  two\n $GAUSS\n  2\n#STOP\n", "two", "2",
         "3: $ELE_GAUSS_POINTS: \"two\" is not an integer", "4: $GAUSS" + kPassed,
         [](const std::string& base) { NUMRead(base); }, DeleteAllNumerics},
        {"TIMRead", ".tim", "#TIME_STEPPING\n $TIME_END\n  late\n $TIME_STOP\n  2\n#STOP\n", "late", "2",
         "3: $TIME_END: \"late\" is not a number", "4: $TIME_STOP" + kPassed,
         [](const std::string& base) { TIMRead(base); }, TIMClear},
        {"OUTRead", ".out", "#OUTPUT\n $AMPLIFIER\n  loud\n $NOD_VALUE\n  HEAD\n#STOP\n", "loud", "2",
         "3: $AMPLIFIER: \"loud\" is not a number", "4: $NOD_VALUE" + kPassed,
         [](const std::string& base) { OUTRead(base, GEOLIB::GEOObjects(), base + ".gli"); },
         [] { output_requests.clear(); }},
        {"MMPRead", ".mmp", "#MEDIUM_PROPERTIES\n $WIDTH\n  wide\n $COLOUR\n  red\n#STOP\n", "wide", "2",
         "3: $WIDTH: \"wide\" is not a number", "4: $COLOUR" + kPassed,
         [](const std::string& base) { MMPRead(base); }, [] { medium_properties.clear(); }},
        {"MFPRead", ".mfp", "#FLUID_PROPERTIES\n $GRAVITY\n  heavy\n $COLOUR\n  red\n#STOP\n", "heavy", "9.81",
         "3: $GRAVITY: \"heavy\" is not a number", "4: $COLOUR" + kPassed,
         [](const std::string& base) { MFPRead(base); }, [] { fluid_properties.clear(); }},
        {"PCSRead", ".pcs",
         "#PROCESS\n $PCS_TYPE\n  LIQUID_FLOW\n $MEMORY_TYPE\n  much\n $MEMORY\n#STOP\n", "much", "1",
         "5: $MEMORY_TYPE: \"much\" is not an integer", "6: $MEMORY" + kPassed,
         [](const std::string& base) { PCSRead(base); }, DeleteAllProcesses},
        {"BCRead", ".bc", "#BOUNDARY_CONDITION\n $EPSILON\n  tiny\n $COLOUR\n  red\n#STOP\n", "tiny", "1e-3",
         "3: $EPSILON: \"tiny\" is not a number", "4: $COLOUR" + kPassed,
         [](const std::string& base) { BCRead(base, GEOLIB::GEOObjects(), base + ".gli"); },
         DeleteBoundaryConditions},
        {"ICRead", ".ic", "#INITIAL_CONDITION\n $DIS_TYPE\n  CONSTANT x\n $COLOUR\n  red\n#STOP\n", "x", "2",
         "3: $DIS_TYPE: \"x\" is not a number", "4: $COLOUR" + kPassed,
         [](const std::string& base) { ICRead(base, GEOLIB::GEOObjects(), base + ".gli"); },
         DeleteInitialConditions},
        {"STRead", ".st", "#SOURCE_TERM\n $CHANNEL\n  wide\n $COLOUR\n  red\n#STOP\n", "wide", "2",
         "3: $CHANNEL: \"wide\" is not a number", "4: $COLOUR" + kPassed,
         [](const std::string& base) { STRead(base, GEOLIB::GEOObjects(), base + ".gli"); },
         DeleteSourceTerms},
        {"FCTRead", ".fct", "#FUNCTION\n $DIMENSION\n  two 3\n $COLOUR\n  red\n", "two", "2",
         "3: $DIMENSION: \"two\" is not an integer", "4: $COLOUR" + kPassed,
         [](const std::string& base) { FCTRead(base); }, [] { fct_functions.clear(); }},
        {"MSPRead", ".msp", "#SOLID_PROPERTIES\n $BIOT_CONSTANT\n  one\n $COLOUR\n  red\n#STOP\n", "one", "1",
         "3: $BIOT_CONSTANT: \"one\" is not a number", "4: $COLOUR" + kPassed,
         [](const std::string& base) { MSPRead(base); }, MSPClear},
        // Particles carry the components, so no transport process is needed.
        {"CPRead", ".mcp", "#COMPONENT_PROPERTIES\n $MOBILE\n  yes\n $COLOUR\n  red\n#STOP\n", "yes", "1",
         "3: $MOBILE: \"yes\" is not an integer", "4: $COLOUR" + kPassed,
         [](const std::string& base)
         {
             // The process is created inside the read, so it is there again for the second read,
             // and the clear has to remove it together with the components.
             process_list.push_back(std::make_unique<CNQProcess>());
             process_list.back()->SetPcsType(RANDOM_WALK);
             CPRead(base);
         },
         []
         {
             CPClear();
             DeleteAllProcesses();
         }},
        // Both geometry stores read the .gli file: line by line, and word by word.
        {"GEOReadGliFile", ".gli", "#POINTS\n0 0 0 0\n#POLYLINE\n $EPSILON\n tiny\n $COLOUR\n", "tiny", "0.5",
         "5: $EPSILON: \"tiny\" is not a number", "6: $COLOUR" + kPassed,
         [](const std::string& base) { GEOReadGliFile(base); }, GEOClearAll},
        {"GEOLIB::readGLIFile", ".gli",
         "#POINTS\n0 0 0 0\n#POLYLINE\n $TYPE x\n $COLOUR\n#SURFACE\n $NAME S\n", "x", "1",
         "4: $TYPE: \"x\" is not an integer", "5: $COLOUR" + kPassed,
         [](const std::string& base)
         {
             // The store is local and disappears on return, which leaves nothing for the clear of
             // this row to do.
             GEOLIB::GEOObjects geo;
             GEOLIB::readGLIFile(base + ".gli", geo);
         },
         [] {}},
    };
    for (const ReaderCase& c : cases)
    {
        // All rows fail at the same source lines, so the reader's name is needed to tell them
        // apart.
        SCOPED_TRACE(c.reader);
        pmx_test::TempDir dir;
        // The returned path is part of both expected messages.
        const std::string path = dir.Write(std::string("m") + c.extension, c.text);
        PMX_EXPECT_FATAL(c.read(dir / "m"),
                         std::string("Error in ") + c.reader + ": " + path + ":" + c.malformed + "\n");
        std::string text = c.text;
        // Replaces the first occurrence only, so the malformed word must not appear earlier in the
        // text. The keywords are in upper case and the malformed words in lower case, which keeps
        // them apart.
        text.replace(text.find(c.bad), std::string(c.bad).size(), c.good);
        // Uses the same file name again, so the path in the expected warning stays valid.
        dir.Write(std::string("m") + c.extension, text);
        // Normal output is captured only to keep it out of the test log and is dropped below; the
        // warning is expected on the error stream.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        c.read(dir / "m");
        // Both captures are ended before the next row, because GoogleTest allows only one active
        // capture per stream.
        const std::string err = testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        c.clear();
        // Compares the whole error stream, so exactly one warning may appear. A value line after
        // the unknown keyword, such as "red" after $COLOUR, must be skipped without a second
        // message.
        EXPECT_EQ(err, std::string("Warning in ") + c.reader + ": " + path + ":" + c.unknown + "\n");
    }
}
}  // namespace
