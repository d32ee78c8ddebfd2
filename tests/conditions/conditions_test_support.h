// Shared set-up of the condition tests: the square fixture model copied into
// a temporary folder, its condition files replaced where a test says so,
// and the model read and its processes created by the driver.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "conditions/boundary_condition.h"
#include "conditions/boundary_condition_group.h"
#include "conditions/initial_condition.h"
#include "control/program_entry.h"
#include "control/simulation_driver.h"
#include "geometry/geo_objects.h"
#include "geometry/gli_reader.h"
#include "geometry/gli_store.h"
#include "mesh/mesh_list.h"
#include "processes/process.h"
#include "processes/process_file.h"
#include "test_support.h"

namespace conditions_test
{
const std::string kSquare = std::string(PMX_TEST_DATA) + "/conditions/square";

// One block of a condition file, from its keyword lines and their data.
inline std::string Block(const std::string& keyword, const std::string& body)
{
    return "#" + keyword + "\n" + body;
}

// Copies the files of a fixture folder, but its README, into dir.
inline void CopyModel(const std::string& from, const pmx_test::TempDir& dir)
{
    for (const auto& entry : std::filesystem::directory_iterator(from))
        if (entry.path().extension() != ".md")
            std::filesystem::copy_file(entry.path(), dir / entry.path().filename().string());
}

// Sets up the model dir/m and runs its time loop with standard output
// captured; check sees the processes and what was printed before the
// driver is destroyed.
inline void RunModel(const pmx_test::TempDir& dir,
                     const std::function<void(const std::string& out)>& check)
{
    model_base_name = dir / "m";
    model_directory = dir.path() + "/";
    const std::string base = model_base_name;
    testing::internal::CaptureStdout();
    {
        CSimulationDriver driver(&base);
        if (driver.set_up_complete) driver.RunTimeLoop();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(driver.set_up_complete) << out;
        if (driver.set_up_complete) check(out);
        testing::internal::CaptureStdout();
    }
    testing::internal::GetCapturedStdout();
    model_base_name.clear();
    model_directory.clear();
}

class ConditionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        DeleteAllProcesses();
        for (const auto& entry : std::filesystem::directory_iterator(kSquare))
            std::filesystem::copy_file(entry.path(), dir_ / entry.path().filename().string());
        base_ = dir_ / "m";
        model_base_name = base_;
        model_directory = ModelDirectoryOf(base_);
    }
    void TearDown() override
    {
        EndRun();
        DeleteAllProcesses();
        model_base_name.clear();
        model_directory.clear();
    }

    // Replaces a file of the model ("m.bc", "m.msh", ...) by the text.
    void Write(const std::string& name, const std::string& text) { dir_.Write(name, text); }
    void UseTriangles()
    {
        std::filesystem::copy_file(dir_ / "triangles.msh", dir_ / "m.msh",
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // Reads the model and creates its processes (after ending an earlier
    // run); answers what was printed.
    std::string Run()
    {
        EndRun();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        driver_ = std::make_unique<CSimulationDriver>(&base_);
        output_ = testing::internal::GetCapturedStdout();
        errors_ = testing::internal::GetCapturedStderr();
        return output_;
    }

    // The driver's shut-down, quietly.
    void EndRun()
    {
        if (!driver_)
            return;
        testing::internal::CaptureStdout();
        driver_.reset();
        testing::internal::GetCapturedStdout();
    }

    // Only the geometry, into both stores, as the model input reads it.
    void ReadGeometry()
    {
        geo_name_ = base_ + ".gli";
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        GEOReadGliFile(base_);
        GEOLIB::readGLIFile(geo_name_, geo_);
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
    }
    // The geometry and the processes, which the condition files name.
    void ReadGeometryAndProcesses()
    {
        ReadGeometry();
        testing::internal::CaptureStdout();
        PCSRead(base_);
        testing::internal::GetCapturedStdout();
    }
    // BCRead of the model after ReadGeometry; answers what it printed.
    std::string ReadBC(const std::string& text)
    {
        Write("m.bc", text);
        testing::internal::CaptureStdout();
        BCRead(base_, geo_, geo_name_);
        return testing::internal::GetCapturedStdout();
    }

    CNQProcess& Process(std::size_t i) { return *process_list.at(i); }

    pmx_test::TempDir dir_;
    std::string base_;
    std::unique_ptr<CSimulationDriver> driver_;
    std::string output_;
    std::string errors_;
    GEOLIB::GEOObjects geo_;
    std::string geo_name_;
};
}  // namespace conditions_test
