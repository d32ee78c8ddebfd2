/*
 * Writes progress and error messages and ends the run on fatal errors. Each Msg writer gets its
 * stream from MsgOpenProtocol, prints, and hands it back to MsgCloseProtocol, so
 * message_protocol_path decides anew for every such message where it goes. The fatal exits do not
 * use that path: ExitNotBuilt builds a text for ExitWithError, which prints to std::cout and
 * passes control to ExitFatal.
 */
#include "control/base/messages.h"

#include <cstdlib>
#include <iostream>
#include <sstream>

std::string message_protocol_path;

std::FILE* MsgOpenProtocol()
{
    if (message_protocol_path.empty())
        return stdout;
    std::FILE* file = std::fopen(message_protocol_path.c_str(), "a");
    if (!file)
    {
        // Printed directly, since MsgError would call this function again, fail to open the same
        // file and recurse without end.
        std::fprintf(stdout, "\n!!!!!!!!  %s\n\n            ",
                     "Fehler: Schreibzugriff auf Message-Protokolldatei nicht moeglich!!");
        return stdout;
    }
    return file;
}

void MsgCloseProtocol(std::FILE* file)
{
    if (file == stdout || file == nullptr)
        return;
    if (std::fclose(file) != 0)
        MsgError("Fehler: Message-Protokolldatei konnte nicht geschlossen werden !!");
}

void MsgText(const std::string& text)
{
    std::FILE* f = MsgOpenProtocol();
    std::fprintf(f, "%s", text.c_str());
    MsgCloseProtocol(f);
}

void MsgLine(const std::string& text)
{
    std::FILE* f = MsgOpenProtocol();
    std::fprintf(f, "%s\n            ", text.c_str());
    MsgCloseProtocol(f);
    std::fflush(stdout);
}

void MsgDouble(double value, int width, int precision)
{
    std::FILE* f = MsgOpenProtocol();
    // Only 0 and 0 together select plain %g. The blank flag of the other format puts a space
    // before a non-negative value, so 0.5 with width 0 and precision 3 prints as a space and 0.5.
    if (width == 0 && precision == 0)
        std::fprintf(f, "%g", value);
    else
        std::fprintf(f, "% *.*g", width, precision, value);
    MsgCloseProtocol(f);
}

void MsgLong(long value)
{
    std::FILE* f = MsgOpenProtocol();
    std::fprintf(f, "%ld", value);
    MsgCloseProtocol(f);
}

void MsgError(const std::string& text)
{
    std::FILE* f = MsgOpenProtocol();
    std::fprintf(f, "\n!!!!!!!!  %s\n\n            ", text.c_str());
    MsgCloseProtocol(f);
}

namespace
{
FatalExitHook fatal_exit_hook = nullptr;
}  // namespace

void SetFatalExitHook(FatalExitHook hook)
{
    fatal_exit_hook = hook;
}

void ExitFatal()
{
    std::cout.flush();
    std::fflush(stdout);
    // A hook that throws leaves here; if it returned, the process would still end with code 1.
    if (fatal_exit_hook) fatal_exit_hook();
    std::exit(1);
}

void ExitWithError(const std::string& text)
{
    std::cout << text << std::endl;
    ExitFatal();
}

void ExitNotBuilt(const std::string& operation, const std::string& what)
{
    ExitWithError("Error in " + operation + ": this build of pmx cannot " + what + " yet");
}

std::string InputMessage(const std::string& kind, const std::string& reader,
                         const std::string& file, long line, const std::string& keyword,
                         const std::string& text)
{
    std::string message = kind;
    if (!reader.empty())
        message += " in " + reader;
    message += ": " + file + ":" + std::to_string(line) + ": ";
    if (!keyword.empty())
        message += keyword + ": ";
    return message + text;
}

void WarnInput(const std::string& reader, const std::string& file, long line,
               const std::string& keyword, const std::string& text)
{
    std::cerr << InputMessage("Warning", reader, file, line, keyword, text) << std::endl;
}

std::string DoubleText(double value)
{
    std::ostringstream text;
    // The default stream precision is 6 significant digits, so 0.123456789 becomes 0.123457.
    text << value;
    return text.str();
}
