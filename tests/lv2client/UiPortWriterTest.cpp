#include "Lv2Plugins.h"
#include "ParameterPorts.h"
#include "UiPortWriter.h"

#include "support/ProcessorTestSupport.h"

#include "support/UiHostCall.h"

#include <gtest/gtest.h>

#include <vector>

// What the port plug-in's editor changes must reach its host, which owns the ports, through the
// UI's write function, with a knob's gesture told around it; what the host's ports gave must never
// go back. A real processor, its control ports on buffers of the test's, and a host's write and
// touch functions that note what they are given.
namespace
{
    using namespace ProcessorTestSupport;

    using HostCall = UiHostCall;

    int controlOf (const char* id)
    {
        for (int control = 0; control < ControlPorts::numControls; ++control)
            if (juce::String (ControlPorts::controls[(size_t) control].id) == id)
                return control;

        throw std::invalid_argument (id);
    }

    std::uint32_t portOf (const char* id)
    {
        return (std::uint32_t) Lv2Plugins::portIndex (Lv2Plugins::portPlugin(), Lv2Plugins::PortKind::control, controlOf (id));
    }

    class UiPortWriterTest : public ::testing::Test
    {
    protected:
        UiPortWriterTest()
        {
            for (int control = 0; control < ControlPorts::numControls; ++control)
            {
                auto* parameter = ports.getParameter (control);
                portValues[(size_t) control] = parameter->convertFrom0to1 (parameter->getDefaultValue());
                ports.connect (control, &portValues[(size_t) control]);
            }

            ports.takeHostValues();
        }

        float& portValue (const char* id) { return portValues[(size_t) controlOf (id)]; }

        juce::RangedAudioParameter& parameter (const char* id) { return *ParameterPorts::findParameter (processor, id); }

        void setByEditor (const char* id, float value) { parameter (id).setValueNotifyingHost (parameter (id).convertTo0to1 (value)); }

        // What the host got since the last look.
        std::vector<HostCall> takeCalls() { return std::exchange (calls, {}); }

        VelorinaAudioProcessor processor;
        ParameterPorts ports { processor };
        std::array<float, ControlPorts::numControls> portValues {};
        std::vector<HostCall> calls;

        LV2UI_Touch touch { this, [] (LV2UI_Feature_Handle handle, std::uint32_t port, bool grabbed) {
                               static_cast<UiPortWriterTest*> (handle)->calls.push_back ({ grabbed ? HostCall::grab : HostCall::release, port, 0.0f });
                           } };

        UiPortWriter writer { ports, Lv2Plugins::portPlugin(), [] (LV2UI_Controller controller, std::uint32_t port, std::uint32_t size, std::uint32_t protocol, const void* buffer) {
                                 ASSERT_EQ (size, sizeof (float));
                                 ASSERT_EQ (protocol, 0u);
                                 static_cast<UiPortWriterTest*> (controller)->calls.push_back ({ HostCall::portWrite, port, *static_cast<const float*> (buffer) });
                             },
                              this, &touch };
    };
}

TEST_F (UiPortWriterTest, AKnobTurnedReachesTheHostBetweenTouches)
{
    const auto port = portOf (ParameterIDs::saturation);
    parameter (ParameterIDs::saturation).beginChangeGesture();
    setByEditor (ParameterIDs::saturation, 5.0f);
    writer.forwardChanges();
    setByEditor (ParameterIDs::saturation, 6.5f);
    parameter (ParameterIDs::saturation).endChangeGesture();
    writer.forwardChanges();

    EXPECT_EQ (takeCalls(), (std::vector<HostCall> { { HostCall::grab, port, 0.0f }, { HostCall::portWrite, port, 5.0f }, { HostCall::portWrite, port, 6.5f }, { HostCall::release, port, 0.0f } }));

    // Written once, until the host delivers it; once delivered, nothing more.
    writer.forwardChanges();
    EXPECT_TRUE (takeCalls().empty());
    portValue (ParameterIDs::saturation) = 6.5f;
    ports.takeHostValues();
    writer.forwardChanges();
    EXPECT_TRUE (takeCalls().empty());
}

TEST_F (UiPortWriterTest, WhatTheHostsPortsGaveIsNeverWrittenBack)
{
    // Between two steps of the parameter, and a choice between two of its values.
    portValue (ParameterIDs::intensity) = 55.0f;
    portValue (ParameterIDs::saturation) = 3.14159f;
    portValue (ParameterIDs::oversampling) = 2.4f;
    ports.takeHostValues();
    writer.forwardChanges();

    EXPECT_FLOAT_EQ (ports.valueInForce (controlOf (ParameterIDs::intensity)), 55.0f);
    EXPECT_FLOAT_EQ (ports.valueInForce (controlOf (ParameterIDs::oversampling)), 2.0f);
    EXPECT_TRUE (takeCalls().empty());
}

// Release 1.0's state holds no port values: the restored values are the ones in force, and the
// editor brings them to the host's ports.
TEST_F (UiPortWriterTest, AStateWithoutPortValuesIsBroughtToTheHostsPorts)
{
    VelorinaAudioProcessor saved;
    setParameter (saved, ParameterIDs::output, -6.0f);
    setParameter (saved, ParameterIDs::gainCompensation, 1.0f);
    juce::MemoryBlock state;
    saved.getStateInformation (state);

    processor.setStateInformation (state.getData(), (int) state.getSize());
    ports.stateRestored (false);
    ports.takeHostValues();
    writer.forwardChanges();

    EXPECT_EQ (takeCalls(), (std::vector<HostCall> { { HostCall::portWrite, portOf (ParameterIDs::output), -6.0f }, { HostCall::portWrite, portOf (ParameterIDs::gainCompensation), 1.0f } }));
}
