/*
 * Builds the three Turtle files of an LV2 bundle as text, from the plug-in table, the control
 * table and a live processor. The control table is first matched against the processor's
 * parameters, and the writers then follow pointers between the two without testing them. The
 * manifest points hosts to the other two files, which describe the plug-ins with their ports and
 * the user interfaces. The write functions append to one stream, and some leave a statement open
 * for the next to continue, so their order in dsp() is part of the syntax.
 */
#include "BundleTurtle.h"
#include "ControlPorts.h"
#include "Lv2Plugins.h"
#include "ParameterPorts.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <set>
#include <sstream>
#include <stdexcept>

namespace BundleTurtle
{
    namespace
    {
        using Lv2Plugins::Plugin;
        using Lv2Plugins::PortKind;

        // Used for dsp.ttl only; the manifest and the UI file declare the few they need
        // themselves. A prefix that a writer below uses must be declared here, or a reader rejects
        // the whole file.
        constexpr const char* prefixes =
            "@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .\n"
            "@prefix bufs:  <http://lv2plug.in/ns/ext/buf-size#> .\n"
            "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
            "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
            "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
            "@prefix opts:  <http://lv2plug.in/ns/ext/options#> .\n"
            "@prefix patch: <http://lv2plug.in/ns/ext/patch#> .\n"
            "@prefix pg:    <http://lv2plug.in/ns/ext/port-groups#> .\n"
            "@prefix pprop: <http://lv2plug.in/ns/ext/port-props#> .\n"
            "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
            "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
            "@prefix rsz:   <http://lv2plug.in/ns/ext/resize-port#> .\n"
            "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
            "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
            "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
            "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n"
            "\n";

        constexpr const char* licence = "http://spdx.org/licenses/GPL-3.0-or-later";
        constexpr const char* channelDesignations[] { "pg:left", "pg:right" };
        // writePort() indexes the designations with the port's channel number, so a change in the
        // number of channels has to stop the build until this list follows.
        static_assert (std::size (channelDesignations) == static_cast<size_t> (Lv2Plugins::numChannels));

        // Room on each event port for every property's patch:Set (JUCE's wrapper asked for 72 bytes
        // each, with 8 kB to spare), as release 1.0 asked for.
        constexpr int eventPortBytes = 8696;

        // The shortest decimal that reads back as the same float (snprintf and strtof keep to the
        // C locale in a program that never sets one).
        std::string number (float value)
        {
            // Large enough for any finite float: a sign, 39 digits, the point, nine decimals and
            // the final zero take 51 characters.
            char text[64] {};

            // Tries one decimal more each time until the text reads back as the same float. 0.35f
            // fails with one decimal and passes as 0.35, and 20 is written as 20.0, because at
            // least one decimal is used.
            for (int decimals = 1; decimals <= 9; ++decimals)
            {
                std::snprintf (text, sizeof (text), "%.*f", decimals, static_cast<double> (value));

                if (std::strtof (text, nullptr) == value)
                    break;
            }

            return text;
        }

        std::string quoted (const juce::String& text)
        {
            // Backslashes go first. In the other order, the backslash put before a quotation mark
            // would itself be doubled, and the mark would end the Turtle string early.
            return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"").toStdString() + "\"";
        }

        // An empty result means that the control has no unit, and writeNotes() then leaves the
        // property out.
        std::string unitOf (ControlPorts::Unit unit)
        {
            switch (unit)
            {
                case ControlPorts::Unit::decibel: return "units:db";
                case ControlPorts::Unit::percent: return "units:pc";
                case ControlPorts::Unit::none: break;
            }

            return {};
        }

        // The result points into the static table and is null for an unknown ID. writeProperties()
        // can do without a test because checkControlTable() has already matched every ranged
        // parameter with a row.
        const ControlPorts::Control* controlOf (const juce::String& id)
        {
            for (auto& control : ControlPorts::controls)
                if (id == control.id)
                    return &control;

            return nullptr;
        }

        // Every parameter has its row in the control table, and every row its parameter.
        void checkControlTable (juce::AudioProcessor& processor)
        {
            // Each row strikes its ID off this set. A row that strikes nothing names an unknown
            // parameter or repeats an earlier row, and whatever is left at the end has no row.
            std::set<juce::String> ids;

            // Parameters without a range are passed over here just as in the property writers, so
            // they need no row and appear in none of the files.
            for (auto* parameter : processor.getParameters())
                if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                    ids.insert (ranged->getParameterID());

            for (auto& control : ControlPorts::controls)
                if (ids.erase (control.id) == 0)
                    throw std::runtime_error (std::string ("the control table names \"") + control.id + "\", which no parameter has");

            if (! ids.empty())
                throw std::runtime_error ("the parameter \"" + ids.begin()->toStdString() + "\" has no row in the control table (ControlPorts.h)");
        }

        float defaultOf (const juce::RangedAudioParameter& parameter)
        {
            // The stored default is normalised, while the file gives it beside a minimum and
            // maximum in the parameter's own units.
            return parameter.convertFrom0to1 (parameter.getDefaultValue());
        }

        struct Versions
        {
            int minor, micro;
        };

        // Takes the last two parts, since LV2 has a minor and a micro version but no major one:
        // "1.2.3" gives 2 and 3. With a single part, the index before it is out of range, for
        // which StringArray returns an empty string, and the minor version becomes 0.
        Versions versionsOf (const juce::String& version)
        {
            const auto parts = juce::StringArray::fromTokens (version, ".", "");
            return { parts[parts.size() - 2].getIntValue(), parts[parts.size() - 1].getIntValue() };
        }

        // Leaves its statement open, ending in a semicolon, so that dsp() can add the property
        // lists and the ports to the same subject.
        void writeDescription (std::ostringstream& out, const Plugin& plugin)
        {
            const auto versions = versionsOf (JucePlugin_VersionString);

            out << "<" << plugin.uri << ">\n"
                << "\ta lv2:Plugin , lv2:DistortionPlugin , doap:Project ;\n"
                << "\tdoap:name " << quoted (plugin.name) << " ;\n"
                << "\tdoap:license <" << licence << "> ;\n";

            // A homepage identifies one project: the property plug-in, kept for old sessions, leaves
            // it to the port plug-in.
            if (! plugin.parametersAsProperties)
                out << "\tdoap:homepage <" << JucePlugin_ManufacturerWebsite << "> ;\n";

            out << "\tdoap:maintainer [\n"
                << "\t\ta foaf:Person ;\n"
                << "\t\tfoaf:name " << quoted (JucePlugin_Manufacturer) << " ;\n"
                << "\t\tfoaf:homepage <" << JucePlugin_ManufacturerWebsite << "> ;\n"
                << "\t] ;\n"
                << "\tdoap:release [\n"
                << "\t\ta doap:Version ;\n"
                << "\t\tdoap:revision " << quoted (JucePlugin_VersionString) << " ;\n"
                << "\t] ;\n"
                << "\tlv2:minorVersion " << versions.minor << " ;\n"
                << "\tlv2:microVersion " << versions.micro << " ;\n"
                << "\tlv2:optionalFeature lv2:hardRTCapable , urid:map , opts:options , bufs:boundedBlockLength ;\n"
                << "\topts:supportedOption bufs:maxBlockLength , bufs:nominalBlockLength ;\n"
                << "\tlv2:extensionData state:interface ;\n"
                << "\tui:ui <" << plugin.uiUri << "> ;\n"
                << "\tpg:mainInput <" << plugin.uri << ":audio_in> ;\n"
                << "\tpg:mainOutput <" << plugin.uri << ":audio_out> ;\n";
        }

        // Writes each group as a finished statement, so it cannot be called while a plug-in's
        // description is open. The group URIs end in the symbols given here, and
        // writeDescription() and writeGroupOf() spell out the same endings; a change has to be
        // made in all three.
        void writeGroups (std::ostringstream& out, const Plugin& plugin)
        {
            for (auto [symbol, kind, name] : { std::tuple { "audio_in", "pg:InputGroup", "Input" }, std::tuple { "audio_out", "pg:OutputGroup", "Output" } })
                out << "<" << plugin.uri << ":" << symbol << ">\n"
                    << "\ta " << kind << " , pg:StereoGroup ;\n"
                    << "\tlv2:symbol \"" << symbol << "\" ;\n"
                    << "\tlv2:name \"" << name << "\" .\n\n";
        }

        // Serves control ports and properties alike; only the indent differs, two tabs inside a
        // port block and one inside a property.
        void writeRange (std::ostringstream& out, const juce::RangedAudioParameter& parameter, const char* indent)
        {
            const auto& range = parameter.getNormalisableRange();
            out << indent << "lv2:default " << number (defaultOf (parameter)) << " ;\n"
                << indent << "lv2:minimum " << number (range.start) << " ;\n"
                << indent << "lv2:maximum " << number (range.end) << " ;\n";
        }

        void writeNotes (std::ostringstream& out, const ControlPorts::Control& control, const char* indent)
        {
            out << indent << "rdfs:comment " << quoted (control.comment) << " ;\n";

            if (const auto unit = unitOf (control.unit); ! unit.empty())
                out << indent << "units:unit " << unit << " ;\n";
        }

        // The parameter supplies symbol, name and range, the table row supplies comment, unit and
        // choices, so both must belong to the same ID; writePort() sees to that by looking the
        // parameter up from the row.
        void writeControlPort (std::ostringstream& out, const juce::RangedAudioParameter& parameter, const ControlPorts::Control& control)
        {
            const auto& range = parameter.getNormalisableRange();

            // The parameter ID becomes the port symbol, by which hosts store values in sessions,
            // so renaming an ID loses them. LV2 allows only letters, digits and underscores in a
            // symbol, and no digit at the start.
            out << "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
                << "\t\tlv2:symbol " << quoted (parameter.getParameterID()) << " ;\n"
                << "\t\tlv2:name " << quoted (parameter.getName (1024)) << " ;\n";
            writeNotes (out, control, "\t\t");
            writeRange (out, parameter, "\t\t");

            // The first case that fits wins: a boolean is only a toggle, even if its range has an
            // interval, and a control with choices lists those instead of its steps. For the rest,
            // both ends of the range count as steps: 0 to 10 in steps of 0.5 has 20 intervals and
            // so 21 steps.
            if (parameter.isBoolean())
            {
                out << "\t\tlv2:portProperty lv2:toggled , lv2:integer ;\n";
            }
            else if (control.numChoices > 0)
            {
                out << "\t\tlv2:portProperty lv2:integer , lv2:enumeration ;\n"
                    << "\t\tlv2:scalePoint ";

                // The separator goes in front of every point but the first, because Turtle allows
                // no comma after the last one. The values are those the parameter takes, not the
                // positions in the list.
                for (int choice = 0; choice < control.numChoices; ++choice)
                    out << (choice > 0 ? " , " : "") << "[ rdfs:label " << quoted (control.choices[choice].label)
                        << " ; rdf:value " << number (control.choices[choice].parameterValue) << " ]";

                out << " ;\n";
            }
            else if (range.interval > 0.0f)
            {
                // The parameter keeps to its steps; hosts that know this draw them.
                out << "\t\tpprop:rangeSteps " << juce::roundToInt ((range.end - range.start) / range.interval) + 1 << " ;\n";
            }
        }

        // The two event ports differ only in direction, symbol and name. As the connection is
        // optional, a host may leave either of them without a buffer.
        void writeEventPort (std::ostringstream& out, bool isInput)
        {
            out << "\t\ta " << (isInput ? "lv2:InputPort" : "lv2:OutputPort") << " , atom:AtomPort ;\n"
                << "\t\tatom:bufferType atom:Sequence ;\n"
                << "\t\tatom:supports patch:Message ;\n"
                << "\t\tlv2:designation lv2:control ;\n"
                << "\t\trsz:minimumSize " << eventPortBytes << " ;\n"
                << "\t\tlv2:portProperty lv2:connectionOptional ;\n"
                << "\t\tlv2:symbol " << (isInput ? "\"in\"" : "\"out\"") << " ;\n"
                << "\t\tlv2:name " << (isInput ? "\"In\"" : "\"Out\"") << " ;\n";
        }

        // Shared by the ports for free wheeling and enabling, which differ in their defaults: 0
        // for the first and 1 for the second, so a host that merely applies defaults gets a
        // plug-in that processes, in real time.
        void writeSwitchPort (std::ostringstream& out, const char* designation, const char* symbol, const char* name, int defaultValue)
        {
            out << "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
                << "\t\tlv2:designation " << designation << " ;\n"
                << "\t\tlv2:symbol \"" << symbol << "\" ;\n"
                << "\t\tlv2:name \"" << name << "\" ;\n"
                << "\t\tlv2:default " << defaultValue << " ;\n"
                << "\t\tlv2:minimum 0 ;\n"
                << "\t\tlv2:maximum 1 ;\n"
                << "\t\tlv2:portProperty lv2:toggled , lv2:integer , lv2:connectionOptional , pprop:notOnGUI ;\n";
        }

        void writePort (std::ostringstream& out, juce::AudioProcessor& processor, Lv2Plugins::Port port)
        {
            // Ports count from 0 but are shown from 1, so audio input 0 has the symbol audio_in_1
            // and the designation pg:left. For a control port the same number is a row of the
            // control table, and this text is not used.
            const auto channel = std::to_string (port.number + 1);

            // There is no default case, so a compiler can point out a port kind that was added to
            // the enumeration and not here. Such a port would get an index and no other property.
            switch (port.kind)
            {
                case PortKind::audioInput:
                case PortKind::audioOutput:
                {
                    const auto isInput = port.kind == PortKind::audioInput;
                    out << "\t\ta " << (isInput ? "lv2:InputPort" : "lv2:OutputPort") << " , lv2:AudioPort ;\n"
                        << "\t\tlv2:symbol \"" << (isInput ? "audio_in_" : "audio_out_") << channel << "\" ;\n"
                        << "\t\tlv2:name \"" << (isInput ? "Audio In " : "Audio Out ") << channel << "\" ;\n"
                        << "\t\tlv2:designation " << channelDesignations[port.number] << " ;\n";
                    break;
                }
                case PortKind::control:
                {
                    const auto& control = ControlPorts::controls[(size_t) port.number];
                    // The lookup result is followed without a test, as checkControlTable() has
                    // thrown already if a row had no parameter.
                    writeControlPort (out, *ParameterPorts::findParameter (processor, control.id), control);
                    break;
                }
                case PortKind::eventInput: writeEventPort (out, true); break;
                case PortKind::eventOutput: writeEventPort (out, false); break;
                case PortKind::latency:
                    // An output, since the plug-in reports this value to the host, counted in
                    // sample frames.
                    out << "\t\ta lv2:OutputPort , lv2:ControlPort ;\n"
                        << "\t\tlv2:designation lv2:latency ;\n"
                        << "\t\tlv2:symbol \"latency\" ;\n"
                        << "\t\tlv2:name \"Latency\" ;\n"
                        << "\t\tlv2:portProperty lv2:reportsLatency , lv2:integer , lv2:connectionOptional , pprop:notOnGUI ;\n"
                        << "\t\tunits:unit units:frame ;\n";
                    break;
                case PortKind::freeWheeling: writeSwitchPort (out, "lv2:freeWheeling", "freeWheeling", "Free Wheeling", 0); break;
                case PortKind::enabled: writeSwitchPort (out, "lv2:enabled", "enabled", "Enabled", 1); break;
            }
        }

        // Adds to the port block that writePort() has just filled, and writes nothing for ports
        // that carry no audio.
        void writeGroupOf (std::ostringstream& out, const Plugin& plugin, Lv2Plugins::Port port)
        {
            if (port.kind == PortKind::audioInput || port.kind == PortKind::audioOutput)
                out << "\t\tpg:group <" << plugin.uri << (port.kind == PortKind::audioInput ? ":audio_in" : ":audio_out") << "> ;\n";
        }

        // The property plug-in's parameters, as release 1.0 described them (with the units and
        // descriptions of the control table).
        void writeProperties (std::ostringstream& out, juce::AudioProcessor& processor, const Plugin& plugin)
        {
            for (auto* parameter : processor.getParameters())
            {
                auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

                if (ranged == nullptr)
                    continue;

                // This URI is what writePropertyLists() refers to, and both build it in the same
                // way from the plug-in's URI and the parameter ID.
                out << "<" << plugin.uri << ":" << ranged->getParameterID() << ">\n"
                    << "\ta lv2:Parameter ;\n"
                    << "\trdfs:label " << quoted (ranged->getName (1024)) << " ;\n"
                    << "\trdfs:range atom:Float ;\n";
                writeNotes (out, *controlOf (ranged->getParameterID()), "\t");
                writeRange (out, *ranged, "\t");

                if (ranged->isBoolean())
                    out << "\tlv2:portProperty lv2:enumeration , lv2:toggled ;\n"
                        << "\tlv2:scalePoint [ rdfs:label \"Off\" ; rdf:value 0 ] , [ rdfs:label \"On\" ; rdf:value 1 ] ;\n";

                // The lines before this all end in a semicolon, which Turtle permits in front of
                // the closing point, so no writer has to know whether it is the last.
                out << "\t.\n\n";
            }
        }

        void writePropertyLists (std::ostringstream& out, juce::AudioProcessor& processor, const Plugin& plugin)
        {
            // The two lists have the same content: each property can be both set and asked for by
            // the host.
            for (auto list : { "patch:writable", "patch:readable" })
            {
                out << "\t" << list;
                // Starts afresh for each list, since the comma goes in front of every entry but
                // the first.
                auto first = true;

                for (auto* parameter : processor.getParameters())
                    if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                    {
                        out << (first ? " " : " , ") << "<" << plugin.uri << ":" << ranged->getParameterID() << ">";
                        first = false;
                    }

                out << " ;\n";
            }
        }

        // Hosts read this file first to find out what the bundle holds, so it names only the
        // types, the binary and the files with the details. The plug-ins and their interfaces
        // share one binary, named relative to the bundle.
        std::string manifest (const std::string& binaryName)
        {
            std::ostringstream out;
            out << "@prefix lv2:  <http://lv2plug.in/ns/lv2core#> .\n"
                << "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                << "@prefix ui:   <http://lv2plug.in/ns/extensions/ui#> .\n\n";

            // pluginAt() returns null after the last entry, which ends the loop; dsp() and ui()
            // walk the same table in the same way.
            for (std::uint32_t entry = 0; auto* plugin = Lv2Plugins::pluginAt (entry); ++entry)
                out << "<" << plugin->uri << ">\n"
                    << "\ta lv2:Plugin ;\n"
                    << "\tlv2:binary <" << binaryName << "> ;\n"
                    << "\trdfs:seeAlso <dsp.ttl> .\n\n"
                    << "<" << plugin->uiUri << ">\n"
                    << "\ta ui:X11UI ;\n"
                    << "\tlv2:binary <" << binaryName << "> ;\n"
                    << "\trdfs:seeAlso <ui.ttl> .\n\n";

            return out.str();
        }

        std::string dsp (juce::AudioProcessor& processor)
        {
            std::ostringstream out;
            out << prefixes;

            for (std::uint32_t entry = 0; auto* plugin = Lv2Plugins::pluginAt (entry); ++entry)
            {
                // Groups and properties are subjects of their own and must be complete before
                // writeDescription() opens the plug-in's statement.
                writeGroups (out, *plugin);

                if (plugin->parametersAsProperties)
                    writeProperties (out, processor, *plugin);

                writeDescription (out, *plugin);

                // Continues the statement that writeDescription() left open, so it has to come
                // after it and before the ports.
                if (plugin->parametersAsProperties)
                    writePropertyLists (out, processor, *plugin);

                out << "\tlv2:port [\n";

                for (size_t index = 0; index < plugin->ports.size(); ++index)
                {
                    // The position in the table is the index by which the host connects a port at
                    // run time, so reordering the table changes the plug-in's interface. From the
                    // second port on, this also closes the block before it.
                    out << (index > 0 ? "\t] , [\n" : "") << "\t\tlv2:index " << index << " ;\n";
                    writePort (out, processor, plugin->ports[index]);
                    writeGroupOf (out, *plugin, plugin->ports[index]);
                }

                // Closes the last port block and, with the point, the statement opened by
                // writeDescription().
                out << "\t] .\n\n";
            }

            return out.str();
        }

        // The interface requires instance access, by which the host passes it the plug-in's
        // instance, so it cannot run in a host that keeps the two in separate processes.
        std::string ui()
        {
            std::ostringstream out;
            out << "@prefix lv2:  <http://lv2plug.in/ns/lv2core#> .\n"
                << "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
                << "@prefix ui:   <http://lv2plug.in/ns/extensions/ui#> .\n"
                << "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n";

            for (std::uint32_t entry = 0; auto* plugin = Lv2Plugins::pluginAt (entry); ++entry)
                out << "<" << plugin->uiUri << ">\n"
                    << "\tlv2:requiredFeature ui:parent , ui:idleInterface , <http://lv2plug.in/ns/ext/instance-access> ;\n"
                    << "\tlv2:optionalFeature ui:resize , ui:touch , urid:map , opts:options ;\n"
                    << "\tlv2:extensionData ui:idleInterface , ui:resize ;\n"
                    << "\topts:supportedOption ui:scaleFactor .\n\n";

            return out.str();
        }
    }

    std::map<std::string, std::string> write (juce::AudioProcessor& processor, const std::string& binaryName)
    {
        // Comes before any text is made, as dsp() relies on the match. A mismatch throws, and the
        // caller gets no files at all.
        checkControlTable (processor);
        // Returns the texts by file name and leaves storing them to the caller. The manifest
        // refers to dsp.ttl and ui.ttl by name, so these keys must stay equal to the names written
        // there.
        return { { "manifest.ttl", manifest (binaryName) }, { "dsp.ttl", dsp (processor) }, { "ui.ttl", ui() } };
    }
}
