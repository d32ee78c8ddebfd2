// Shared helpers of the unit tests: temporary model folders and runs of the
// pmx program.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "control/base/run_program.h"

namespace pmx_test
{
// A fresh folder below the system's temporary folder, removed at the end of
// the test.
class TempDir
{
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "pmx_test_XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()))
            path_ = buffer.data();
    }
    ~TempDir()
    {
        std::error_code ec;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // Path of a file in the folder.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    // Writes a file in the folder and returns its path.
    std::string Write(const std::string& name, const std::string& text) const
    {
        std::string file = *this / name;
        std::ofstream out(file, std::ios::binary);
        out << text;
        return file;
    }

private:
    std::string path_;
};

// Copies the fixture model folder (without its README files; nothing for an
// empty name) into the folder, then writes the files given (name and text),
// replacing copies.
inline void CopyModel(const std::string& from, const TempDir& dir,
                      const std::map<std::string, std::string>& files)
{
    if (!from.empty())
        for (const auto& entry : std::filesystem::directory_iterator(from))
            if (entry.path().extension() != ".md")
                std::filesystem::copy_file(entry.path(), dir / entry.path().filename().string());
    for (const auto& [file, text] : files)
        dir.Write(file, text);
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the pmx executable with the arguments, the text on standard input and
// the working folder given.
inline ProgramResult RunPmxProgram(const std::vector<std::string>& args,
                                   const std::string& input = std::string(),
                                   const std::string& directory = std::string())
{
    ProgramOptions options;
    options.capture = true;
    options.input = input;
    options.working_directory = directory;
    return RunProgram(PMX_EXECUTABLE, args, options);
}
// Each part appears in the text after the one before it.
inline void ExpectInOrder(const std::string& text, const std::vector<std::string>& parts)
{
    std::size_t at = 0;
    for (const std::string& part : parts)
    {
        const std::size_t found = text.find(part, at);
        ASSERT_NE(found, std::string::npos)
            << "\"" << part << "\" not found after position " << at << " of:\n"
            << text;
        at = found + part.size();
    }
}

// The text as a death-test pattern that matches it literally.
inline std::string Literal(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
            out.push_back('\\');
        out.push_back(c);
    }
    return out;
}
}  // namespace pmx_test

// Expects the statement to end the run with exit code 1 after printing text
// (standard output is joined to standard error in the dying child).
#define PMX_EXPECT_FATAL(statement, text)                                              \
    EXPECT_EXIT(                                                                       \
        {                                                                              \
            dup2(2, 1);                                                                \
            statement;                                                                 \
        },                                                                             \
        ::testing::ExitedWithCode(1), pmx_test::Literal(text))
