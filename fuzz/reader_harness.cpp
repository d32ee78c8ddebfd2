// One libFuzzer program: each input becomes the file of one model-file
// reader (kFuzzTargetName names its row of reader_targets.cpp) and is read
// into the model context. A fatal input error ends the input, not the
// program: the fatal-exit hook throws, the harness catches and empties the
// reader's lists. A crash, a hang or a sanitizer report is a finding.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "control/base/messages.h"
#include "fuzz/reader_targets.h"

namespace
{
struct FatalInputEnd
{
};

[[noreturn]] void ThrowFatalInputEnd()
{
    throw FatalInputEnd();
}

const ReaderTarget* target = nullptr;
std::string base;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    target = FindReaderTarget(kFuzzTargetName);
    if (!target) return 1;
    // The readers report on standard output: the fuzzer's own reports are on
    // standard error.
    if (!std::freopen("/dev/null", "w", stdout)) return 1;
    SetFatalExitHook(ThrowFatalInputEnd);
    char folder[] = "/tmp/pmx_fuzz_XXXXXX";
    if (!mkdtemp(folder)) return 1;
    base = std::string(folder) + "/m";
    try
    {
        SetUpReaderContext(base);
    }
    catch (const FatalInputEnd&)
    {
        std::fprintf(stderr, "the model context of the %s harness does not read\n", target->name);
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream out(base + target->file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try
    {
        target->read(base);
    }
    catch (const FatalInputEnd&)
    {
    }
    ClearReaderLists();
    return 0;
}
