#pragma once

// libFuzzer flags a target runs with unless its command line says
// otherwise. LLVMFuzzerInitialize may change the arguments before libFuzzer
// reads them; the defaults go in front, so a flag given on the command line
// still wins (the last of a name counts), and every way of running the
// target (tools/test.sh, by hand, a merge) gets them.
#include <initializer_list>
#include <vector>

// `more` are a target's own, after the shared ones (called once: the
// arguments it leaves point into its own list).
inline void addDefaultFuzzerFlags(int *argc, char ***argv, std::initializer_list<const char *> flags,
                                  std::initializer_list<const char *> more = {})
{
    static std::vector<char *> args;
    args.assign(*argv, *argv + 1);
    for (const char *flag : flags)
        args.push_back(const_cast<char *>(flag));
    for (const char *flag : more)
        args.push_back(const_cast<char *>(flag));
    args.insert(args.end(), *argv + 1, *argv + *argc);
    args.push_back(nullptr);
    *argc = static_cast<int>(args.size()) - 1;
    *argv = args.data();
}

// The RTF targets reach tens of thousands of features, most of them often.
// libFuzzer's scheduler keeps every feature seen fewer than 255 times as
// "rare" and searches that list linearly for each feature of each input:
// that search and its bookkeeping took a third of these targets' time.
// Counting a feature rare up to 8 times still favours the inputs that reach
// new code, at a fraction of the cost.
//
// A target runs alone on its corpus folder (tools/test.sh, by hand), so it
// does not look into the folder every second for other processes' finds:
// each look lists the whole folder and runs again every input the target
// itself wrote there since the last. Runs in parallel on one folder
// (-jobs) pass -reload=1 to share their finds.
inline void addRtfFuzzerFlags(int *argc, char ***argv, std::initializer_list<const char *> more = {})
{
    addDefaultFuzzerFlags(argc, argv, {"-entropic_feature_frequency_threshold=8", "-reload=0"}, more);
}

// AddressSanitizer notes where each block was allocated and freed, 30 calls
// deep, for its reports. The RTF targets allocate at nearly every token:
// walking and storing those stacks took a sixth of each input. Two calls
// deep finds every fault as before (what is checked does not change, only
// how much of the allocating stack a report shows); a crash's full stacks
// come from running its input again with ASAN_OPTIONS=malloc_context_size=30,
// as the environment's options win over these. Each RTF target returns
// these from its __asan_default_options.
inline const char *rtfSanitizerDefaults()
{
    return "malloc_context_size=2";
}

// UndefinedBehaviorSanitizer carries on after a report unless told to stop:
// a run started by hand would print the report and go on, keeping no input
// that shows the fault. Stopped, as tools/test.sh asks through its
// environment, the run fails and libFuzzer saves the input. Each RTF target
// returns these from its __ubsan_default_options (the environment's
// UBSAN_OPTIONS still win).
inline const char *rtfUndefinedDefaults()
{
    return "print_stacktrace=1:halt_on_error=1";
}
