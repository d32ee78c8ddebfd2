// Record-wise reading of the mesh files: one record per line, split into
// whitespace-separated tokens, with fatal messages that name the file, the
// line and the record being read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "control/base/keyword_file.h"

class MeshFileReader
{
public:
    explicit MeshFileReader(const std::string& path);

    bool IsOpen() const { return file_.IsOpen(); }
    KeywordFile& File() { return file_; }
    const std::string& Path() const { return file_.Path(); }
    long LineNumber() const { return file_.LineNumber(); }
    // Back to the start of the file.
    void Rewind();

    // The next line as it stands (trailing '\r' dropped); false at the end of
    // the file.
    bool GetLine(std::string& line) { return file_.GetLine(line); }
    // The next line that holds data, without its ';' comment, split into
    // tokens; false at the end of the file.
    bool NextRecord();
    // NextRecord for a record that must exist: the end of the file is fatal.
    void RequireRecord();
    // Ends the run when the current record begins with a keyword ('$' or '#'):
    // the section announced more records than it holds.
    void RejectKeywordLine();

    std::size_t TokenCount() const { return tokens_.size(); }
    std::string_view Token(std::size_t i) const { return tokens_[i]; }
    std::string TokenText(std::size_t i) const { return std::string(tokens_[i]); }

    // Token i as an integer or a finite number; a missing or malformed token
    // ends the run with a message naming `what`.
    long Integer(std::size_t i, const char* what);
    double Number(std::size_t i, const char* what);
    // Token i as a record count: a non-negative integer that the rest of the
    // file can hold (every record takes at least two characters).
    long Count(std::size_t i, const char* what);

    // The record that messages name: "<section> record <number> of <total>";
    // an empty section names none.
    void SetRecord(const char* section, long number, long total)
    {
        section_ = section;
        record_ = number;
        record_total_ = total;
    }
    void ClearRecord() { section_ = ""; }

    // "Error: <file>:<line>: [<record>: ]<text>" on standard output, exit 1.
    [[noreturn]] void Fail(const std::string& text) const;

private:
    KeywordFile file_;
    std::uintmax_t file_size_ = 0;
    std::string line_;
    std::vector<std::string_view> tokens_;
    std::string token_;  // scratch for number parsing
    const char* section_ = "";
    long record_ = 0;
    long record_total_ = 0;
};
