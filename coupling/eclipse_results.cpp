// The formatted ECLIPSE result file of a step into the block table.
//
// An array is a header line " 'KEYWORD ' <count in characters 13 to 25>
// 'REAL'" (its second character is "'") and ceiling(count / 4) lines of four
// values in fields of 17 characters, each value read from the 15 characters
// at offsets 2, 19, 36 and 53; the last line of an array is split at blanks.
// The aquifer data after "ACAQNUM" are double-precision lines of three
// values in fields of 23 characters; they are read and not kept.
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <iostream>

#include "control/base/keyword_file.h"
#include "control/base/messages.h"
#include "coupling/eclipse_array_header.h"
#include "coupling/eclipse_coupling.h"
#include "coupling/eclipse_text_file.h"
#include "coupling/exchange_files.h"

namespace
{
// A number as the standard conversion reads it (leading blanks skipped, the
// number up to the first character that cannot continue it); false when
// there is none or it is not finite.
bool LeadingNumber(const std::string& text, double& value)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    value = std::strtod(begin, &end);
    return end != begin && std::isfinite(value);
}

// The factor from the file's unit: bar to Pa for the pressures; the flows
// over K faces change their sign.
double KeywordFactor(const std::string& keyword)
{
    for (const char* pressure : {"PRESSURE", "PCOW", "PCOG", "PWAT", "PGAS", "POIL"})
        if (keyword == pressure) return 1e5;
    for (const char* k_flow : {"FLOWATK+", "FLOOILK+", "FLOGASK+"})
        if (keyword == k_flow) return -1.0;
    return 1.0;
}

const char* const kSaturations[3] = {"SWAT", "SGAS", "SOIL"};
}  // namespace

void EclipseCoupling::ReadEclipseData(const std::string& result_file)
{
    std::cout << "        ReadEclipseData() ";
    const std::clock_t start = std::clock();
    variable_count = static_cast<int>(variable_names.size());
    block_data.assign(static_cast<std::size_t>(block_count),
                      std::vector<double>(static_cast<std::size_t>(variable_count), 0.0));

    EclipseTextFile text;
    if (text.Read(result_file) != 0) ExitWithError("The program is canceled");
    const std::vector<std::string>& lines = text.lines;

    std::vector<bool> saturation_read(3, false);
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        if (!IsArrayHeader(lines[i])) continue;
        const std::string keyword = ArrayHeaderKeyword(lines[i]);
        const int column = GetVariableIndex(keyword);
        if (column < 0 || column >= variable_count) continue;

        if (keyword == "ACAQNUM")
        {
            // The aquifer number, the count C of its values (third word of
            // the next line) and C / 3 + 1 lines of values.
            bool read = i + 2 < lines.size();
            long values = -1;
            if (read)
            {
                SplitString(lines[i + 2], " ");
                read = words.size() >= 3 && ParseLong(words[2], values) && values >= 0 &&
                       static_cast<std::size_t>(values / 3 + 1) <= lines.size() - (i + 3);
            }
            if (read)
            {
                const int aquifer = std::atoi(lines[i + 1].substr(0, 12).c_str());
                const auto first = lines.begin() + static_cast<long>(i) + 3;
                read = ReadDataColumns(aquifer,
                                       std::vector<std::string>(first, first + values / 3 + 1));
            }
            if (!read) ExitWithError("Error while reading boundary data.");
            continue;
        }

        const double factor = KeywordFactor(keyword);
        for (int s = 0; s < 3; ++s)
            if (keyword == kSaturations[s]) saturation_read[s] = true;
        long count = 0;
        if (!ArrayHeaderCount(lines[i], count))
        {
            WarnInput("ReadEclipseData", result_file, static_cast<long>(i) + 1, keyword,
                      "the value count is not a number; taken as 0");
            count = 0;
        }

        // The values in block order; a value beyond the last block is
        // dropped.
        const std::size_t data_lines = static_cast<std::size_t>((count + 3) / 4);
        long k = 0;
        auto store = [&](const std::string& field, std::size_t line)
        {
            double value = 0.0;
            if (!LeadingNumber(field, value))
            {
                WarnInput("ReadEclipseData", result_file, static_cast<long>(line) + 1, keyword,
                          "the value \"" + field + "\" is not a number; taken as 0");
                value = 0.0;
            }
            if (k < block_count)
                block_data[k][column] = value * factor;
            else
                std::cout << "1 data point couldn't be allocated to a grid point" << std::endl;
            ++k;
        };
        std::size_t line = i + 1;
        for (std::size_t d = 0; d < data_lines && line < lines.size(); ++d, ++line)
        {
            if (d + 1 < data_lines)
                for (std::size_t f = 0; f < 4; ++f)
                {
                    const std::size_t offset = 2 + 17 * f;
                    store(offset < lines[line].size() ? lines[line].substr(offset, 15)
                                                      : std::string(),
                          line);
                }
            else
            {
                SplitString(lines[line], " ");
                for (const std::string& word : words) store(word, line);
            }
        }
        if (k < block_count)
            ExitWithError("Error in ReadEclipseData: " + result_file + ": the array " + keyword +
                          " holds " + std::to_string(k) + " values for " +
                          std::to_string(block_count) + " blocks");
        i = line - 1;
    }

    if (is_e100) CompleteE100Values(saturation_read);
    std::cout << "                    Time: " << ProcessorSecondsSince(start) << " seconds."
              << std::endl;
}

bool EclipseCoupling::ReadDataColumns(int, const std::vector<std::string>& lines)
{
    // Every line but the last holds three values at fixed places; a single
    // line must hold exactly three.
    if (lines.empty()) return false;
    SplitString(lines.back(), " ");
    return lines.size() > 1 || words.size() == 3;
}

void EclipseCoupling::CompleteE100Values(const std::vector<bool>& saturation_read)
{
    const char* caller = "ReadEclipseData";
    const std::size_t phases = phase_names.size();
    if (phases > 3)
        ExitWithError("Currently not more than 3 phases are considered for reading eclipse data");
    auto column = [&](const char* name) { return RequiredColumn(name, caller); };
    auto present = [&](const char* name) { return GetVariableIndex(name) >= 0; };

    // Phase pressures: from the oil pressure ("PRESSURE") and the capillary
    // pressures oil-water and oil-gas.
    if (phases == 1)
    {
        const int target = column(present("POIL") ? "POIL" : present("PGAS") ? "PGAS" : "PWAT");
        const int pressure = column("PRESSURE");
        for (auto& block : block_data) block[target] = block[pressure];
    }
    else if (phases == 2 && phase_names[0] == "WATER" && phase_names[1] == "GAS")
    {
        std::cout << std::endl;
        ExitWithError("GAS-WATER System can not be considered with ECLIPSE E100 and Harnix");
    }
    else if ((phases == 2 && phase_names[0] == "WATER" && phase_names[1] == "OIL") || phases == 3)
    {
        if (phases == 3)
            std::cout << "\nCurrently not more than 2 phases are considered for reading eclipse "
                         "pressure\nThree phases are only valid if a water saturation exists only "
                         "at the boundaries of the model domain!!";
        const int pressure = column("PRESSURE"), pwat = column("PWAT"), poil = column("POIL"),
                  pcow = column("PCOW");
        const int pgas = phases == 3 ? column("PGAS") : -1,
                  pcog = phases == 3 ? column("PCOG") : -1;
        for (auto& block : block_data)
        {
            block[pwat] = block[pressure];
            block[poil] = block[pcow] + block[pwat];
            if (phases == 3) block[pgas] = block[pcog] + block[poil];
        }
    }

    // The saturation that the file lacks.
    int source = -1, target = -1;
    if (phases == 2)
    {
        // Each later rule that applies overrides the earlier ones.
        if (saturation_read[0])
            source = column("SWAT"), target = column(present("SOIL") ? "SOIL" : "SGAS");
        if (saturation_read[1])
            source = column("SGAS"), target = column(present("SOIL") ? "SOIL" : "SWAT");
        if (saturation_read[2])
            source = column("SOIL"), target = column(present("SGAS") ? "SGAS" : "SWAT");
        if (source >= 0)
            for (auto& block : block_data) block[target] = 1.0 - block[source];
    }
    else if (phases == 3)
    {
        // The last of SWAT, SGAS, SOIL that was not read: 1 minus the others.
        int missing = -1;
        for (int s = 0; s < 3; ++s)
            if (!saturation_read[s]) missing = s;
        if (missing >= 0)
        {
            const int t = column(kSaturations[missing]);
            const int a = column(kSaturations[(missing + 1) % 3]);
            const int b = column(kSaturations[(missing + 2) % 3]);
            for (auto& block : block_data) block[t] = 1.0 - block[a] - block[b];
        }
    }
}
