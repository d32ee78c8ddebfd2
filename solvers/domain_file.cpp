// The domain file (base path + ".ddc"): one domain per "#DOMAIN" block,
// read by a table for the keyword scanner.
#include <cctype>
#include <iostream>

#include "control/base/keyword_file.h"
#include "solvers/subdomain.h"

namespace
{
// The block being read: its domain and how far its lists have come
// (0 none yet, 1 $ELEMENTS, 2 $NODES_INNER, 3 $NODES_BORDER).
struct DomainBlock
{
    CSubDomain& domain;
    int stage = 0;
};

// A decimal integer with an optional sign, the whole word.
bool ParseDecimalIndex(const std::string& word, long& value)
{
    std::size_t i = word[0] == '-' || word[0] == '+' ? 1 : 0;
    if (i == word.size() || word.size() - i > 9)
        return false;
    for (std::size_t k = i; k < word.size(); ++k)
        if (!std::isdigit(static_cast<unsigned char>(word[k])))
            return false;
    value = std::stol(word);
    return true;
}

// The entries of one list: the first word of every data line, a decimal
// index, with the line it stands on. A list whose keyword comes out of
// order is passed over.
template <int Stage>
void ReadList(DomainBlock& block, BlockScan& scan)
{
    CSubDomain& d = block.domain;
    std::vector<int>* lists[] = {&d.element_indices, &d.inner_nodes, &d.border_nodes};
    std::vector<long>* lines[] = {&d.element_lines, &d.inner_lines, &d.border_lines};
    const bool in_order = Stage > block.stage;
    if (in_order)
        block.stage = Stage;
    else
        scan.Warn("stands out of the order $ELEMENTS, $NODES_INNER, $NODES_BORDER; its entries "
                  "are passed over");
    std::string data;
    while (scan.DataLine(data))
    {
        if (!in_order)
            continue;
        std::string word;
        long index = 0;
        LineValues(data).Read(word);
        if (!ParseDecimalIndex(word, index))
            scan.Fail("the list entry \"" + data + "\" is not a decimal index");
        lists[Stage - 1]->push_back(static_cast<int>(index));
        lines[Stage - 1]->push_back(scan.file.LineNumber());
    }
}

const KeywordTable<DomainBlock> kDomainTable{
    {
        {"$ELEMENTS", ReadList<1>},
        {"$NODES_INNER", ReadList<2>},
        {"$NODES_BORDER", ReadList<3>},
    },
    BlockEnd::Mark,
};
}  // namespace

KeywordFile::Position CSubDomain::Read(KeywordFile& file)
{
    file_path = file.Path();
    block_line = file.LineNumber();
    DomainBlock block{*this};
    return ScanBlock(block, file, kDomainTable);
}

void DOMRead(const std::string& base_path)
{
    std::cout << "DOMRead: " << std::flush;
    KeywordFile file(base_path + ".ddc", "DOMRead");
    if (!file.IsOpen())
    {
        std::cout << "no DDC file" << std::endl;
        return;
    }
    ReadBlocks(file, {"#DOMAIN"}, [&] {
        auto domain = std::make_unique<CSubDomain>();
        const KeywordFile::Position end = domain->Read(file);
        subdomain_list.push_back(std::move(domain));
        return end;
    });
    std::cout << subdomain_list.size() << " domains" << std::endl;
}
