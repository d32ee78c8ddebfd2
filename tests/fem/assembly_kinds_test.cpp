// The assembly-kind table: what every row must hold for the element object
// to read it, and the letters that select the rows.
#include "fem/assembly_kinds.h"

#include <gtest/gtest.h>

#include <string>

#include "fem/scalar_element.h"

namespace
{
using FiniteElement::AssemblyKindOfLetter;
using FiniteElement::AssemblyKindRow;
using FiniteElement::FindAssemblyKind;
using FiniteElement::kAssemblyKindCount;

// Each row stands at its number, a letter selects one row only, the pieces
// that every element asks for are there, and the two-unknown and two-phase
// facts agree with the pieces that need them.
TEST(AssemblyKinds, EveryRowIsComplete)
{
    std::string letters;
    for (int number = 0; number < kAssemblyKindCount; ++number)
    {
        const AssemblyKindRow* row = FindAssemblyKind(number);
        ASSERT_NE(row, nullptr) << number;
        SCOPED_TRACE(row->name);
        EXPECT_EQ(row->number, number);
        for (const char* c = row->letters; *c; ++c)
        {
            EXPECT_EQ(letters.find(*c), std::string::npos) << *c << " selects two rows";
            letters += *c;
            EXPECT_EQ(&AssemblyKindOfLetter(*c), row);
        }
        EXPECT_TRUE(row->unknowns == 1 || row->unknowns == 2);
        EXPECT_TRUE(row->phases == 1 || (row->phases == 2 && row->unknowns == 2));
        EXPECT_EQ(row->phases == 2, row->velocities.second_phase_block >= 0);
        EXPECT_EQ(row->unknowns == 2, row->matrices.second_unknown_column != nullptr);
        EXPECT_NE(row->matrices.mass, nullptr);
        EXPECT_NE(row->matrices.lumped_mass, nullptr);
        EXPECT_NE(row->velocities.values, nullptr);
        EXPECT_NE(row->velocities.gravity, nullptr);
        EXPECT_TRUE(row->velocities.sign == 1 || row->velocities.sign == -1);
        // The theta scheme's advection block needs the transport matrices.
        if (row->matrices.theta_advection)
        {
            EXPECT_TRUE(row->Has(AssemblyKindRow::TRANSPORT_MATRICES));
        }
        // The steps run up to the first empty one: none may follow it.
        bool ended = false;
        for (AssemblyKindRow::Step step : row->assembly)
        {
            if (ended)
            {
                EXPECT_EQ(step, nullptr);
            }
            ended = ended || !step;
        }
    }
    EXPECT_EQ(FindAssemblyKind(-1), nullptr);
    EXPECT_EQ(FindAssemblyKind(kAssemblyKindCount), nullptr);
}

// A letter that no row lists (the deformation types, NO_PCS) selects
// liquid flow, and so does no letter; DEFORMATION_H2 is a multiphase flow
// only when asked.
TEST(AssemblyKinds, UnlistedLettersSelectLiquidFlow)
{
    for (char letter : {'D', 'N', ' ', '\0', 'x'})
        EXPECT_EQ(AssemblyKindOfLetter(letter).number, 0) << static_cast<int>(letter);
    EXPECT_EQ(FiniteElement::ProcessLetterOf(DEFORMATION_H2, true), 'V');
    EXPECT_EQ(FiniteElement::ProcessLetterOf(DEFORMATION_H2, false), 'D');
}
}  // namespace
