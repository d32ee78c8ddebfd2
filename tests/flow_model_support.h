// Whole runs of the small flow models of tests/data/flow_steps: the model
// copied into a temporary folder with files replaced or added, run as the
// program or by the driver in the test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "control/program_entry.h"
#include "control/simulation_driver.h"
#include "mesh/mesh.h"
#include "processes/process.h"
#include "test_support.h"

namespace pmx_test
{
// A fixture model of tests/data/flow_steps copied into a temporary folder,
// with files replaced or added.
class FlowModel
{
public:
    explicit FlowModel(const std::string& name, const std::map<std::string, std::string>& files = {})
    {
        CopyModel(std::string(PMX_TEST_DATA) + "/flow_steps/" + name, dir_, files);
    }
    ProgramResult RunProgram() const { return RunPmxProgram({"m"}, "", dir_.path()); }

    // Sets up and runs the driver in the test; the check sees the processes
    // before the driver is destroyed.
    void RunDriver(const std::function<void(CSimulationDriver&)>& check) const
    {
        model_base_name = dir_ / "m";
        model_directory = dir_.path() + "/";
        const std::string base = model_base_name;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        {
            CSimulationDriver driver(&base);
            EXPECT_TRUE(driver.set_up_complete);
            if (driver.set_up_complete)
                driver.RunTimeLoop();
            testing::internal::GetCapturedStdout();
            testing::internal::GetCapturedStderr();
            check(driver);
            testing::internal::CaptureStdout();
        }
        testing::internal::GetCapturedStdout();
        model_base_name.clear();
        model_directory.clear();
    }

private:
    TempDir dir_;
};

// The values of the named column at every node.
inline std::vector<double> NodeColumn(const CNQProcess& p, const std::string& name, int level)
{
    const int column = p.GetNodeValueIndex(name) + level;
    std::vector<double> values;
    for (long k = 0; k < static_cast<long>(p.mesh->node_list.size()); ++k)
        values.push_back(p.FetchNodeValue(k, column));
    return values;
}
}  // namespace pmx_test
