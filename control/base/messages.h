// Messages of the utility layer and the fatal-error exit.
//
// Utility messages go to standard output; while the model files are read they
// go to the message protocol file (base path + ".msg") instead, but only when
// that file already exists. The protocol is opened and closed around every
// single message.
#pragma once

#include <cstdio>
#include <string>

// Path of the message protocol file; empty while no protocol is in use.
extern std::string message_protocol_path;

// The file a message is written to: standard output, or the protocol opened
// for appending.
std::FILE* MsgOpenProtocol();
void MsgCloseProtocol(std::FILE* file);

void MsgText(const std::string& text);                       // "%s"
void MsgLine(const std::string& text);                       // "%s\n" + 12 blanks
void MsgDouble(double value, int width, int precision);      // "% *.*g", "%g" for 0, 0
void MsgLong(long value);                                    // "%ld"
void MsgError(const std::string& text);                      // "\n!!!!!!!!  %s\n\n" + 12 blanks

// The value as an output stream writes it by default ("0.5", "1e-08"), for
// messages that embed numbers.
std::string DoubleText(double value);

// Prints the text and a line break on standard output and ends the run with
// exit code 1. Every fatal input or configuration error ends here.
[[noreturn]] void ExitWithError(const std::string& text);

// A step that the model asks for but this build does not have yet:
// "Error in <operation>: this build of pmx cannot <what> yet", exit code 1.
[[noreturn]] void ExitNotBuilt(const std::string& operation, const std::string& what);

// Ends the run with exit code 1 after standard output has been flushed (for
// callers that printed their message themselves).
[[noreturn]] void ExitFatal();

// For a program that reads model files over and over (the input fuzzing
// harnesses): a function that ExitFatal calls after the flush in place of
// ending the process; it must not return (it throws). The program itself
// sets none, so every fatal error ends the process.
using FatalExitHook = void (*)();
void SetFatalExitHook(FatalExitHook hook);

// A message about model input, naming the reader, the file, the line and the
// keyword: "<kind> in <reader>: <file>:<line>: <keyword>: <text>" ("<kind>:"
// without a reader; an empty keyword is left out).
std::string InputMessage(const std::string& kind, const std::string& reader,
                         const std::string& file, long line, const std::string& keyword,
                         const std::string& text);
// That message as a warning on standard error.
void WarnInput(const std::string& reader, const std::string& file, long line,
               const std::string& keyword, const std::string& text);
