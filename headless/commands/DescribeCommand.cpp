/*
 * Prints the plug-in's description as JSON on standard output, then checks that same description
 * for problems. The JSON is written and flushed first, so it is complete even when the command
 * goes on to fail. The exit code thus tells whether the description would be accepted, not whether
 * it was printed.
 */
#include "Commands.h"
#include "AaxDescription.h"
#include "commandline/CommandLineValues.h"

CommandWithHelp makeDescribeCommand()
{
    const auto help = [] {
        return "  The names, category and meters, one component for every accepted pair of main input and\n"
               "  output formats (with its codes, type IDs, bypass, multi-mono and side-chain), the collection\n"
               "  (identifier, manufacturer, package names, version code) and every parameter the host shows,\n"
               "  its own bypass included. Anything a host would refuse is reported on stderr, with exit code 1.";
    };

    return { { "--describe",
               "--describe",
               "Prints what a host lists of the plug-in, as JSON",
               {},
               [] (const juce::ArgumentList& arguments) {
                   // The command word itself is argument 0, so a size of 1 means nothing follows
                   // it and arguments[1] is the first extra word.
                   if (arguments.size() > 1)
                       CommandLineValues::failUsage ("--describe takes no arguments, but got \""
                                                     + arguments[1].text + "\"");

                   const auto description = AaxDescription::describePlugin();
                   std::cout << juce::JSON::toString (AaxDescription::toJson (description)) << std::endl;

                   const auto problems = AaxDescription::findProblems (description);

                   // All problems are joined into one message, as the failing call doesn't return
                   // to report a second.
                   if (! problems.isEmpty())
                       CommandLineValues::fail ("a host would refuse this description: " + problems.joinIntoString ("; "),
                                                CommandLineValues::fileErrorExitCode);
               } },
             help };
}
