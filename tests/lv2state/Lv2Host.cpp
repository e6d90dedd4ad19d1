/*
 * Runs an LV2 plug-in the way a host does, on top of lilv. The host object loads one bundle and
 * builds the feature list; each instance borrows both, so the host must outlive it. Constructing
 * an instance connects its ports to buffers it owns. After that, parameter changes queue up until
 * the next run, which writes them as patch messages, runs the plug-in and collects the values it
 * reports. Rendering cuts a signal into such runs, while control ports are plain floats that the
 * plug-in and the state callbacks share.
 */
#include "Lv2Host.h"

#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace lv2state
{
    std::string pathOf (const LilvNode* fileUri)
    {
        auto* path = lilv_file_uri_parse (lilv_node_as_uri (fileUri), nullptr);
        // Copied before lilv_free releases lilv's string. A URI that does not parse gives null,
        // from which no std::string may be built.
        const std::string result (path != nullptr ? path : "");
        lilv_free (path);
        return result;
    }

    //==============================================================================
    UridMap::UridMap()
    {
        // The C callbacks get back to this object through the handle, so its address must stay the
        // same; that is why the class cannot be copied.
        mapFeature.handle = this;
        mapFeature.map = [] (LV2_URID_Map_Handle handle, const char* uri) { return static_cast<UridMap*> (handle)->map (uri); };
        unmapFeature.handle = this;
        unmapFeature.unmap = [] (LV2_URID_Unmap_Handle handle, LV2_URID urid) { return static_cast<UridMap*> (handle)->unmap (urid); };
    }

    LV2_URID UridMap::map (const char* uri)
    {
        const std::lock_guard<std::mutex> guard (lock);
        const auto found = ids.find (uri);

        if (found != ids.end())
            return found->second;

        // The ID is the list's size after the append: the first URI gets 1, the second 2. 0 is
        // never handed out, as LV2 reserves it for "no URID".
        uris.emplace_back (uri);
        return ids[uri] = static_cast<LV2_URID> (uris.size());
    }

    const char* UridMap::unmap (LV2_URID urid) const
    {
        const std::lock_guard<std::mutex> guard (lock);
        // With three URIs mapped, 3 reads uris[2], while 0 and 4 give null. The pointer is used
        // after the lock is released; it stays good because appending to a deque does not move its
        // elements and none is ever removed.
        return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
    }

    //==============================================================================
    Lv2Host::Lv2Host (const std::string& bundlePath, const std::string& pluginUri, double rate, int maximumBlock, Features features)
        : sampleRate (rate), maximumBlockSize (maximumBlock), world (lilv_world_new()), blockLengthOption (maximumBlock)
    {
        // lilv wants the bundle's URI with a trailing slash.
        const auto folder = bundlePath.back() == '/' ? bundlePath : bundlePath + "/";
        const Node bundle (lilv_new_file_uri (world, nullptr, folder.c_str()));
        lilv_world_load_bundle (world, bundle.node);

        const Node uri (lilv_new_uri (world, pluginUri.c_str()));
        // The plug-in belongs to the world and must not be freed on its own; it is null when the
        // URI is not found.
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri.node);

        // The option points at the member blockLengthOption, so the value lives as long as the
        // host. The zeroed entry ends the array. The vector must be filled before options.data()
        // is taken below and not resized afterwards.
        options = {
            { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (std::int32_t), urids.map (LV2_ATOM__Int), &blockLengthOption },
            { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
        };

        mapFeature = { LV2_URID__map, urids.getMapFeature() };
        unmapFeature = { LV2_URID__unmap, urids.getUnmapFeature() };
        optionsFeature = { LV2_OPTIONS__options, options.data() };
        boundedBlockLengthFeature = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        // LV2 feature arrays end with a null pointer; a plug-in walks the list until it meets it.
        featureList = { &mapFeature, &unmapFeature, &optionsFeature, &boundedBlockLengthFeature, nullptr };

        // Still a valid array, just one that ends at once, so getFeatures() never returns null.
        if (features == Features::none)
            featureList = { nullptr };
    }

    Lv2Host::~Lv2Host()
    {
        // This also releases the plug-in description, so every Lv2Instance made from this host has
        // to be gone first.
        lilv_world_free (world);
    }

    std::string Lv2Host::getPluginUri() const
    {
        return plugin != nullptr ? lilv_node_as_uri (lilv_plugin_get_uri (plugin)) : "";
    }

    std::optional<std::string> Lv2Host::parameterUri (const std::string& id) const
    {
        if (plugin == nullptr)
            return std::nullopt;

        // The plug-in's framework names each parameter by its ID under the plug-in's URI.
        const auto uri = getPluginUri() + ":" + id;
        // Asks whether the bundle holds the triple plug-in, patch:writable, property. For the
        // plug-in urn:x and the ID gain, the property is urn:x:gain.
        const Node writable (lilv_new_uri (world, LV2_PATCH__writable));
        const Node property (lilv_new_uri (world, uri.c_str()));

        if (! lilv_world_ask (world, lilv_plugin_get_uri (plugin), writable.node, property.node))
            return std::nullopt;

        return uri;
    }

    std::optional<float> Lv2Host::defaultValueOf (const std::string& uri) const
    {
        return numberOf (uri, LV2_CORE__default);
    }

    std::optional<float> Lv2Host::numberOf (const std::string& subjectUri, const char* predicateUri) const
    {
        const Node subject (lilv_new_uri (world, subjectUri.c_str()));
        const Node predicate (lilv_new_uri (world, predicateUri));
        // The result is a node of its own or null, and Node's destructor copes with both.
        const Node value (lilv_world_get (world, subject.node, predicate.node, nullptr));

        // Whole numbers count too, because Turtle reads 1 as an integer and 1.0 as a decimal;
        // lilv_node_as_float converts either. Strings, booleans and URIs give no value.
        if (value.node == nullptr || ! (lilv_node_is_float (value.node) || lilv_node_is_int (value.node)))
            return std::nullopt;

        return lilv_node_as_float (value.node);
    }

    //==============================================================================
    Lv2Instance::Lv2Instance (Lv2Host& hostToUse, Buffers buffers, Activation activation, OptionalPorts optionalPorts)
        : host (hostToUse),
          eventsIn (eventBufferBytes / sizeof (std::uint64_t)),
          eventsOut (eventBufferBytes / sizeof (std::uint64_t))
    {
        // On both early returns instance stays null, and isValid() reports it. The port lists are
        // then empty, so the control lookups find nothing and render returns no channels.
        const auto* plugin = host.getPlugin();

        if (plugin == nullptr)
            return;

        instance = lilv_plugin_instantiate (plugin, host.sampleRate, host.getFeatures());

        if (instance == nullptr)
            return;

        auto* world = host.getWorld();
        const Node inputClass (lilv_new_uri (world, LV2_CORE__InputPort));
        const Node audioClass (lilv_new_uri (world, LV2_CORE__AudioPort));
        const Node controlClass (lilv_new_uri (world, LV2_CORE__ControlPort));
        const Node atomClass (lilv_new_uri (world, LV2_ATOM__AtomPort));
        const Node optional (lilv_new_uri (world, LV2_CORE__connectionOptional));
        const auto numPorts = lilv_plugin_get_num_ports (plugin);

        for (std::uint32_t index = 0; index < numPorts; ++index)
        {
            const auto* port = lilv_plugin_get_port_by_index (plugin, index);
            const auto isInput = lilv_port_is_a (plugin, port, inputClass.node);
            const std::string symbol = lilv_node_as_string (lilv_port_get_symbol (plugin, port));

            // Only the indices are noted here, as the buffers are made after the loop once the
            // counts are known. Position in each list is the channel number used from here on.
            if (lilv_port_is_a (plugin, port, audioClass.node))
            {
                // The ports list every input before the outputs.
                (isInput ? audioInputPorts : audioOutputPorts).push_back (index);
                continue;
            }

            // Affects atom and control ports only. An unconnected port is handed nullptr, which
            // LV2 allows for ports marked connectionOptional.
            const auto connected = optionalPorts == OptionalPorts::connected || ! lilv_port_has_property (plugin, port, optional.node);

            if (lilv_port_is_a (plugin, port, atomClass.node))
            {
                lilv_instance_connect_port (instance, index, connected ? (isInput ? eventsIn.data() : eventsOut.data()) : nullptr);
            }
            else if (lilv_port_is_a (plugin, port, controlClass.node))
            {
                LilvNode* defaultValue = nullptr;

                // Only inputs have a default to start from; without one, and for outputs, the
                // value starts at 0.
                if (isInput)
                    lilv_port_get_range (plugin, port, &defaultValue, nullptr, nullptr);

                auto& ports = isInput ? controlInputs : controlOutputs;
                // The plug-in keeps the address of this value, so it must not move when further
                // ports are added. A deque guarantees that for push_back; a vector would not. The
                // port is recorded even when left unconnected, so its symbol can still be looked
                // up.
                ports.push_back ({ symbol, defaultValue != nullptr ? lilv_node_as_float (defaultValue) : 0.0f });
                lilv_node_free (defaultValue);
                lilv_instance_connect_port (instance, index, connected ? &ports.back().value : nullptr);
            }
        }

        makeAudioBuffers (audioBuffers, buffers);
        makeAudioBuffers (movedAudioBuffers, buffers);
        // Ports have to be connected before activation and the first run.
        connectAudio (audioBuffers);

        if (activation == Activation::forItsLife)
            activate();
    }

    void Lv2Instance::makeAudioBuffers (AudioBuffers& buffers, Buffers layout)
    {
        // No run is longer than the maximum block, so this length is enough for each of them.
        const auto length = static_cast<size_t> (host.maximumBlockSize);

        for (size_t input = 0; input < audioInputPorts.size(); ++input)
            buffers.inputs.push_back (&buffers.storage.emplace_back (length));

        // In place with one input and two outputs, output 0 shares input 0's buffer and output 1
        // gets its own. The deque keeps earlier vectors where they are, so the stored pointers
        // hold.
        for (size_t output = 0; output < audioOutputPorts.size(); ++output)
            buffers.outputs.push_back (layout == Buffers::inPlace && output < buffers.inputs.size() ? buffers.inputs[output]
                                                                                                    : &buffers.storage.emplace_back (length));
    }

    void Lv2Instance::connectAudio (AudioBuffers& buffers)
    {
        // Hands over bare pointers, which the plug-in uses from the next run until it is given
        // others.
        for (size_t input = 0; input < audioInputPorts.size(); ++input)
            lilv_instance_connect_port (instance, audioInputPorts[input], buffers.inputs[input]->data());

        for (size_t output = 0; output < audioOutputPorts.size(); ++output)
            lilv_instance_connect_port (instance, audioOutputPorts[output], buffers.outputs[output]->data());
    }

    Lv2Instance::~Lv2Instance()
    {
        if (instance == nullptr)
            return;

        // LV2 allows deactivate only after a matching activate, which a caller in charge of
        // activation may never have made or may already have undone.
        if (active)
            deactivate();

        lilv_instance_free (instance);
    }

    void Lv2Instance::activate()
    {
        lilv_instance_activate (instance);
        active = true;
    }

    void Lv2Instance::deactivate()
    {
        lilv_instance_deactivate (instance);
        active = false;
    }

    void Lv2Instance::setParameter (const std::string& parameterUri, float value)
    {
        // Nothing is merged: setting one parameter twice queues two messages, sent in that order.
        pendingParameters.emplace_back (parameterUri, value);
    }

    float Lv2Instance::parameterValue (const std::string& parameterUri) const
    {
        // A value set but not yet reported back does not show here. A parameter with neither a
        // report nor a default reads as 0.
        const auto reported = reportedParameters.find (parameterUri);

        if (reported != reportedParameters.end())
            return reported->second;

        return host.defaultValueOf (parameterUri).value_or (0.0f);
    }

    bool Lv2Instance::setControl (const std::string& symbol, float value)
    {
        for (auto& port : controlInputs)
        {
            if (port.symbol == symbol)
            {
                // This is the float the connected port points at, so no message is needed.
                port.value = value;
                return true;
            }
        }

        return false;
    }

    std::optional<float> Lv2Instance::controlValue (const std::string& symbol) const
    {
        for (auto& port : controlInputs)
            if (port.symbol == symbol)
                return port.value;

        return std::nullopt;
    }

    void Lv2Instance::requestParameters()
    {
        reportedParameters.clear();
        parametersRequested = true;
    }

    void Lv2Instance::writePendingParameters()
    {
        auto& urids = host.getUrids();
        LV2_Atom_Forge forge;
        lv2_atom_forge_init (&forge, urids.getMapFeature());
        // Writing starts again at the front of the buffer, over the events of the previous run.
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<std::uint8_t*> (eventsIn.data()), eventBufferBytes);

        LV2_Atom_Forge_Frame sequence;
        // Unit 0 means that event times count in frames.
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);

        for (auto& [uri, value] : pendingParameters)
        {
            LV2_Atom_Forge_Frame object;
            // Each event is stamped with frame 0, so the changes apply from the start of the
            // block.
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_object (&forge, &object, 0, urids.map (LV2_PATCH__Set));
            lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__property));
            lv2_atom_forge_urid (&forge, urids.map (uri.c_str()));
            lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__value));
            lv2_atom_forge_float (&forge, value);
            // Closes this message. Frames nest, so an object has to be popped before the next
            // event starts and before the sequence itself is popped.
            lv2_atom_forge_pop (&forge, &object);
        }

        // The exchange clears the flag, so one request sends one Get. It names no property, which
        // in the patch vocabulary means all of them, and it comes after the Sets so that a plug-in
        // reading in order answers with the new values.
        if (std::exchange (parametersRequested, false))
        {
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_object (&forge, &object, 0, urids.map (LV2_PATCH__Get));
            lv2_atom_forge_pop (&forge, &object);
        }

        // With nothing queued this leaves a valid, empty sequence, so old events are not read a
        // second time.
        lv2_atom_forge_pop (&forge, &sequence);
        pendingParameters.clear();
    }

    // The plug-in reports a parameter's new value as a patch:Set of the property to a number.
    void Lv2Instance::readReportedParameters()
    {
        auto& urids = host.getUrids();
        const auto* out = reinterpret_cast<const LV2_Atom_Sequence*> (eventsOut.data());

        // A plug-in that wrote nothing leaves the type as the Chunk that run() put there, and then
        // there are no events to walk.
        if (out->atom.type != urids.map (LV2_ATOM__Sequence))
            return;

        LV2_ATOM_SEQUENCE_FOREACH (out, event)
        {
            if (event->body.type != urids.map (LV2_ATOM__Object))
                continue;

            const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);

            if (object->body.otype != urids.map (LV2_PATCH__Set))
                continue;

            const LV2_Atom* property = nullptr;
            const LV2_Atom* value = nullptr;
            // The arguments are pairs of key and destination, closed by 0. A key the object lacks
            // leaves its pointer null.
            lv2_atom_object_get (object, urids.map (LV2_PATCH__property), &property, urids.map (LV2_PATCH__value), &value, 0);

            // Both types are checked before the casts below read the bodies. Values of other
            // types, integers included, are passed over; among several Sets of one property the
            // last one stays.
            if (property != nullptr && property->type == urids.map (LV2_ATOM__URID)
                && value != nullptr && value->type == urids.map (LV2_ATOM__Float))
                if (const auto* uri = urids.unmap (reinterpret_cast<const LV2_Atom_URID*> (property)->body))
                    reportedParameters[uri] = reinterpret_cast<const LV2_Atom_Float*> (value)->body;
        }
    }

    void Lv2Instance::run (std::uint32_t numSamples)
    {
        // Has to precede the run that is to receive the messages, just as the reports can only be
        // read after it.
        writePendingParameters();

        // The plug-in may fill the whole output buffer.
        auto* out = reinterpret_cast<LV2_Atom_Sequence*> (eventsOut.data());
        // LV2 hosts present an empty output as a Chunk whose size is the room behind the header,
        // here 16384 - 8 = 16376 bytes. The plug-in replaces both fields with its own sequence, so
        // they are set anew before each run.
        out->atom.type = host.getUrids().map (LV2_ATOM__Chunk);
        out->atom.size = static_cast<std::uint32_t> (eventBufferBytes - sizeof (LV2_Atom));

        lilv_instance_run (instance, numSamples);
        readReportedParameters();
    }

    Signal Lv2Instance::render (const Signal& input)
    {
        return render (input, { host.maximumBlockSize });
    }

    Signal Lv2Instance::render (const Signal& input, const std::vector<int>& runLengths, bool movingBuffers)
    {
        // The first channel sets the length; the other channels used must hold at least as many
        // samples.
        const auto length = input.empty() ? size_t { 0 } : input[0].size();
        Signal output (audioOutputPorts.size(), std::vector<float> (length));

        // An instance that failed to load does not crash the caller.
        if (instance == nullptr)
            return output;

        // A render of nothing still hands the pending parameters over.
        size_t start = 0;

        // Ten samples with lengths 4, 0, 3 and a larger maximum block give runs of 4, 0, 3 and 3:
        // the fourth call wraps round to 4, but only 3 samples are left.
        for (size_t call = 0; call == 0 || start < length; ++call)
        {
            // A negative length becomes 0 and one above the maximum block is cut to it, so count
            // always fits the buffers.
            const auto wanted = static_cast<size_t> (std::clamp (runLengths[call % runLengths.size()], 0, host.maximumBlockSize));
            const auto count = std::min (length - start, wanted);
            // Odd calls take the second set, so neighbouring runs within a render differ.
            auto& buffers = movingBuffers && call % 2 == 1 ? movedAudioBuffers : audioBuffers;

            if (movingBuffers)
                connectAudio (buffers);

            for (size_t channel = 0; channel < buffers.inputs.size(); ++channel)
            {
                auto& buffer = *buffers.inputs[channel];
                // In place, this buffer still holds the previous run's output. Clearing all of it
                // also gives silence to ports for which the input has no channel, and to the
                // samples past count.
                std::fill (buffer.begin(), buffer.end(), 0.0f);

                if (channel < input.size())
                    std::copy_n (input[channel].begin() + static_cast<long> (start), count, buffer.begin());
            }

            run (static_cast<std::uint32_t> (count));

            // Copied out straight after the run, before the next one reuses the buffers.
            for (size_t channel = 0; channel < buffers.outputs.size(); ++channel)
                std::copy_n (buffers.outputs[channel]->begin(), count, output[channel].begin() + static_cast<long> (start));

            start += count;

            // If no length is positive, start never advances and the loop would not end. One run
            // is made and the output stays silent.
            if (length == 0 || std::none_of (runLengths.begin(), runLengths.end(), [] (int run) { return run > 0; }))
                break;
        }

        return output;
    }

    std::optional<float> Lv2Instance::outputValue (const std::string& symbol) const
    {
        // The plug-in writes this float itself while running; before that it reads 0.
        for (auto& port : controlOutputs)
            if (port.symbol == symbol)
                return port.value;

        return std::nullopt;
    }

    LV2_State_Status Lv2Instance::restoreProperty (const std::string& keyUri, const std::vector<char>& value, const std::string& typeUri)
    {
        const auto* state = instance != nullptr ? static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface))
                                                : nullptr;

        // Covers both a missing instance and a plug-in without the state extension.
        if (state == nullptr)
            return LV2_STATE_ERR_NO_FEATURE;

        // What the retrieve callback needs, passed through its handle because a C function pointer
        // cannot capture. The reference to value suffices, as the callback is meant for use during
        // restore only.
        struct Property
        {
            LV2_URID key, type;
            const std::vector<char>& value;
        } property { host.getUrids().map (keyUri.c_str()), host.getUrids().map (typeUri.c_str()), value };

        const auto retrieve = [] (LV2_State_Handle handle, std::uint32_t key, size_t* size, std::uint32_t* type, std::uint32_t* flags) -> const void* {
            const auto& wanted = *static_cast<const Property*> (handle);

            // Null tells the plug-in that the state holds no such property, so it sees exactly
            // one.
            if (key != wanted.key)
                return nullptr;

            *size = wanted.value.size();
            *type = wanted.type;
            *flags = stateFlags;
            return wanted.value.data();
        };

        return state->restore (lilv_instance_get_handle (instance), retrieve, &property, stateFlags, host.getFeatures());
    }

    const void* Lv2Instance::portValue (const char* symbol, void* userData, std::uint32_t* size, std::uint32_t* type)
    {
        auto& self = *static_cast<Lv2Instance*> (userData);

        // Called by lilv while a state is being saved. Only control inputs are searched; for an
        // unknown symbol, size and type are zeroed and null is returned.
        for (auto& port : self.controlInputs)
        {
            if (port.symbol == symbol)
            {
                *size = sizeof (float);
                *type = self.host.getUrids().map (LV2_ATOM__Float);
                return &port.value;
            }
        }

        *size = 0;
        *type = 0;
        return nullptr;
    }

    void Lv2Instance::setPortValue (const char* symbol, void* userData, const void* value, std::uint32_t size, std::uint32_t type)
    {
        auto& self = *static_cast<Lv2Instance*> (userData);

        // Anything but a single float leaves the port as it was.
        if (size != sizeof (float) || type != self.host.getUrids().map (LV2_ATOM__Float))
            return;

        for (auto& port : self.controlInputs)
            if (port.symbol == symbol)
                std::memcpy (&port.value, value, sizeof (float));
    }

    bool Lv2Instance::saveState (const std::string& folder, const std::string& fileName)
    {
        if (instance == nullptr)
            return false;

        auto& urids = host.getUrids();
        // The four nulls are the directories for files a plug-in might store; none are offered.
        // The control inputs are read through portValue.
        auto* state = lilv_state_new_from_instance (host.getPlugin(), instance, urids.getMapFeature(), nullptr, nullptr, nullptr, nullptr,
                                                    portValue, this, stateFlags, host.getFeatures());

        if (state == nullptr)
            return false;

        // The null after the state is its URI, which makes the file its own subject. lilv returns
        // 0 on success.
        const auto saved = lilv_state_save (host.getWorld(), urids.getMapFeature(), urids.getUnmapFeature(), state, nullptr,
                                            folder.c_str(), fileName.c_str())
            == 0;
        lilv_state_free (state);
        return saved;
    }

    bool Lv2Instance::restoreState (const std::string& path)
    {
        if (instance == nullptr)
            return false;

        // The null is the subject, so lilv looks for a state described under the file's own URI,
        // matching how saveState writes it.
        auto* state = lilv_state_new_from_file (host.getWorld(), host.getUrids().getMapFeature(), nullptr, path.c_str());

        if (state == nullptr)
            return false;

        // Properties go to the plug-in's own restore and port values come back through
        // setPortValue, so connected control inputs take effect with the next run. The call
        // returns nothing; true means the file was read and its state handed over.
        lilv_state_restore (state, instance, setPortValue, this, 0, host.getFeatures());
        lilv_state_free (state);
        return true;
    }
}
