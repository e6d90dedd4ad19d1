/*
 * Turns the raw records of a preloaded real-time checker into a report that people can read. The
 * checker's functions are found by name at run time, so the same program also runs without it and
 * then gets an empty summary. With it, summarise copies the records, names the frames of all of
 * them in one go, gives each stack an origin from those names and sorts the findings, which print
 * then writes out. The origin rests on the text of the frames, so the naming has to come before
 * the sorting by origin.
 */
#include "RealtimeReport.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <dlfcn.h>
#include <map>
#include <sstream>

namespace realtime
{
    namespace
    {
        using Functions = decltype (&velorina_realtime_enter);

        // Searches the libraries already loaded into the process, a preloaded one among them, and
        // gives null when none has the symbol. Callers take the type with decltype from the
        // header's declaration, which is not evaluated, so the program does not have to link
        // against the checker.
        template <typename Function>
        Function lookUp (const char* name)
        {
            return reinterpret_cast<Function> (dlsym (RTLD_DEFAULT, name));
        }

        // Frames of our own code, or of what it chose to use on the audio thread: the processor's
        // parameter tree and its listeners, the editor's parameter attachments, the async updates
        // they post. Anything else in a stack under the wrapper's process call is the wrapper's.
        constexpr std::array oursPatterns {
            "Velorina",
            "SignalChain",
            "LatencyDelay",
            "OversamplingSwitch",
            "LevelMeter",
            "FiniteSamples",
            "SaturationStage",
            "ColourFilters",
            "ParameterState",
            "ControlValues",
            "Attachment",
            "AudioProcessorValueTreeState",
            "FilmstripLookAndFeel",
            "PanelScene",
        };

        // The wrapper's process calls, which take the callback lock themselves: only the
        // processor's own preparations hold it outside a block, so a block that had to wait for it
        // waited for our code.
        constexpr std::array callbackLockTakers { "JuceVST3Component::processAudio", "LV2PluginInstance::run" };

        // A case-sensitive search anywhere in the text, so one pattern covers a class with its
        // namespaces, template arguments and member functions.
        bool contains (const std::string& frame, const char* pattern)
        {
            return frame.find (pattern) != std::string::npos;
        }

        template <size_t n>
        bool matchesAny (const std::string& frame, const std::array<const char*, n>& patterns)
        {
            return std::any_of (patterns.begin(), patterns.end(), [&] (auto* pattern) { return contains (frame, pattern); });
        }

        // The function names of return addresses in one module, from its symbol table: the
        // framework's wrapper symbols are hidden from dladdr.
        std::vector<std::string> namesInModule (const std::string& module, const std::vector<std::uintptr_t>& offsets)
        {
            std::ostringstream command;
            // With -f the tool prints two lines for each address, the function and then its file
            // and line; -C turns mangled names into C++ ones.
            command << "addr2line -C -f -e '" << module << "'";

            for (auto offset : offsets)
                command << " 0x" << std::hex << offset;

            std::vector<std::string> names;

            if (auto* pipe = popen (command.str().c_str(), "r"))
            {
                std::array<char, 4096> line {};
                // Flips with every line read, so that only the function lines are kept: two
                // offsets give four lines, of which the first and the third become names.
                bool nameLine = true;

                while (fgets (line.data(), static_cast<int> (line.size()), pipe) != nullptr)
                {
                    if (nameLine)
                    {
                        std::string name (line.data());
                        // For a line of nothing but line ends the search gives npos, and npos + 1
                        // is 0, so the whole text is erased.
                        name.erase (name.find_last_not_of ("\r\n") + 1);
                        names.push_back (name);
                    }

                    nameLine = ! nameLine;
                }

                pclose (pipe);
            }

            // Keeps one name per offset even when the tool could not be run or stopped early: the
            // caller indexes the result by the position of the offset.
            names.resize (offsets.size(), "??");
            return names;
        }

        // Each frame as "function (module)", the whole set named with one addr2line per module.
        std::map<void*, std::string> nameFrames (const std::vector<VelorinaRealtimeRecord>& records)
        {
            // Grouped by module path because each addr2line run reads one file. An address found
            // in several stacks is listed again each time and simply gets the same name again.
            std::map<std::string, std::vector<std::pair<void*, std::uintptr_t>>> byModule;

            for (const auto& record : records)
                for (int i = 0; i < record.depth; ++i)
                {
                    Dl_info info {};

                    if (dladdr (record.frames[i], &info) != 0 && info.dli_fname != nullptr)
                    {
                        // A return address, one past the call: the call's own byte names the caller.
                        const auto offset = reinterpret_cast<std::uintptr_t> (record.frames[i]) - reinterpret_cast<std::uintptr_t> (info.dli_fbase) - 1;
                        // The offset is what the module's own symbol table is searched by: a frame
                        // at 0x5010 in a module loaded at 0x4000 gives 0x100f.
                        byModule[info.dli_fname].push_back ({ record.frames[i], offset });
                    }
                }

            std::map<void*, std::string> names;

            for (const auto& [module, frames] : byModule)
            {
                std::vector<std::uintptr_t> offsets;

                for (const auto& frame : frames)
                    offsets.push_back (frame.second);

                const auto found = namesInModule (module, offsets);
                // Without a slash the search gives npos, which wraps to 0 and keeps the whole
                // name; "/usr/lib/libc.so.6" becomes "libc.so.6".
                const auto shortModule = module.substr (module.find_last_of ('/') + 1);

                for (size_t i = 0; i < frames.size(); ++i)
                    names[frames[i].first] = found[i] + " (" + shortModule + ")";
            }

            return names;
        }

        // The order of the tests decides. A lock taken without waiting is set apart whatever its
        // stack holds, even frames of our own, and a stack that matches nothing falls to the
        // wrapper.
        Origin originOf (VelorinaRealtimeKind kind, const std::vector<std::string>& frames)
        {
            if (kind == velorinaRealtimeLockTaken)
                return Origin::uncontendedLock;

            // One matching frame at any depth is enough, since a call made by the framework on
            // behalf of our code is still ours to remove.
            if (std::any_of (frames.begin(), frames.end(), [] (const auto& frame) { return matchesAny (frame, oursPatterns); }))
                return Origin::ours;

            // Only the first frame counts here: the process call must have taken the lock itself.
            // A wait further down under the same call stays with the wrapper.
            if (kind == velorinaRealtimeLockWaited && ! frames.empty() && matchesAny (frames.front(), callbackLockTakers))
                return Origin::ours;

            return Origin::wrapper;
        }

        const char* describe (Origin origin)
        {
            switch (origin)
            {
                case Origin::ours: return "ours (a fault)";
                case Origin::uncontendedLock: return "taken without waiting (counted apart)";
                case Origin::wrapper: return "inside the framework's wrapper only (listed apart)";
            }

            // Reached only by a value outside the enumerators. The switch has no default, so a
            // compiler can warn when a new origin is not handled.
            return "";
        }
    }

    // Both lookups happen once, here, so that enter and leave cost the audio thread a null test
    // and a call but no symbol search.
    Marker::Marker()
        : enterFunction (lookUp<Functions> ("velorina_realtime_enter")),
          leaveFunction (lookUp<Functions> ("velorina_realtime_leave"))
    {
    }

    // Adds up the calls, not the findings: two stacks counted 3 and 5 times give 8. Dropped calls
    // have no origin and are not included.
    unsigned long Summary::countOf (Origin origin) const
    {
        unsigned long total = 0;

        for (const auto& finding : findings)
            if (finding.origin == origin)
                total += finding.count;

        return total;
    }

    Summary summarise()
    {
        Summary summary;
        const auto numRecords = lookUp<decltype (&velorina_realtime_num_records)> ("velorina_realtime_num_records");
        const auto readRecord = lookUp<decltype (&velorina_realtime_record)> ("velorina_realtime_record");
        const auto dropped = lookUp<decltype (&velorina_realtime_dropped)> ("velorina_realtime_dropped");

        // All three functions are needed. The empty summary looks like that of a checker that
        // counted nothing; Marker::isChecking tells the two apart.
        if (numRecords == nullptr || readRecord == nullptr || dropped == nullptr)
            return summary;

        std::vector<VelorinaRealtimeRecord> records (static_cast<size_t> (numRecords()));

        for (size_t i = 0; i < records.size(); ++i)
            readRecord (static_cast<int> (i), &records[i]);

        const auto names = nameFrames (records);

        for (const auto& record : records)
        {
            // The origin is provisional until the frames below have their names.
            Finding finding { record.kind, Origin::wrapper, record.count, record.longestWaitSeconds, {} };

            for (int i = 0; i < record.depth; ++i)
            {
                const auto name = names.find (record.frames[i]);
                finding.frames.push_back (name != names.end() ? name->second : "??");
            }

            finding.origin = originOf (record.kind, finding.frames);
            summary.findings.push_back (std::move (finding));
        }

        // Our own findings come first, by the order of the Origin enumerators, then by kind. The
        // counts are swapped between the two sides, so that within a kind the larger comes first:
        // 20 before 5.
        std::sort (summary.findings.begin(), summary.findings.end(), [] (const auto& a, const auto& b) {
            return std::tie (a.origin, a.kind, b.count) < std::tie (b.origin, b.kind, a.count);
        });

        summary.dropped = dropped();
        return summary;
    }

    const char* describe (VelorinaRealtimeKind kind)
    {
        switch (kind)
        {
            case velorinaRealtimeMalloc: return "malloc/calloc/realloc";
            case velorinaRealtimeFree: return "free";
            case velorinaRealtimeNew: return "operator new";
            case velorinaRealtimeDelete: return "operator delete";
            case velorinaRealtimeLockWaited: return "lock waited for";
            case velorinaRealtimeLockTaken: return "lock taken without waiting";
            case velorinaRealtimeConditionWait: return "condition wait";
            case velorinaRealtimeSemaphoreWait: return "semaphore wait";
            case velorinaRealtimeSleep: return "sleep or yield";
            case velorinaRealtimeSystemCall: return "blocking system call";
            // The number of kinds is no kind itself; it is listed to keep the switch complete and
            // ends at the "?" below.
            case velorinaRealtimeNumKinds: break;
        }

        return "?";
    }

    void print (const Summary& summary, std::ostream& out)
    {
        // Enough frames to reach the process call from the lock or the allocation.
        constexpr size_t framesShown = 16;

        for (const auto& finding : summary.findings)
        {
            out << "  " << finding.count << " x " << describe (finding.kind) << ", " << describe (finding.origin);

            // Kept in seconds and shown in milliseconds: 0.0025 is printed as 2.5 ms. Findings
            // without a measured wait leave this part out.
            if (finding.longestWaitSeconds > 0.0)
                out << ", longest " << finding.longestWaitSeconds * 1000.0 << " ms";

            out << "\n";

            for (size_t i = 0; i < std::min (framesShown, finding.frames.size()); ++i)
                out << "      " << finding.frames[i] << "\n";
        }

        if (summary.dropped > 0)
            out << "  (" << summary.dropped << " calls at places beyond the checker's room, not sorted)\n";
    }
}
