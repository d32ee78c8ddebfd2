/*
 * Builds the lists of reactions, blob classes and settings from the kinetic reaction file, then
 * turns the reactions into a usable set. KRCRead opens the file, empties the three global lists
 * and lets one reader per kind of block append to them. Placeholders are then exchanged for copies
 * from the databases, and the consistency check comes last so that it covers those copies too. The
 * databases live only during the exchange and are read with the same block reader as the main
 * file.
 */
#include "chemistry/kinetic_file.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <vector>

#include "chemistry/kinetic_blobs.h"
#include "chemistry/kinetic_reactions.h"
#include "chemistry/kinetic_settings.h"
#include "control/program_entry.h"

namespace
{
constexpr const char* kReader = "KRCRead";
constexpr const char* kDatabaseName = "reactions.dbf";

// The file loop's reader of one kind of block: an object read from the
// file and appended to its list.
template <typename T>
BlockKind ReadInto(const char* mark, std::vector<std::unique_ptr<T>>& list, KeywordFile& file,
                   const GEOLIB::GEOObjects& geo, const std::string& geo_name)
{
    // The reader keeps references to the list, the file and the geometry, so it must not outlive
    // them; here each one is used within the ReadBlocks call that it is built for.
    return {mark, [&list, &file, &geo, &geo_name] {
                auto object = std::make_unique<T>();
                // The object joins the list only once its block has been read; the position that
                // Read answers is handed on to the file loop.
                const KeywordFile::Position end = object->Read(file, geo, geo_name);
                list.push_back(std::move(object));
                return end;
            }};
}

// The reactions of one database file, in file order.
struct ReactionDatabase
{
    std::string path;
    std::vector<std::unique_ptr<CKinReact>> reactions;

    // A linear search in file order, so of several blocks with one name the first wins. The
    // pointer still belongs to the database and is null when the name is missing.
    const CKinReact* Find(const std::string& name) const
    {
        for (const std::unique_ptr<CKinReact>& reaction : reactions)
            if (reaction->name == name)
                return reaction.get();
        return nullptr;
    }
};

// The databases in search order: the one of the model directory, then the
// one of the working directory (when that is another directory); `looked_for`
// names every path looked at.
std::vector<ReactionDatabase> ReadDatabases(const GEOLIB::GEOObjects& geo,
                                            const std::string& geo_name, std::string& looked_for)
{
    namespace fs = std::filesystem;
    // The name is appended without a separator, so model_directory must be empty or end with one.
    std::vector<std::string> paths{model_directory + kDatabaseName};
    std::error_code ec;
    // An empty model directory already yields the bare file name, and an equal directory would
    // only be searched twice. With the error code the comparison does not throw on a file system
    // error: it answers false and the working directory is added.
    if (!model_directory.empty() && !fs::equivalent(model_directory, ".", ec))
        paths.push_back(kDatabaseName);
    std::vector<ReactionDatabase> databases;
    for (const std::string& path : paths)
    {
        looked_for += (looked_for.empty() ? "" : ", ") + path;
        if (path == kDatabaseName)
            looked_for += " (working directory)";
        KeywordFile file(path, kReader);
        // A database that cannot be opened is skipped, but its path already stands in looked_for
        // for the later message.
        if (!file.IsOpen())
            continue;
        ReactionDatabase database{path, {}};
        // Every "#REACTION" block; the database knows no end mark.
        ReadBlocks(file, {ReadInto("#REACTION", database.reactions, file, geo, geo_name)}, nullptr);
        // Moved only after the reading, since the reader refers to database.reactions in its old
        // place.
        databases.push_back(std::move(database));
    }
    return databases;
}

// Every reaction of type "NULL" becomes the first reaction of its name in
// the databases; one that they lack is removed.
void TakeReactionsFromDatabase(const GEOLIB::GEOObjects& geo, const std::string& geo_name)
{
    std::vector<ReactionDatabase> databases;
    std::string looked_for;
    bool read = false;
    // The index advances only past a reaction that stays; after an erase the next one has moved
    // into slot i.
    for (std::size_t i = 0; i < kinetic_reactions.size();)
    {
        CKinReact& placeholder = *kinetic_reactions[i];
        if (placeholder.type != "NULL")
        {
            ++i;
            continue;
        }
        // The databases are read at the first placeholder and once only. The flag is needed
        // because an empty list can also be the result of a reading that found no file.
        if (!read)
        {
            databases = ReadDatabases(geo, geo_name, looked_for);
            read = true;
        }
        const CKinReact* found = nullptr;
        for (const ReactionDatabase& database : databases)
            if ((found = database.Find(placeholder.name)))
                break;
        if (found)
        {
            // A copy, because the databases end with this function and several placeholders may
            // share a name. The assignment destroys the object behind `placeholder`, which must
            // not be used afterwards.
            kinetic_reactions[i++] = std::make_unique<CKinReact>(*found);
            continue;
        }
        std::cout << " ERROR! Reaction " << placeholder.name << "  not found in database file"
                  << std::endl;
        if (databases.empty())
            std::cout << "  no database file found; looked for " << looked_for << std::endl;
        else
        {
            std::cout << "  searched in ";
            for (std::size_t k = 0; k < databases.size(); ++k)
                std::cout << (k ? ", " : "") << databases[k].path;
            std::cout << std::endl;
        }
        std::cout << " Reaction removed from set of reaction " << std::endl;
        kinetic_reactions.erase(kinetic_reactions.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Every reaction is checked once; the unusable ones are removed.
void RemoveInconsistentReactions()
{
    std::cout << " Checking reaction data consistency for " << kinetic_reactions.size()
              << " specified reactions " << std::endl;
    for (std::size_t i = 0; i < kinetic_reactions.size();)
    {
        if (kinetic_reactions[i]->CheckConsistency())
        {
            ++i;
            continue;
        }
        // The message needs the name, so it comes before the erase that destroys the reaction.
        std::cout << " ERROR! Reaction " << kinetic_reactions[i]->name
                  << "  removed from set of reactions due to data inconsistency" << std::endl;
        kinetic_reactions.erase(kinetic_reactions.begin() + static_cast<std::ptrdiff_t>(i));
    }
}
}  // namespace

bool KRCRead(const std::string& base_path, const GEOLIB::GEOObjects& geo_objects,
             const std::string& geo_name)
{
    KeywordFile file(base_path + ".krc", kReader);
    if (!file.IsOpen())
        return false;
    // A second reading starts afresh.
    KRCClearReactions();
    kinetic_reaction_data.clear();
    kinetic_blobs.clear();
    std::cout << "KinReact Read" << std::endl;

    ReadBlocks(file, {ReadInto("#REACTION", kinetic_reactions, file, geo_objects, geo_name),
                      ReadInto("#KINREACTIONDATA", kinetic_reaction_data, file, geo_objects, geo_name),
                      ReadInto("#BLOB_PROPERTIES", kinetic_blobs, file, geo_objects, geo_name)});
    // After a successful reading the settings list thus holds at least one object.
    if (kinetic_reaction_data.empty())
    {
        std::cout << " No keyword #KINREACTIONDATA specified - setting defaults" << std::endl;
        kinetic_reaction_data.push_back(std::make_unique<CKinReactData>());
    }
    if (!kinetic_reactions.empty())
        TakeReactionsFromDatabase(geo_objects, geo_name);
    RemoveInconsistentReactions();
    return true;
}
