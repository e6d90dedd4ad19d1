#include "ControlPorts.h"
#include "Lv2Plugins.h"
#include "editor/PanelLayout.h"
#include "lv2state/Lv2Host.h"
#include "realtime/HostWindow.h"
#include "support/GoldenStates.h"

#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include "support/UiHostCall.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <dlfcn.h>
#include <thread>

// The built editor as an LV2 UI, in a real window of a host of the test's own under Xvfb: the
// bundle's plug-in runs through lilv, its UI is loaded from the bundle's binary and embedded in the
// host's window, the host drives its idle interface, and the mouse turns a knob as a user does
// (XTest). What the host receives through the UI's write and touch functions is noted, and a
// written value is given to the plug-in's port as a host gives it.
namespace
{
    using lv2state::Lv2Host;
    using lv2state::Lv2Instance;
    using lv2state::pathOf;

    constexpr int idleMilliseconds = 10;
    constexpr int connectionAttempts = 3;

    // The plug-in's framework talks to the X server from its own message thread while the test
    // does from this one; Xlib allows that only when told so before any other call of it.
    [[maybe_unused]] const auto threadsForXlib = XInitThreads();

    using HostCall = UiHostCall;

    class Lv2UiTest : public ::testing::TestWithParam<const char*>
    {
    protected:
        void SetUp() override
        {
            // The X server under xvfb-run now and then refuses the first connection opened after the
            // plug-in's framework of the test before has closed its own; the next one it lets in.
            for (int attempt = 0; attempt < connectionAttempts && (display == nullptr || ! window->isOpen()); ++attempt)
            {
                if (display == nullptr)
                    display = XOpenDisplay (nullptr);

                window = std::make_unique<HostWindow>();
            }

            ASSERT_NE (display, nullptr) << "no X display (the test runs under xvfb-run)";
            ASSERT_TRUE (window->isOpen());

            host = std::make_unique<Lv2Host> (VELORINA_LV2_BUNDLE, GetParam(), GoldenStates::sampleRate, GoldenStates::blockSize);
            ASSERT_NE (host->getPlugin(), nullptr);
            instance = std::make_unique<Lv2Instance> (*host);
            ASSERT_TRUE (instance->isValid());
            runBlock();

            openUi();
            ASSERT_NE (ui, nullptr) << "the UI did not instantiate";
            ASSERT_NE (idle, nullptr) << "the UI offers no idle interface";
            idleFor (500);
        }

        void TearDown() override
        {
            if (ui != nullptr)
                descriptor->cleanup (ui);

            instance.reset();
            host.reset();

            if (display != nullptr)
                XCloseDisplay (display);
        }

        void openUi()
        {
            auto* uis = lilv_plugin_get_uis (host->getPlugin());

            LILV_FOREACH (uis, it, uis)
            {
                const auto* candidate = lilv_uis_get (uis, it);
                library = dlopen (pathOf (lilv_ui_get_binary_uri (candidate)).c_str(), RTLD_NOW | RTLD_LOCAL);
                ASSERT_NE (library, nullptr) << dlerror();
                const auto describe = reinterpret_cast<LV2UI_DescriptorFunction> (dlsym (library, "lv2ui_descriptor"));
                ASSERT_NE (describe, nullptr);

                for (std::uint32_t i = 0; descriptor == nullptr && describe (i) != nullptr; ++i)
                    if (std::strcmp (describe (i)->URI, lilv_node_as_uri (lilv_ui_get_uri (candidate))) == 0)
                        descriptor = describe (i);

                const LV2_Feature parent { LV2_UI__parent, reinterpret_cast<void*> (window->getId()) };
                const LV2_Feature instanceAccess { LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle (instance->getInstance()) };
                const LV2_Feature idleFeature { LV2_UI__idleInterface, nullptr };
                const LV2_Feature resizeFeature { LV2_UI__resize, &resize };
                const LV2_Feature touchFeature { LV2_UI__touch, &touch };
                const LV2_Feature map { LV2_URID__map, host->getUrids().getMapFeature() };
                const LV2_Feature* features[] { &parent, &instanceAccess, &idleFeature, &resizeFeature, &touchFeature, &map, nullptr };
                LV2UI_Widget widget = nullptr;
                ASSERT_NE (descriptor, nullptr);
                ui = descriptor->instantiate (descriptor, host->getPluginUri().c_str(), pathOf (lilv_ui_get_bundle_uri (candidate)).c_str(),
                                              writeFromUi, this, &widget, features);
                idle = static_cast<const LV2UI_Idle_Interface*> (descriptor->extension_data (LV2_UI__idleInterface));
                break;
            }

            lilv_uis_free (uis);
        }

        void runBlock() { instance->render (GoldenStates::Signal (GoldenStates::numChannels, std::vector<float> (GoldenStates::blockSize))); }

        // The host's idle calls, as its UI thread makes them, while the plug-in runs.
        void idleFor (int milliseconds)
        {
            for (int waited = 0; waited < milliseconds; waited += idleMilliseconds)
            {
                idle->idle (ui);
                runBlock();
                std::this_thread::sleep_for (std::chrono::milliseconds (idleMilliseconds));
            }
        }

        // Where a knob of the panel lies in the window, at the editor's size.
        juce::Point<int> centreOf (const PanelLayout::Placement& knob) const
        {
            const auto scale = (float) requestedWidth / (float) PanelLayout::width;
            return (knob.centre() * scale).roundToInt();
        }

        void dragUp (juce::Point<int> from, int distance)
        {
            constexpr int steps = 10;
            XTestFakeMotionEvent (display, -1, from.x, from.y, 0);
            XFlush (display);
            idleFor (100);
            XTestFakeButtonEvent (display, 1, True, 0);
            XFlush (display);
            idleFor (100);

            for (int step = 1; step <= steps; ++step)
            {
                XTestFakeMotionEvent (display, -1, from.x, from.y - distance * step / steps, 0);
                XFlush (display);
                idleFor (50);
            }

            XTestFakeButtonEvent (display, 1, False, 0);
            XFlush (display);
            idleFor (300);
        }

        // The window's pixels in the knob's square.
        std::vector<unsigned long> pixelsOf (const PanelLayout::Placement& knob)
        {
            const auto centre = centreOf (knob);
            const auto half = juce::roundToInt (knob.width * (float) requestedWidth / (float) PanelLayout::width / 2.0f);
            auto* image = XGetImage (display, window->getId(), centre.x - half, centre.y - half, (unsigned) (2 * half), (unsigned) (2 * half),
                                     AllPlanes, ZPixmap);
            std::vector<unsigned long> pixels;

            for (int y = 0; image != nullptr && y < 2 * half; ++y)
                for (int x = 0; x < 2 * half; ++x)
                    pixels.push_back (XGetPixel (image, x, y));

            if (image != nullptr)
                XDestroyImage (image);

            return pixels;
        }

        std::uint32_t controlPort (const char* id) const
        {
            for (int control = 0; control < ControlPorts::numControls; ++control)
                if (juce::String (ControlPorts::controls[(size_t) control].id) == id)
                    return (std::uint32_t) Lv2Plugins::portIndex (Lv2Plugins::portPlugin(), Lv2Plugins::PortKind::control, control);

            return 0;
        }

        std::vector<HostCall> callsFor (std::uint32_t port) const
        {
            std::vector<HostCall> found;

            for (auto& call : calls)
                if (call.port == port)
                    found.push_back (call);

            return found;
        }

        // As a host does: what the UI writes goes to the plug-in's port before its next run.
        static void writeFromUi (LV2UI_Controller controller, std::uint32_t port, std::uint32_t size, std::uint32_t protocol, const void* buffer)
        {
            auto& self = *static_cast<Lv2UiTest*> (controller);

            if (size != sizeof (float) || protocol != 0)
                return;

            const auto value = *static_cast<const float*> (buffer);
            self.calls.push_back ({ HostCall::portWrite, port, value });
            const auto* lilvPort = lilv_plugin_get_port_by_index (self.host->getPlugin(), port);
            self.instance->setControl (lilv_node_as_string (lilv_port_get_symbol (self.host->getPlugin(), lilvPort)), value);
        }

        Display* display = nullptr;
        std::unique_ptr<HostWindow> window;
        std::unique_ptr<Lv2Host> host;
        std::unique_ptr<Lv2Instance> instance;
        void* library = nullptr;
        const LV2UI_Descriptor* descriptor = nullptr;
        LV2UI_Handle ui = nullptr;
        const LV2UI_Idle_Interface* idle = nullptr;
        std::vector<HostCall> calls;
        int requestedWidth = 0, requestedHeight = 0;

        LV2UI_Resize resize { this, [] (LV2UI_Feature_Handle handle, int width, int height) {
                                 auto& self = *static_cast<Lv2UiTest*> (handle);
                                 self.requestedWidth = width;
                                 self.requestedHeight = height;
                                 self.window->resize (width, height);
                                 return 0;
                             } };

        LV2UI_Touch touch { this, [] (LV2UI_Feature_Handle handle, std::uint32_t port, bool grabbed) {
                               static_cast<Lv2UiTest*> (handle)->calls.push_back ({ grabbed ? HostCall::grab : HostCall::release, port, 0.0f });
                           } };
    };

    class PortPluginUi : public Lv2UiTest
    {
    };
}

TEST_P (Lv2UiTest, OpensInTheHostsWindowAtTheEditorsSize)
{
    EXPECT_GE (requestedWidth, 300);
    EXPECT_NEAR ((double) requestedWidth / requestedHeight, 0.5725, 0.01);
}

TEST_P (PortPluginUi, AKnobTheUserTurnsReachesTheHostBetweenTouches)
{
    const auto port = controlPort (ParameterIDs::saturation);
    dragUp (centreOf (PanelLayout::saturationKnob), 120);
    const auto saturation = callsFor (port);

    ASSERT_GE (saturation.size(), 3u) << "the host heard nothing of the knob";
    EXPECT_EQ (saturation.front().kind, HostCall::grab);
    EXPECT_EQ (saturation.back().kind, HostCall::release);

    for (size_t i = 1; i + 1 < saturation.size(); ++i)
    {
        EXPECT_EQ (saturation[i].kind, HostCall::portWrite);
        EXPECT_GT (saturation[i].value, i > 1 ? saturation[i - 1].value : 1.0f) << "the drive rises as the knob turns up";
    }

    // Nothing but the knob reached the host, and once the host has delivered the value, nothing more.
    EXPECT_EQ (saturation.size(), calls.size());
    calls.clear();
    idleFor (300);
    EXPECT_TRUE (calls.empty());
}

TEST_P (PortPluginUi, AHostsPortChangeMovesTheKnobAndIsNotWrittenBack)
{
    const auto before = pixelsOf (PanelLayout::intensityKnob);
    ASSERT_FALSE (before.empty());
    instance->setControl (ParameterIDs::intensity, 100.0f);
    idleFor (300);

    EXPECT_NE (pixelsOf (PanelLayout::intensityKnob), before) << "the knob did not move";
    EXPECT_TRUE (calls.empty());
}

// Release 1.0's plug-in tells its host what the editor changed from its next run, as patch:Set.
TEST_P (Lv2UiTest, AKnobOfRelease1_0sPluginReachesTheHostAsAPatchMessage)
{
    if (host->getPluginUri() != VELORINA_LV2_URI_OF_1_0)
    {
        GTEST_SKIP() << "a test of release 1.0's plug-in";
    }

    const auto uri = host->parameterUri (ParameterIDs::saturation);
    ASSERT_TRUE (uri.has_value());
    dragUp (centreOf (PanelLayout::saturationKnob), 120);
    EXPECT_GT (instance->parameterValue (*uri), 1.0f);
    EXPECT_TRUE (calls.empty());
}

INSTANTIATE_TEST_SUITE_P (BothPlugins, Lv2UiTest, ::testing::Values (VELORINA_LV2_URI, VELORINA_LV2_URI_OF_1_0),
                          [] (const auto& test) { return std::string (test.param) == VELORINA_LV2_URI ? "PortPlugin" : "PluginOf1_0"; });
INSTANTIATE_TEST_SUITE_P (Ports, PortPluginUi, ::testing::Values (VELORINA_LV2_URI));
