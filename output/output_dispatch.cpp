/*
 * Hands each output request, at every call, to the writers of its format: Tecplot, legacy VTK or
 * VTK XML. OUTData decides whether a request is due by its step; if it is not, most writers look
 * for a reached entry in the request's time list and take it off, at most one per call. The
 * requests carry the state from call to call: the remaining times, the CVTK object with its
 * collection, and the flags for the first write and for a reported unknown format.
 */
#include "output/output_dispatch.h"

#include <cmath>
#include <iostream>

#include "control/base/run_phases.h"
#include "output/files_not_written.h"
#include "output/legacy_vtk.h"
#include "output/output_request.h"
#include "output/vtk_xml.h"

std::vector<OutputDataCall> output_data_calls;

namespace
{
// An absolute tolerance, not scaled by the time: from 1 upwards neighbouring doubles are at least
// this far apart, so there it accepts only equal values.
constexpr double kMachineEpsilon = 2.220446049250313e-16;

// The position of the first listed time the call reaches; -1 for none.
// Tecplot: t < time or |time - t| < eps; VTK: t <= time.
int ReachedTime(const std::vector<double>& times, double time, bool tecplot)
{
    // The first match in list order wins, and later ones wait for later calls: with times 1, 2, 3
    // and a call at 2.5 the result is 0, and once 1 is erased the next call finds 2.
    for (std::size_t i = 0; i < times.size(); ++i)
    {
        const double t = times[i];
        if (tecplot ? (t < time || std::fabs(time - t) < kMachineEpsilon) : t <= time)
            return static_cast<int>(i);
    }
    return -1;
}

// Warns about a request without mesh or process; the request is still
// written (its writers report what they lack).
void WarnMissingData(const COutput& output)
{
    if (!output.mesh) std::cout << "Warning in OUTData - no MSH data" << std::endl;
    CNQProcess* process = nullptr;
    if (!output.nod_value_names.empty())
        process = output.GetProcessByNodeValue(output.nod_value_names.front());
    if (!output.ele_value_names.empty())
        process = output.GetProcessByElementValue(output.ele_value_names.front());
    // The bound process is the last resort, so the warning appears only when the lookups by name
    // and the request itself give no process.
    if (!process) process = output.GetBoundProcess();
    if (!process) std::cout << "Warning in OUTData - no PCS data" << std::endl;
}

void WriteTecplotDomain(COutput& output)
{
    // Names in pcon_value_names take over the whole domain output: node and element values are
    // then not written.
    if (!output.pcon_value_names.empty())
        output.WriteDomainPCONValuesTEC();
    else
    {
        output.NODWriteDOMDataTEC();
        output.WriteDomainElementValuesTEC();
    }
    output.first_write_done = true;
}

void WriteTecplot(COutput& output, double time, int step, bool due)
{
    // A reference, so erasing an entry changes the request itself. Output that is due by step
    // leaves the list alone.
    std::vector<double>& times = output.time_list;
    switch (output.GetGeomType())
    {
        case GEO_DOMAIN:
        {
            std::cout << "Data output: Domain" << std::endl;
            if (due)
                WriteTecplotDomain(output);
            else if (const int i = ReachedTime(times, time, true); i >= 0)
            {
                WriteTecplotDomain(output);
                times.erase(times.begin() + i);
            }
            return;
        }
        case GEO_POLYLINE:
        {
            std::cout << "Data output: Polyline profile - " << output.geo_name << std::endl;
            // The number handed to the polyline writer is the step when due, otherwise the
            // position of the reached time counted from 1 in the list as it stands now.
            int sequence = step;
            int reached = -1;
            if (!due)
            {
                reached = ReachedTime(times, time, true);
                if (reached < 0) return;
                sequence = reached + 1;
            }
            const double flux_sum = output.NODWritePLYDataTEC(sequence);
            // A sum of zero or below adds no time value record.
            if (flux_sum > 0.0) output.WriteTimeValueTEC(flux_sum);
            // Still -1 when the output was due by step, and then no time is removed.
            if (reached >= 0) times.erase(times.begin() + reached);
            output.first_write_done = true;
            return;
        }
        case GEO_POINT:
            std::cout << "Data output: Breakthrough curves - " << output.geo_name << std::endl;
            // Points are written at every call; neither the due flag nor the time list is
            // consulted.
            output.NODWritePNTDataTEC(time, step);
            output.first_write_done = true;
            return;
        case GEO_SURFACE:
        {
            std::cout << "Data output: Surface profile" << std::endl;
            // Averages are written only when due by step; a time list does not trigger them.
            if (output.GetDisType() == AVERAGE)
            {
                if (due)
                {
                    output.NODWriteSFCAverageDataTEC(time, step);
                    output.first_write_done = true;
                }
            }
            else if (due)
            {
                output.WriteSurfaceProfileTEC(step);
                output.first_write_done = true;
            }
            else if (const int i = ReachedTime(times, time, true); i >= 0)
            {
                output.WriteSurfaceProfileTEC(i);
                times.erase(times.begin() + i);
                output.first_write_done = true;
            }
            // Stands outside the branches above, so the element file is written at each call that
            // asks for element values, even when no profile was due.
            if (!output.ele_value_names.empty()) output.WriteSurfaceElementFileTEC();
            return;
        }
        default:
            return;
    }
}

// Legacy VTK and VTK XML write the domain only, when due by step or at a
// reached output time (which is then taken off the list).
bool VtkDue(COutput& output, double time, bool due)
{
    // Must come before the time lookup, or a request for another geometry would lose a listed time
    // without writing anything.
    if (output.GetGeomType() != GEO_DOMAIN) return false;
    if (due) return true;
    const int i = ReachedTime(output.time_list, time, false);
    if (i < 0) return false;
    // The entry goes before the caller writes, so a failed write is not repeated for this time.
    output.time_list.erase(output.time_list.begin() + i);
    return true;
}

void WriteLegacyVtk(COutput& output, double time, int step, bool due)
{
    if (!VtkDue(output, time, due)) return;
    const LegacyVtkInterface vtk(output.mesh, output.nod_value_names, output.ele_value_names,
                                 output.mmp_value_names, output.msh_type_name, &output);
    // The time is rounded to single precision on its way: 0.1 arrives as about 0.10000000149.
    vtk.WriteVTKNodes(step, static_cast<float>(output.output_time), output.file_base_name);
    output.first_write_done = true;
}

void WriteVtkXml(COutput& output, double time, int step, bool due)
{
    // Kept in the request because the collection spans many steps; a local object would forget the
    // earlier entries.
    if (!output.vtk) output.vtk = std::make_unique<CVTK>();
    if (output.GetGeomType() != GEO_DOMAIN) return;
    CVTK& vtk = *output.vtk;
    // The collection starts at step 0 (or at the request's first call).
    if (step == 0 || vtk.pvd_file_name.empty())
        vtk.InitCollection(output.file_base_name,
                           output.GetPcsType() == INVALID_PROCESS
                               ? std::string()
                               : ProcessTypeName(output.GetPcsType()),
                           output.dat_type_name.find("PVD_A") != std::string::npos);
    if (!VtkDue(output, time, due)) return;
    // The order matters: a step enters the collection only after its grid file was written, so no
    // entry points to a file that failed. The warning below concerns the collection file alone.
    if (vtk.WriteUnstructuredGridFile(vtk.StepFileName(step), output, step) &&
        !vtk.AddCollectionEntry(output.output_time, step))
    {
        std::cout << "***Warning: Cannot write the collection file, " << vtk.pvd_file_name
                  << std::endl;
        NoteFileNotWritten(vtk.pvd_file_name);
    }
}
}  // namespace

void OUTData(double time, int step)
{
    RunPhaseScope phase(RunPhase::Output);
    output_data_calls.push_back({time, step});
    for (const std::unique_ptr<COutput>& request : output_requests)
    {
        COutput& output = *request;
        WarnMissingData(output);
        // Set before the writers run, since the VTK paths take their time from here and not from
        // the argument.
        output.output_time = time;
        // Step 0 is due for every request. Later the interval counts only without listed times: 5
        // gives steps 5, 10, 15. The test for a positive interval also keeps the remainder from
        // dividing by zero.
        const bool due = step == 0 || (output.time_list.empty() && output.step_interval > 0 &&
                                       step % output.step_interval == 0);
        switch (OutputFormatOf(output.dat_type_name))
        {
            case OutputFormat::Tecplot:
                WriteTecplot(output, time, step, due);
                break;
            case OutputFormat::LegacyVtk:
                WriteLegacyVtk(output, time, step, due);
                break;
            case OutputFormat::VtkXml:
                WriteVtkXml(output, time, step, due);
                break;
            case OutputFormat::None:
                // The flag limits the message to one per request; otherwise it would return at
                // every step.
                if (!output.unknown_format_reported)
                    std::cout << "Warning in OUTData - unknown output format " << output.dat_type_name
                              << " of output request " << output.id << "; it writes nothing"
                              << std::endl;
                output.unknown_format_reported = true;
                break;
        }
        // Called for each request at every step, whatever its format and whether or not it was
        // due.
        output.CalcELEFluxes();
    }
}
