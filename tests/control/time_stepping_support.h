// Shared set-up of the time-stepping tests: every test starts and ends with
// no time controls, processes or output requests, at time 0.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "control/base/step_state.h"
#include "control/time_control.h"
#include "output/output_request.h"
#include "processes/process.h"

namespace pmx_test
{
class TimeSteppingTest : public ::testing::Test
{
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    static void Reset()
    {
        TIMClear();
        process_list.clear();
        output_requests.clear();
        time_splits = -1;
        current_time = 0.0;
        time_step_number = 0;
        time_step_size = 0.0;
    }

    static CNQProcess* AddProcess(ProcessTypeId type, int linear_iterations = 0)
    {
        process_list.push_back(std::make_unique<CNQProcess>());
        process_list.back()->SetPcsType(type);
        process_list.back()->linear_iterations = linear_iterations;
        return process_list.back().get();
    }

    static CTimeDiscretization* AddControl()
    {
        time_controls.push_back(std::make_unique<CTimeDiscretization>());
        return time_controls.back().get();
    }
};
}  // namespace pmx_test
