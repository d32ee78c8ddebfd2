// The well file of the ECLIPSE coupling:
//   $NAME          the next token of the file is the name of a new well
//   $TIMECURVE     rows "time rate" up to the next line holding "#" or "$";
//                  that line is looked at again, so a $NAME right after the
//                  rows starts the next well
//   #STOP          "ok"; the reading goes on to the end of the file
// A well enters the well list once, at the end of its first time curve;
// the rows of later curves of the same well are appended to it. The file
// has no "#" blocks, so it is read line by line, not by the block scanner.
#include <cmath>
#include <ctime>
#include <iostream>
#include <memory>

#include "control/base/keyword_file.h"
#include "control/base/messages.h"
#include "coupling/eclipse_coupling.h"
#include "coupling/exchange_files.h"

namespace
{
// Rows of a time curve into the well (dropped when no well was named).
void ReadTimeCurve(KeywordFile& file, EclipseWell* well)
{
    std::string line;
    while (true)
    {
        const KeywordFile::Position before = file.Tell();
        if (!file.GetLine(line)) return;
        if (IsKeywordLine(line))
        {
            file.Seek(before);
            return;
        }
        LineValues values(line);
        std::string time_text, rate;
        if (!values.Read(time_text)) continue;  // a blank line
        double time = 0.0;
        if (!ParseDouble(time_text, time) || !std::isfinite(time))
            file.Fail("$TIMECURVE", "the time \"" + time_text + "\" is not a number");
        if (!values.Read(rate))
            file.Fail("$TIMECURVE", "the row of time " + time_text + " has no rate");
        if (well)
        {
            well->times.push_back(time);
            well->rates.push_back(rate);
        }
    }
}
}  // namespace

void EclipseCoupling::ReadWellSection(const std::string& well_file)
{
    std::cout << "        ReadWellSection()";
    const std::clock_t start = std::clock();
    KeywordFile file(PathForOpening(well_file), "ReadWellSection");
    if (!file.IsOpen()) std::cout << "File not found." << std::endl;
    // The well being read; owned here until it enters the list.
    std::unique_ptr<EclipseWell> pending;
    EclipseWell* current = nullptr;
    std::string line;
    while (file.IsOpen() && file.GetLine(line))
    {
        if (Holds(line, "#STOP")) std::cout << "ok" << std::endl;
        if (Holds(line, "$NAME"))
        {
            pending = std::make_unique<EclipseWell>();
            current = pending.get();
            if (!file.NextWord(current->name))
            {
                pending.reset();
                current = nullptr;
            }
        }
        if (Holds(line, "$TIMECURVE") && line[0] != '#')
        {
            ReadTimeCurve(file, current);
            if (pending) wells.push_back(std::move(pending));
        }
    }
    std::cout << "          Time: " << ProcessorSecondsSince(start) << " seconds." << std::endl;
}
