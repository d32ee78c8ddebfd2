// Shared helpers of the kinetic reaction tests: empty kinetic lists around
// every test, and kinetic reaction files read in a temporary folder next to
// a small geometry.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "chemistry/kinetic_blobs.h"
#include "chemistry/kinetic_file.h"
#include "chemistry/kinetic_reactions.h"
#include "chemistry/kinetic_settings.h"
#include "control/program_entry.h"
#include "geometry/geo_objects.h"
#include "geometry/gli_reader.h"
#include "test_support.h"

namespace kinetic_test
{
using pmx_test::ExpectInOrder;

// The reaction of the name; fails the test when there is none.
inline const CKinReact& Reaction(const std::string& name)
{
    for (const auto& r : kinetic_reactions)
        if (r->name == name)
            return *r;
    ADD_FAILURE() << "no reaction " << name;
    static const CKinReact none;
    return none;
}

// The kinetic lists are empty before and after each test.
class KineticLists : public testing::Test
{
protected:
    static void Clear()
    {
        KRCClearReactions();
        kinetic_reaction_data.clear();
        kinetic_blobs.clear();
    }
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
};

// Kinetic reaction files "m.krc" read in a temporary folder (the model
// directory) with the geometry of "m.gli": the points LEFT (0 0 0), MIDDLE
// (0.5 0 0) and RIGHT (1 0 0), the polylines LINE (LEFT to RIGHT),
// LEFT_HALF and RIGHT_HALF.
class KineticFile : public KineticLists
{
protected:
    void SetUp() override
    {
        KineticLists::SetUp();
        geo_name_ = dir_ / "m.gli";
        dir_.Write("m.gli",
                   "#POINTS\n0 0 0 0 $NAME LEFT\n1 0.5 0 0 $NAME MIDDLE\n2 1 0 0 $NAME RIGHT\n"
                   "#POLYLINE\n$NAME\nLINE\n$POINTS\n0\n2\n"
                   "#POLYLINE\n$NAME\nLEFT_HALF\n$POINTS\n0\n1\n"
                   "#POLYLINE\n$NAME\nRIGHT_HALF\n$POINTS\n1\n2\n#STOP\n");
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        GEOLIB::readGLIFile(geo_name_, geo_);
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        model_directory = dir_.path() + "/";
    }
    void TearDown() override
    {
        model_directory.clear();
        KineticLists::TearDown();
    }

    // Writes the file and reads it; answers what the reading wrote on
    // standard output.
    std::string Read(const std::string& krc)
    {
        dir_.Write("m.krc", krc);
        testing::internal::CaptureStdout();
        EXPECT_TRUE(KRCRead(dir_ / "m", geo_, geo_name_));
        return testing::internal::GetCapturedStdout();
    }
    pmx_test::TempDir dir_;
    GEOLIB::GEOObjects geo_;
    std::string geo_name_;
};

// A usable reaction block of each type (the text after its "#REACTION"
// line up to the block's end).
inline std::string Monod(const std::string& name, const std::string& extra = "")
{
    return "#REACTION\n$NAME\n" + name + "\n$TYPE\nmonod\n$EQUATION\nA = B\n$RATECONSTANT\n1 1\n" +
           extra;
}
inline std::string Exchange(const std::string& name, const std::string& extra = "")
{
    return "#REACTION\n$NAME\n" + name +
           "\n$TYPE\nexchange\n$SORPTION_TYPE\nlinear\n$EQUATION\nAs = A\n" + extra;
}
}  // namespace kinetic_test

// The model tests/data/chemistry/kinetic_node: its components by index and
// the reaction blocks its tests use.
namespace kinetic_node
{
enum Component
{
    S,
    X,
    O2,
    NO3,
    Fe3,
    S13,
    Y,
    Ssorb,
    Asorb,
    Bsorb,
    Csorb,
    N,
    D,
    kComponents
};

inline std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}
// A monod reaction of the bacteria with the given keyword lines.
inline std::string Monod(const std::string& name, const std::string& bacteria, double rate,
                         const std::string& lines)
{
    return "#REACTION\n$NAME\n" + name + "\n$TYPE\nmonod\n$BACTERIANAME\n" + bacteria +
           "\n$EQUATION\nS = " + bacteria + "\n$RATECONSTANT\n" + Number(rate) + " 1\n" + lines;
}
// An exchange of the sorbed with the dissolved species; the parameters are
// k and Kd (linear), k, Kf and p (freundlich), k, k_d and the surface
// (langmuir).
inline std::string Exchange(const std::string& name, const std::string& sorption,
                            const std::string& sorbed, const std::string& dissolved,
                            const std::string& parameters)
{
    return "#REACTION\n$NAME\n" + name + "\n$TYPE\nexchange\n$SORPTION_TYPE\n" + sorption +
           "\n$EQUATION\n" + sorbed + " = " + dissolved +
           "\n$RATECONSTANT\n1 1\n$EXCHANGE_PARAMETERS\n" + parameters + "\n";
}
}  // namespace kinetic_node
