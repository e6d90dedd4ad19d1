// The LV2 rows of several instances at once, each on threads as a host has them: instances freed
// on threads of their own while another's editor is open and the host's UI thread idles it, and
// instances at every common rate in one process.
#include "Lv2Fixtures.h"
#include "lv2state/Lv2Editor.h"
#include "vst3check/AudioRendering.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace lifecycle
{
    namespace
    {
        using Clock = std::chrono::steady_clock;
        using vst3check::isFinite;

        // Seven instances come and go on threads of their own, each freed about when the switch it
        // started rebuilds on the message thread, while an eighth one's editor is open and the UI
        // thread idles it; an audio thread plays the eighth.
        void instancesFreedBesideAnOpenEditor (const Paths& paths, CheckReport& report)
        {
            // A round lasts at least 85 ms, so eight seconds give each worker room for some ninety
            // rounds at the most.
            constexpr auto duration = std::chrono::seconds (8);
            constexpr int numWorkers = 7;

            Lv2Host host (paths.lv2Bundle, portPluginUri, sampleRate, maximumBlock);
            // Held while a worker constructs or destroys its instance. Activation, rendering,
            // control changes and deactivation stay outside it, so those overlap freely between
            // the workers.
            std::mutex instantiation;
            std::atomic<bool> stop { false }, finite { true };
            std::atomic<int> freed { 0 };

            Instance shown (host);
            lv2state::Lv2Editor editor (host, shown.getInstance());

            // This return has to come before the first thread starts, because destroying a
            // std::thread that is still joinable ends the process.
            if (! report.check (editor.isOpen(), "the editor opens (the row needs a display)"))
                return;

            std::thread audio ([&] {
                const auto block = makeTestSignal (sampleRate, maximumBlock);

                while (! stop)
                {
                    // The render stands to the left of &&, so the instance goes on playing even
                    // after finite has turned false.
                    finite = isFinite (shown.render (block)) && finite;
                    std::this_thread::sleep_for (std::chrono::milliseconds (10));
                }
            });

            std::vector<std::thread> workers;

            for (int worker = 0; worker < numWorkers; ++worker)
                workers.emplace_back ([&, worker] {
                    const auto block = makeTestSignal (sampleRate, maximumBlock);

                    for (int round = 0; ! stop; ++round)
                    {
                        // Declared outside the locked block so that the instance outlives the lock
                        // that guards its construction.
                        std::unique_ptr<Instance> instance;

                        {
                            const std::lock_guard<std::mutex> lock (instantiation);
                            instance = std::make_unique<Instance> (host, Instance::Buffers::separate, Instance::Activation::byCaller);
                        }

                        instance->activate();
                        instance->render (block);
                        instance->setControl ("oversamplingrate_ID", round % 2 == 0 ? 4.0f : 2.0f);

                        // The switch's selecting tick comes about 100 ms after the change.
                        const auto freeAt = Clock::now() + std::chrono::milliseconds (85 + (7 * round + 11 * worker) % 30);

                        // The offset spreads the frees over 85 to 114 ms after the change, on both
                        // sides of the tick: worker 3 in round 2 gets (14 + 33) % 30 = 17, so 102
                        // ms. The instance plays on until then.
                        while (Clock::now() < freeAt)
                        {
                            finite = isFinite (instance->render (block)) && finite;
                            std::this_thread::sleep_for (std::chrono::milliseconds (2));
                        }

                        instance->deactivate();
                        // Held to the end of the round. The explicit reset below is needed: locals
                        // go in reverse order, so left to its own destructor the instance would be
                        // freed only after the lock was released.
                        const std::lock_guard<std::mutex> lock (instantiation);
                        instance.reset();
                        ++freed;
                    }
                });

            for (const auto end = Clock::now() + duration; Clock::now() < end;)
            {
                editor.runIdle();
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            }

            // Workers look at stop only between rounds, so each one still frees its current
            // instance before it can be joined. The threads use this function's locals by
            // reference and must end before it returns.
            stop = true;

            for (auto& worker : workers)
                worker.join();

            audio.join();
            // Seven frees could be one round from each worker; an eighth proves that at least one
            // of them came round again.
            report.check (freed > numWorkers, "instances were freed on their own threads while the editor was idled", describe (freed.load(), " freed"));
            report.check (finite, "every run's output stayed finite");
        }

        // Hosts mix sessions of every rate in one process.
        void instancesAtEveryRateAtOnce (const Paths& paths, CheckReport& report)
        {
            constexpr double rates[] { 44100.0, 48000.0, 96000.0, 192000.0 };
            // Counted in samples, so the time played differs: about 0.37 s at 44.1 kHz and 0.085 s
            // at 192 kHz.
            constexpr int length = 16384;
            const auto controls = withChoice (driven, 4.0f);
            std::vector<std::unique_ptr<Lv2Host>> hosts;
            // rendered gets its full size here, so each thread can assign its own element without
            // the vector ever reallocating.
            std::vector<Signal> inputs, expected, rendered (std::size (rates));

            for (auto rate : rates)
            {
                hosts.push_back (std::make_unique<Lv2Host> (paths.lv2Bundle, portPluginUri, rate, maximumBlock));
                inputs.push_back (makeTestSignal (rate, length));
                // The reference is rendered before any of the instances that play together exists.
                expected.push_back (renderFresh (*hosts.back(), controls, inputs.back(), report));
            }

            // Declared after hosts, so the instances are destroyed before the hosts they were made
            // from.
            std::vector<std::unique_ptr<Instance>> instances;

            for (auto& host : hosts)
            {
                instances.push_back (std::make_unique<Instance> (*host, Instance::Buffers::separate, Instance::Activation::byCaller));
                setControls (*instances.back(), controls, report);
                instances.back()->activate();
            }

            std::vector<std::thread> threads;

            // The index is captured by value, as the loop moves on while the threads run. Each
            // thread touches only the elements at its own index, so no lock is needed.
            for (size_t i = 0; i < instances.size(); ++i)
                threads.emplace_back ([&, i] { rendered[i] = instances[i]->render (inputs[i]); });

            for (auto& thread : threads)
                thread.join();

            for (size_t i = 0; i < instances.size(); ++i)
                checkSameSamples (report, rendered[i], expected[i], describe (rates[i] / 1000.0, " kHz beside the others: renders what it renders alone"));
        }
    }

    std::vector<Sequence> lv2ThreadedSequences()
    {
        return {
            { "LV2", "instances freed on their own threads while another's editor is idled from the UI thread (8 at once)", instancesFreedBesideAnOpenEditor },
            { "LV2", "instances at 44.1, 48, 96 and 192 kHz in one process, playing at once", instancesAtEveryRateAtOnce },
        };
    }
}
