// Plays a plug-in of a built LV2 bundle as a busy session does, through lilv and the plain LV2 C
// interfaces, with the real-time checker preloaded: an audio thread runs blocks of every length
// from 1 to the maximum, every parameter set in every block (on its control port, or by a patch
// message for release 1.0's plug-in), the host's bypass (lv2:enabled) toggled now and then; the
// main thread switches the oversampling choice every 500 ms, saves and restores the state every
// 300 ms and keeps the plug-in's own UI open in an X11 window, driving its idle interface. Only
// each run() is marked. Exits with 0 when nothing of ours was counted on the audio thread and the
// output stayed finite, 1 otherwise, 2 on bad arguments.
//   velorina-lv2-realtime PLUGIN_URI BUNDLE_FOLDER [--blocks N] [--maximum-block M] [--no-editor]
#include "RealtimeReport.h"
#include "RealtimeScenario.h"
#include "lv2state/Lv2Editor.h"
#include "lv2state/Lv2Host.h"
#include "state/ParameterIDs.h"

#include <lv2/atom/forge.h>
#include <lv2/core/lv2.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
#include <thread>

namespace
{
    using lv2state::eventBufferBytes;
    using lv2state::Node;

    // A parameter as a patch property, or on its control port.
    struct Parameter
    {
        // Stays 0 for a parameter on a control port; `set` tests `port` first and then does not
        // read this.
        LV2_URID property;
        // The range `writeParameterChanges` draws from. The oversampling choice is sent as
        // requested, without a look at these.
        float minimum, maximum;
        // Points into `Session::controls`, which owns the float; null sends the value as a patch
        // message instead.
        float* port = nullptr;
    };

    // One instance on buffers of the host's, and what its audio thread sends it.
    class Session
    {
    public:
        // Both arguments are kept as references, so they must outlive the session. The constructor
        // can fail without throwing: callers ask `isValid` before they play.
        Session (lv2state::Lv2Host& hostToUse, const ScenarioOptions& optionsToUse)
            : host (hostToUse), options (optionsToUse),
              eventsIn (eventBufferBytes / sizeof (std::uint64_t)), eventsOut (eventBufferBytes / sizeof (std::uint64_t))
        {
            instance = lilv_plugin_instantiate (host.getPlugin(), host.sampleRate, host.getFeatures());

            if (instance == nullptr)
                return;

            // Order matters: `connectPorts` fills `controlInputs`, in which `findParameters` then
            // looks up the parameters that are no patch properties. Both come before activation,
            // so the ports have their buffers by the first run.
            connectPorts();
            findParameters();
            // The forge maps its atom types through the same map the plug-in was given as a
            // feature, so both sides mean the same type by the same number.
            lv2_atom_forge_init (&forge, host.getUrids().getMapFeature());
            stateInterface = static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
            lilv_instance_activate (instance);
        }

        ~Session()
        {
            if (instance == nullptr)
                return;

            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }

        // The count must match the whole ID list, so one parameter found neither as a property nor
        // as a port makes the session invalid. `writeParameterChanges` dereferences `oversampling`
        // unchecked and relies on this test.
        bool isValid() const noexcept { return instance != nullptr && oversampling.has_value() && parameters.size() == std::size (ParameterIDs::controls); }
        LilvInstance* getInstance() const noexcept { return instance; }

        // The audio thread's loop: returns once the blocks are played.
        void play (const realtime::Marker& marker)
        {
            // The fixed seed repeats the same block lengths, parameter values and bypass intervals
            // for the same options; when the main thread's requests fall between the blocks still
            // varies.
            std::mt19937 random (17);
            std::uniform_int_distribution<int> lengths (1, options.maximumBlock);
            std::uniform_real_distribution<float> unit (0.0f, 1.0f);
            double phase = 0.0;
            int nextBypassToggle = options.bypassInterval;

            for (long block = 0; block < options.blocks; ++block)
            {
                const auto length = lengths (random);

                // A sine of amplitude 0.5 that advances 0.01 radians a sample, each channel one
                // radian ahead of the one before. `phase` carries it across blocks: after a block
                // of 100 samples the next starts at 1.0, without a jump.
                for (size_t channel = 0; channel < inputs.size(); ++channel)
                    for (int i = 0; i < length; ++i)
                        (*inputs[channel])[static_cast<size_t> (i)] = 0.5f * static_cast<float> (std::sin (phase + 0.01 * i + channel));

                phase += 0.01 * length;
                // Done before the thread is marked, so the host's own message writing is not
                // counted against the plug-in.
                writeParameterChanges (random, unit);

                // With an interval of 100, the first toggle comes at the 100th block and each
                // later one 100 to 163 blocks after the last.
                if (--nextBypassToggle == 0)
                {
                    enabled = enabled > 0.5f ? 0.0f : 1.0f;
                    nextBypassToggle = options.bypassInterval + static_cast<int> (random() % 64);
                    ++bypassToggles;
                }

                {
                    // Restoring a state may not overlap a run (LV2's instantiation class).
                    const std::lock_guard<std::mutex> running (runLock);
                    // Declared after the lock and so destroyed before it: neither waiting for
                    // `runLock` nor releasing it falls inside the marked stretch.
                    const realtime::MarkedCall marked (marker);
                    lilv_instance_run (instance, static_cast<std::uint32_t> (length));
                }

                // Reads just the `length` samples this run had to write; what lies beyond may be
                // left from a longer block. One infinity or NaN turns `finite` false for the rest
                // of the session.
                for (const auto* output : outputs)
                    for (int i = 0; i < length; ++i)
                        finite = finite && std::isfinite ((*output)[static_cast<size_t> (i)]);

                ++blocksPlayed;
            }
        }

        // Leaves the choice for the next block to pick up. A second request before then replaces
        // the first, and 0 counts as no request.
        void requestOversampling (float choice) noexcept { pendingOversampling.store (choice); }

        // From the main thread, while blocks run.
        void saveAndRestoreState()
        {
            if (stateInterface == nullptr)
                return;

            // Saving may overlap a run under LV2's threading rules, so it takes no lock and blocks
            // go on meanwhile. No folders are passed, and `portValue` withholds the control ports'
            // values, so the state holds what the plug-in's own save stores.
            auto* state = lilv_state_new_from_instance (host.getPlugin(), instance, host.getUrids().getMapFeature(), nullptr, nullptr,
                                                        nullptr, nullptr, portValue, this, lv2state::stateFlags,
                                                        host.getFeatures());
            if (state == nullptr)
                return;

            {
                // The audio thread waits here for the length of a restore, but before its mark is
                // set, so this wait is not counted.
                const std::lock_guard<std::mutex> running (runLock);
                // The null setter means no port values are written back; just the plug-in's own
                // restore takes effect.
                lilv_state_restore (state, instance, nullptr, nullptr, 0, host.getFeatures());
            }

            lilv_state_free (state);
        }

        // Written by the audio thread without synchronisation; `main` reads these and `finite`
        // after `runScenario` has returned.
        long blocksPlayed = 0, bypassToggles = 0;
        bool finite = true;

    private:
        // Gives each audio, atom and control port its memory, sorting the ports by class; a port
        // of another class is left unconnected.
        void connectPorts()
        {
            auto* world = host.getWorld();
            const auto* plugin = host.getPlugin();
            const Node inputClass (lilv_new_uri (world, LV2_CORE__InputPort));
            const Node audioClass (lilv_new_uri (world, LV2_CORE__AudioPort));
            const Node controlClass (lilv_new_uri (world, LV2_CORE__ControlPort));
            const Node atomClass (lilv_new_uri (world, LV2_ATOM__AtomPort));
            const Node enabledDesignation (lilv_new_uri (world, LV2_CORE__enabled));
            // Null when the plug-in designates no such port; the comparison below then matches
            // none, and toggling `enabled` has no effect on it.
            const auto* enabledPort = lilv_plugin_get_port_by_designation (plugin, inputClass.node, enabledDesignation.node);

            for (std::uint32_t index = 0; index < lilv_plugin_get_num_ports (plugin); ++index)
            {
                const auto* port = lilv_plugin_get_port_by_index (plugin, index);
                const auto isInput = lilv_port_is_a (plugin, port, inputClass.node);

                if (lilv_port_is_a (plugin, port, audioClass.node))
                {
                    // Sized for the longest block, so shorter ones need no reconnecting.
                    audioBuffers.emplace_back (static_cast<size_t> (options.maximumBlock));
                    (isInput ? inputs : outputs).push_back (&audioBuffers.back());
                    lilv_instance_connect_port (instance, index, audioBuffers.back().data());
                }
                else if (lilv_port_is_a (plugin, port, atomClass.node))
                {
                    // One buffer per direction, shared by however many atom ports there are.
                    lilv_instance_connect_port (instance, index, isInput ? eventsIn.data() : eventsOut.data());
                }
                else if (lilv_port_is_a (plugin, port, controlClass.node))
                {
                    LilvNode *defaultValue = nullptr, *minimum = nullptr, *maximum = nullptr;
                    lilv_port_get_range (plugin, port, &defaultValue, &minimum, &maximum);
                    // Control outputs get a float here as well, since the plug-in writes to it. A
                    // port without a default starts at 0.
                    controls.push_back (defaultValue != nullptr ? lilv_node_as_float (defaultValue) : 0.0f);
                    // The bypass port is tied to `enabled` rather than to its entry in `controls`,
                    // so `play` can toggle it by that member.
                    lilv_instance_connect_port (instance, index, port == enabledPort ? &enabled : &controls.back());

                    // Inputs lacking either bound are left out, as there would be no range to draw
                    // values from.
                    if (isInput && minimum != nullptr && maximum != nullptr)
                        controlInputs[lilv_node_as_string (lilv_port_get_symbol (plugin, port))] = { 0, lilv_node_as_float (minimum),
                                                                                                     lilv_node_as_float (maximum), &controls.back() };

                    // The range query allocated these nodes for the caller; those the port does
                    // not declare are still null, which the free function accepts.
                    for (auto* node : { defaultValue, minimum, maximum })
                        lilv_node_free (node);
                }
            }
        }

        // Resolves each ID to a patch property if the plug-in describes one, else to the control
        // port of that symbol. An ID found neither way is skipped, which `isValid` notices by the
        // count.
        void findParameters()
        {
            auto& urids = host.getUrids();

            // The port plug-in names its control ports by the parameters' IDs.
            for (auto* id : ParameterIDs::controls)
                if (const auto uri = host.parameterUri (id))
                    parameters.push_back ({ urids.map (uri->c_str()), host.numberOf (*uri, LV2_CORE__minimum).value_or (0.0f),
                                            host.numberOf (*uri, LV2_CORE__maximum).value_or (1.0f) });
                else if (const auto found = controlInputs.find (id); found != controlInputs.end())
                    parameters.push_back (found->second);

            // Held apart from `parameters`, so the random changes leave it alone.
            if (const auto uri = host.parameterUri (ParameterIDs::oversampling))
                oversampling = { urids.map (uri->c_str()), 1.0f, 4.0f };
            else if (const auto found = controlInputs.find (ParameterIDs::oversampling); found != controlInputs.end())
                oversampling = found->second;

            // Mapped once here, so the audio thread needs no URI lookups while it writes messages.
            patchSet = urids.map (LV2_PATCH__Set);
            patchProperty = urids.map (LV2_PATCH__property);
            patchValue = urids.map (LV2_PATCH__value);
            atomChunk = urids.map (LV2_ATOM__Chunk);
        }

        // Changes one parameter for the coming block. A patch message is appended to the sequence
        // that `writeParameterChanges` has open in the forge, so this must be called between its
        // head and its pop.
        void set (const Parameter& parameter, float value)
        {
            if (parameter.port != nullptr)
            {
                *parameter.port = value;
                return;
            }

            const auto property = parameter.property;
            LV2_Atom_Forge_Frame object;
            // Each event in a sequence starts with its time stamp; frame 0 puts every change at
            // the start of the block.
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_object (&forge, &object, 0, patchSet);
            lv2_atom_forge_key (&forge, patchProperty);
            lv2_atom_forge_urid (&forge, property);
            lv2_atom_forge_key (&forge, patchValue);
            lv2_atom_forge_float (&forge, value);
            // Closes the object, so the next event is appended to the sequence and not inside this
            // message.
            lv2_atom_forge_pop (&forge, &object);
        }

        // Every parameter but the oversampling choice takes a new value in every block; the choice
        // changes when the main thread asks for it.
        void writeParameterChanges (std::mt19937& random, std::uniform_real_distribution<float>& unit)
        {
            // Starts again at the front of the buffer, overwriting the previous block's messages.
            lv2_atom_forge_set_buffer (&forge, reinterpret_cast<std::uint8_t*> (eventsIn.data()), eventBufferBytes);
            LV2_Atom_Forge_Frame sequence;
            lv2_atom_forge_sequence_head (&forge, &sequence, 0);

            // For a range of -12 to 12, a draw of 0.25 gives -12 + 0.25 * 24 = -6.
            for (const auto& parameter : parameters)
                set (parameter, parameter.minimum + unit (random) * (parameter.maximum - parameter.minimum));

            // Reads and clears in one step, so a request is sent once and one arriving at the same
            // moment is not lost.
            const auto choice = pendingOversampling.exchange (0.0f);

            if (choice > 0.0f)
                set (*oversampling, choice);

            lv2_atom_forge_pop (&forge, &sequence);

            // The output sequence offers its whole room again.
            auto* out = reinterpret_cast<LV2_Atom*> (eventsOut.data());
            // The plug-in replaces this header with the size of what it wrote, so the capacity
            // must be set before each run. It excludes the header itself: a buffer of 8192 bytes
            // would offer 8184.
            out->size = static_cast<std::uint32_t> (eventBufferBytes - sizeof (LV2_Atom));
            out->type = atomChunk;
        }

        // Lilv asks this for each control port's value while saving; null means there is none to
        // store.
        static const void* portValue (const char*, void*, std::uint32_t* size, std::uint32_t* type)
        {
            *size = 0;
            *type = 0;
            return nullptr;
        }

        lv2state::Lv2Host& host;
        const ScenarioOptions& options;
        LilvInstance* instance = nullptr;
        const LV2_State_Interface* stateInterface = nullptr;

        // A deque, because growing at the end leaves existing elements in place: the plug-in's
        // ports and the pointers in `inputs` and `outputs` refer to them.
        std::deque<std::vector<float>> audioBuffers;
        std::vector<std::vector<float>*> inputs, outputs;
        // Words of 64 bits give the atoms the 8-byte alignment they need.
        std::vector<std::uint64_t> eventsIn, eventsOut;
        // A deque for the same reason: ports and `Parameter::port` hold addresses of its elements.
        std::deque<float> controls;
        float enabled = 1.0f;

        // Keyed by port symbol; filled by `connectPorts` and read by `findParameters`.
        std::map<std::string, Parameter> controlInputs;
        std::vector<Parameter> parameters;
        std::optional<Parameter> oversampling;
        LV2_URID patchSet = 0, patchProperty = 0, patchValue = 0, atomChunk = 0;
        // Set up in the constructor, then used by the audio thread alone, as it keeps the write
        // position of the message being built.
        LV2_Atom_Forge forge {};

        std::atomic<float> pendingOversampling { 0.0f };
        // Held for each run and each restore, so the two exclude each other.
        std::mutex runLock;
    };
}

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: velorina-lv2-realtime PLUGIN_URI BUNDLE_FOLDER [--blocks N] [--maximum-block M] [--no-editor]\n";
        return 2;
    }

    // The rest are the arguments both formats' hosts take.
    const std::string uri (argv[1]);
    // Shifted by one, so the URI sits where a program name would and the bundle folder is the
    // first real argument.
    const auto options = ScenarioOptions::parse (argc - 1, argv + 1, "velorina-lv2-realtime");

    if (! options.has_value())
        return 2;

    const realtime::Marker marker;
    lv2state::Lv2Host host (options->binary, uri, ScenarioOptions::sampleRate, options->maximumBlock);

    if (host.getPlugin() == nullptr)
    {
        std::cerr << "velorina-lv2-realtime: " << options->binary << " describes no plug-in " << uri << "\n";
        return 1;
    }

    Session session (host, *options);

    if (! session.isValid())
    {
        std::cerr << "velorina-lv2-realtime: the plug-in did not instantiate, or lists no parameters\n";
        return 1;
    }

    // Declared after the session, whose instance it is built on, so it is destroyed first on any
    // way out.
    std::optional<lv2state::Lv2Editor> editor;

    if (options->withEditor)
        editor.emplace (host, session.getInstance());

    // The first function plays the blocks; the other three are the main thread's work: idling,
    // oversampling requests and state round trips. They capture locals by reference, so these must
    // live until the call returns.
    const auto run = runScenario ([&] { session.play (marker); },
                                  { [&] (std::chrono::milliseconds longest) {
                                       if (editor.has_value())
                                           editor->runIdle();

                                       std::this_thread::sleep_for (longest);
                                   },
                                    [&] (float choice) { session.requestOversampling (choice); },
                                    [&] { session.saveAndRestoreState(); } });
    // Asked before the reset, after which there is no editor left to ask.
    const auto editorOpen = editor.has_value() && editor->isOpen();
    editor.reset();

    std::cout << "LV2 " << options->binary << ": " << session.blocksPlayed << " blocks of 1 to " << options->maximumBlock << " samples in "
              << run.seconds << " s, " << run.switches << " oversampling switches, " << run.stateRoundTrips << " state saves and restores, "
              << session.bypassToggles << " bypass toggles, editor " << (editorOpen ? "open" : "not open") << "\n";

    // The third argument is false just when an editor was wanted and was not open at the end; with
    // `--no-editor` it is true.
    return reportAndJudge (marker, session.finite, editorOpen || ! options->withEditor, std::cout);
}
