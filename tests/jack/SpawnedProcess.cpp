/*
 * Starts a program with fork() and execve(), sends its output to a log, and ends it on request or
 * on destruction. Whatever needs allocation is prepared before the fork, and the child makes
 * itself leader of a process group so that stop() can also kill what it spawned. The exited flag
 * records that the pid is finished with; isRunning() and stop() both depend on it.
 */
#include "SpawnedProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
    // Looked up before forking: the child may only call what is safe after fork().
    std::string findOnPath (const std::string& program)
    {
        if (program.find ('/') != std::string::npos)
            return program;

        for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
        {
            const auto candidate = juce::File (folder).getChildFile (program);
            if (candidate.existsAsFile() && ::access (candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
                return candidate.getFullPathName().toStdString();
        }

        // execve() does no PATH search of its own, so a bare name normally fails in the child,
        // which then writes its failure text to the log.
        return program;
    }
}

SpawnedProcess::SpawnedProcess (const std::vector<std::string>& arguments, const juce::File& logFile)
    : log (logFile)
{
    auto command = arguments;
    const auto path = findOnPath (command.front());

    // These pointers refer into command's strings, so command must stay unchanged until execve().
    std::vector<char*> argv;
    for (auto& argument : command)
        argv.push_back (argument.data());
    argv.push_back (nullptr);

    const auto output = ::open (log.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const auto parent = ::getpid();
    pid = ::fork();

    if (pid == 0)
    {
        ::setpgid (0, 0);
        ::prctl (PR_SET_PDEATHSIG, SIGKILL);

        // If the parent died before prctl() took effect, no death signal would come; the changed
        // parent pid reveals it.
        if (::getppid() != parent)
            ::_exit (127);

        // A fresh program: none of the test's blocked or ignored signals.
        sigset_t none;
        ::sigemptyset (&none);
        ::sigprocmask (SIG_SETMASK, &none, nullptr);
        for (auto signal : { SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGUSR1 })
            ::signal (signal, SIG_DFL);

        const auto input = ::open ("/dev/null", O_RDONLY);
        ::dup2 (input, STDIN_FILENO);
        ::dup2 (output, STDOUT_FILENO);
        ::dup2 (output, STDERR_FILENO);
        ::execve (path.c_str(), argv.data(), environ);

        static constexpr char failure[] = "could not start the program\n";
        [[maybe_unused]] const auto written = ::write (STDERR_FILENO, failure, sizeof (failure) - 1);
        ::_exit (127);
    }

    if (output >= 0)
        ::close (output);

    // Keeps a pid of -1 away from kill(), where it would address every process it may signal.
    if (pid < 0)
        exited = true;
}

SpawnedProcess::~SpawnedProcess()
{
    stop();
}

bool SpawnedProcess::isRunning()
{
    if (exited)
        return false;

    // WNOHANG returns 0 while the child runs. Once it is reaped its pid may be reused, so the
    // result is remembered and the pid not asked about again.
    exited = ::waitpid (pid, nullptr, WNOHANG) == pid;
    return ! exited;
}

bool SpawnedProcess::stop (int signal, int graceMilliseconds)
{
    if (! isRunning())
        return false;

    ::kill (pid, signal);

    constexpr int pollMilliseconds = 20;
    for (int waited = 0; waited < graceMilliseconds; waited += pollMilliseconds)
    {
        if (! isRunning())
            return false;
        juce::Thread::sleep (pollMilliseconds);
    }

    ::kill (-pid, SIGKILL);
    ::kill (pid, SIGKILL);
    ::waitpid (pid, nullptr, 0);
    exited = true;
    return true;
}
